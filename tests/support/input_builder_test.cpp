#include "support/input_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/test_files.hpp"

namespace veldra::test {
namespace {

// A fixed-column field read as a real number: blanks ignored, a blank field
// is 0, digits without a decimal point or exponent are scaled by
// 10^-decimals (the rule of an F8.d field).
double read_real(std::string_view field, int decimals = 0) {
  std::string s;
  for (char c : field)
    if (c != ' ') s += c;
  if (s.empty()) return 0.0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  EXPECT_EQ(*end, '\0') << "unreadable field \"" << field << "\"";
  if (s.find_first_of(".eEdD") == std::string::npos) v *= std::pow(10.0, -decimals);
  return v;
}

std::string field(const std::string& line, int first, int width = 8) {
  std::string s = line.size() >= static_cast<std::size_t>(first - 1)
                      ? line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(width))
                      : std::string();
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

// Field n (1 = columns 9-16) of a line with a label field.
std::string value_field(const std::string& line, int n) { return field(line, 8 * n + 1); }

ModelInput one_segment_lists(ModelInput m) {
  for (WaterbodyInput& w : m.waterbodies) {
    w.snapshot.segments = {2};
    w.profile.segments = {2};
    w.spreadsheet.segments = {2};
  }
  return m;
}

// Lines of the control file of one waterbody with one branch of 10
// segments (NSEG = 12), no structures, no constituent groups, one entry in
// every date list and one segment in every output segment list, counted
// from the card tables: card 1 takes 3 + 10 lines; every other card or list
// 2 header lines plus its data lines, one data line for an empty list.
constexpr int kSingleLines =
    13                   // card 1
    + 4 * 3              // cards 2 to 5
    + 2 * 3 + 3 * 3      // cards 6, 7 and the lists 8 to 10
    + 12 * 3             // cards 11 to 22, one line per waterbody or branch
    + 3 + 6 * 3          // card 23: NSTRBR and six lists of one blank line
    + 14 * 3             // cards 24 to 37, no pipe, spillway, gate or pump
    + 3 * 3 + 13 * 3     // barriers 38 to 40, withdrawals 41 to 53
    + 4 * 3 + 5 * 3      // blending and avoidance 54 to 57, tributaries 58 to 62
    + 2 * 3 + 3 + 17     // cards 63, 64, 65.1 and 65.2 (15 quantities)
    + 3 * 12 + 4 * 9     // cards 66 to 72 (three with a segment list)
    + 5 * 3 + 4 * 3 + 3 * 3 + 3  // cards 73 to 85
    + (2 + 15) + (2 + 23) + (2 + 79) + 6 * (2 + 15)  // card 86, NCONST = 15
    + 7 * 3              // cards 87 to 93
    + 3 * 3 + 4 * 3      // cards 94 to 96 (one group), 97 to 100 (none)
    + 3 * 3              // cards 101 to 103
    + 4 * 3 + 2 * 3 + 9 * 3 + 3 * 3  // cards 104 to 121
    + 2 * 3 + (2 + 2) + 3            // cards 122, 123, 124 (12 values), 125
    + 38 * 3;            // cards 126 to 163

static_assert(kSingleLines == 808);

struct LineCountCase {
  const char* name;
  std::function<ModelInput()> make;
  int lines;
};

TEST(InputBuilder, ControlFileLineCounts) {
  const LineCountCase cases[] = {
      {"single", [] { return one_segment_lists(ModelInput{}); }, kSingleLines},
      // 10 structures: lists 23.2 to 23.7 take 9 + 1 values, two lines each.
      {"ten structures",
       [] {
         ModelInput m = one_segment_lists(ModelInput{});
         m.branches[0].structures.resize(10);
         return m;
       },
       kSingleLines + 6},
      // NDLTDATE = 10: cards 8 to 10 take two lines each.
      {"ten step periods",
       [] {
         ModelInput m = one_segment_lists(ModelInput{});
         m.step_dates.assign(10, 1.0);
         m.max_steps.assign(10, 60.0);
         m.step_fractions.assign(10, 0.9);
         return m;
       },
       kSingleLines + 3},
      // NDLTDATE = 0: still one (blank) line in each of cards 8 to 10.
      {"no step period",
       [] {
         ModelInput m = one_segment_lists(ModelInput{});
         m.step_dates.clear();
         m.max_steps.clear();
         m.step_fractions.clear();
         return m;
       },
       kSingleLines},
      // One tributary takes exactly the lines of none.
      {"one tributary",
       [] {
         ModelInput m = one_segment_lists(ModelInput{});
         m.tributaries.resize(1);
         return m;
       },
       kSingleLines},
      // Ten waterbodies of one branch: NSEG = 120.
      {"ten waterbodies",
       [] { return one_segment_lists(model_with(10, 1, 10, 12)); },
       kSingleLines
           + 10 * 9        // cards 11, 13, 14, 15, 16, 18, 19, 20, 21, 22
           + 2 * 9         // cards 12, 17
           + 9 + 6 * 9     // card 23
           + 9 + 15        // card 63; 65.2: 15 quantities of 10 words, 2 lines each
           + 7 * 9         // lists .1 of cards 66 to 72
           + 3 * 3 * 9 + 4 * 2 * 9  // lists .2 to .4 of cards 66 to 72
           + 23 + 79       // 86.2, 86.3: two lines per item
           + 15 + 15 + 15 + 15 + 15  // 86.4, 86.5, 86.6, 86.8, 86.9
           + 9 + 3         // card 87; cards 94 to 96, 10 words in two lines
           + 4 * 9 + 9 * 9 + 3 * 9  // cards 104 to 107, 110 to 118, 122, 123, 125
           + 12            // card 124: 120 values in 14 lines
           + 5 * 9 + 4 * 9 + 12 * 9 + 6 * 9},  // file names per waterbody and branch
  };
  for (const LineCountCase& c : cases) {
    InputFile f = control_file(c.make());
    EXPECT_EQ(f.line_count(), c.lines) << c.name;
    EXPECT_EQ(f.data_line("163"), f.line_count()) << c.name;
  }
}

TEST(InputBuilder, FirstCardsSitOnTheirLines) {
  InputFile f = control_file(ModelInput{});
  EXPECT_EQ(f.data_line("1"), 4);
  EXPECT_EQ(f.data_line("1", 10), 13);
  EXPECT_EQ(f.data_line("2"), 16);
  EXPECT_EQ(f.data_line("3"), 19);
  EXPECT_EQ(f.data_line("4"), 22);
  EXPECT_EQ(f.data_line("5"), 25);
  EXPECT_EQ(f.card("23.2").header_lines, 2);
  EXPECT_EQ(f.card("1").header_lines, 3);
}

TEST(InputBuilder, NumbersReadBackAsWritten) {
  const double values[] = {0.0,     1.0,      -1.0,    0.25,       0.0012,   1.234e-5,
                           -0.5,    123456.7, -1234.5, 1234567.0,  1.0e7,    6.02e23,
                           1.0e-20, 0.1 + 0.2, 9.81,   -0.000123,  86400.0,  3.0e-8};
  for (double v : values) {
    std::string s = format_real(v);
    ASSERT_EQ(s.size(), 8u) << v;
    EXPECT_NE(s.find('.'), std::string::npos) << s;
    // Read as F8.0, F8.2 and F8.3 fields: the point keeps the value.
    for (int d : {0, 2, 3}) EXPECT_NEAR(read_real(s, d), v, 1e-12 * std::fabs(v)) << s;
  }
  EXPECT_EQ(format_real(0.0012), "  0.0012");
  EXPECT_EQ(format_real(1.234e-5), "1.234E-5");
  EXPECT_EQ(format_real(25.0), "    25.0");
  EXPECT_EQ(format_real(-1.0), "    -1.0");
  EXPECT_EQ(format_int(-1), "      -1");
  EXPECT_EQ(format_int(12345678), "12345678");
  EXPECT_EQ(format_word("ON"), "      ON");
  EXPECT_EQ(format_word("ON      "), "ON      ");

  // Values that an 8-column field cannot hold unchanged.
  for (double v : {1.0 / 3.0, 12345678.0, 1.23456789e-20, std::nan(""), HUGE_VAL})
    EXPECT_THROW(format_real(v), std::invalid_argument) << v;
  EXPECT_THROW(format_int(123456789), std::invalid_argument);
  EXPECT_THROW(format_word("TOO LONG!"), std::invalid_argument);
  // round_for_field gives the value the field can hold.
  double third = round_for_field(1.0 / 3.0);
  EXPECT_EQ(read_real(format_real(third)), third);
  EXPECT_NEAR(third, 1.0 / 3.0, 1e-7);
}

TEST(InputBuilder, CardFieldsHoldTheModel) {
  ModelInput m = model_with(1, 2, 5, 10);
  m.branches[1].slope = 0.25;
  m.waterbodies[0].initial_temperature = 12.5;
  m.waterbodies[0].kinetics.REAK125A = 1.5;
  InputFile f = control_file(m);

  const std::string& grid = f.line(f.data_line("2"));
  EXPECT_EQ(read_real(value_field(grid, 1)), 1);   // NWBOD
  EXPECT_EQ(read_real(value_field(grid, 2)), 2);   // NBRAN
  EXPECT_EQ(read_real(value_field(grid, 3)), 14);  // NSEG: 2 x (5 + 2)
  EXPECT_EQ(read_real(value_field(grid, 4)), 10);  // NLAY

  // Branch 1: segments 2 to 6; branch 2: 9 to 13, joined in series.
  const std::string& b1 = f.line(f.data_line("12", 1));
  const std::string& b2 = f.line(f.data_line("12", 2));
  EXPECT_EQ(read_real(value_field(b1, 1)), 2);
  EXPECT_EQ(read_real(value_field(b1, 2)), 6);
  EXPECT_EQ(read_real(value_field(b1, 4)), 9);  // BRCARD4 = USEG(2)
  EXPECT_EQ(read_real(value_field(b2, 1)), 9);
  EXPECT_EQ(read_real(value_field(b2, 2)), 13);
  EXPECT_EQ(read_real(value_field(b2, 3)), 6);  // BRCARD3 = DSEG(1)
  EXPECT_EQ(read_real(value_field(b2, 8), 3), 0.25);  // F8.3 slope

  EXPECT_EQ(read_real(value_field(f.line(f.data_line("14")), 1)), 12.5);
  EXPECT_EQ(read_real(value_field(f.line(f.data_line("125")), 3), 2), 1.5);  // F8.2
  EXPECT_EQ(value_field(f.line(f.data_line("13")), 4), "       1");  // BRFIRST
  EXPECT_EQ(value_field(f.line(f.data_line("13")), 5), "       2");  // BRLAST
  EXPECT_EQ(field(f.line(f.data_line("137", 2)), 9, 11), "qin_br2.npt");
  EXPECT_EQ(field(f.line(f.data_line("132")), 9, 11), "geo_wb1.npt");
}

TEST(InputBuilder, ListsOfManyWaterbodies) {
  ModelInput m = model_with(10, 1, 3, 8);
  m.derived[20].by_wb.assign(10, OFF);
  m.derived[20].by_wb[9] = ON;
  InputFile f = control_file(m);

  // Derived quantity 20: the name and 9 words, then the tenth word alone
  // in columns 1-8 of the next line.
  const CardSpan& d = f.card("86.2");
  EXPECT_EQ(d.data_lines, 46);
  const std::string& first = f.line(d.first_data + 38);
  const std::string& next = f.line(d.first_data + 39);
  EXPECT_EQ(field(first, 1), "      PH");
  EXPECT_EQ(field(first, 73), OFF);
  EXPECT_EQ(next, ON);

  // Epiphyton words without groups: one list of 10 words in two lines.
  EXPECT_EQ(f.card("94").data_lines, 2);
  EXPECT_EQ(f.card("120").data_lines, 1);
  EXPECT_EQ(f.card("97").data_lines, 1);
}

TEST(InputBuilder, PoisonedFilesDifferOnlyInHeadersAndLabels) {
  ModelInput m = model_with(2, 2, 4, 10);
  m.branches[0].structures.resize(3);
  m.withdrawals.resize(2);
  m.algae.resize(1);
  ModelInput p = m;
  p.poisoned = true;

  InputFile plain = control_file(m), poisoned = control_file(p);
  ASSERT_EQ(plain.line_count(), poisoned.line_count());
  std::vector<int> kind(static_cast<std::size_t>(plain.line_count() + 1), 0);  // 1 header, 2 bare
  for (const auto& [id, s] : plain.cards) {
    for (int n = s.first; n < s.first_data; ++n) kind[static_cast<std::size_t>(n)] = 1;
    if (id == "86.1" || id == "86.2")
      for (int n = s.first_data; n < s.first_data + s.data_lines; ++n)
        kind[static_cast<std::size_t>(n)] = 2;
  }
  for (int n = 1; n <= plain.line_count(); ++n) {
    const std::string& a = plain.line(n);
    const std::string& b = poisoned.line(n);
    switch (kind[static_cast<std::size_t>(n)]) {
      case 1:  // header line: non-numeric text across 80 columns
        EXPECT_EQ(b.size(), 80u) << n;
        EXPECT_EQ(b.find(' '), std::string::npos) << n;
        break;
      case 2:  // read without a label field: unchanged
        EXPECT_EQ(a, b) << n;
        break;
      default:  // label field poisoned, the rest unchanged
        EXPECT_EQ(field(a, 1), "        ") << n;
        EXPECT_EQ(field(b, 1), "LABEL*?!") << n;
        EXPECT_EQ(a.substr(8), b.substr(8)) << n;
    }
  }

  // Geometry and graph files have no label fields: poisoning leaves them as
  // they are.
  for (auto make : {std::function<InputFile(const ModelInput&)>(
                        [](const ModelInput& x) { return geometry_file(x, 2); }),
                    std::function<InputFile(const ModelInput&)>(graph_file)}) {
    InputFile g = make(m), h = make(p);
    ASSERT_EQ(g.line_count(), h.line_count());
    for (int n = 1; n <= g.line_count(); ++n) EXPECT_EQ(g.line(n), h.line(n)) << g.name << " " << n;
  }
}

TEST(InputBuilder, GeometryFileLayout) {
  ModelInput m;
  m.nlay = 25;
  m.branches[0].segments = 10;  // 12 segments with the boundary segments
  m.waterbodies[0].cross_section.side_slope = 0.5;
  InputFile g = geometry_file(m, 1);
  EXPECT_EQ(g.line_count(), 1 + 4 * (2 + 2) + (2 + 3) + 12 * (2 + 3));

  // Widths of segment 5: layer 1 and 25 empty, layer 24 (the bottom layer)
  // 20 + 2 x 0.5 x 0.5 m, layer 2 wider by the 22 layers in between.
  const CardSpan& s = g.card("BWIDTH 5");
  EXPECT_EQ(s.data_lines, 3);
  const std::string& l1 = g.line(s.first_data);
  const std::string& l3 = g.line(s.first_data + 2);
  EXPECT_EQ(read_real(field(l1, 1)), 0.0);
  EXPECT_EQ(read_real(field(l1, 9)), 20.0 + 22.5);
  EXPECT_EQ(read_real(field(l3, 25)), 20.5);  // layer 24
  EXPECT_EQ(read_real(field(l3, 33)), 0.0);   // layer 25
  // Boundary segments have no width; their lengths copy their neighbours.
  const CardSpan& b = g.card("BWIDTH 1");
  for (int n = b.first_data; n < b.first_data + b.data_lines; ++n)
    for (int c = 1; c < 80; c += 8) EXPECT_EQ(read_real(field(g.line(n), c)), 0.0);
  EXPECT_EQ(read_real(field(g.line(g.data_line("SEGLEN", 2)), 9)), 1000.0);  // segment 12
  // Initial surface: the middle of layer 7, which holds 100 + 0.75 x 23 m.
  EXPECT_EQ(read_real(field(g.line(g.data_line("ELWS")), 1)), 117.5);
}

TEST(InputBuilder, SlopedSurfaceFollowsTheBottom) {
  ModelInput m;
  m.branches[0].segments = 3;
  m.branches[0].slope = 0.001;
  InputFile g = geometry_file(m, 1);
  const std::string& l = g.line(g.data_line("ELWS"));
  // Segments 1 to 5: 2000, 2000, 1000, 0 and 0 m upstream of segment 4.
  const double sine = std::sin(std::atan(0.001));
  const double expect[] = {107.5 + 2000 * sine, 107.5 + 2000 * sine, 107.5 + 1000 * sine,
                           107.5, 107.5};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(read_real(field(l, 8 * i + 1)), expect[i], 1e-5) << i;
}

TEST(InputBuilder, EditingAndWritingFiles) {
  ModelInput m;
  InputFile f = control_file(m);
  const int n = f.line_count();
  const int slope = f.data_line("12");
  f.set_real(slope, 8, 0.5);
  EXPECT_EQ(value_field(f.line(slope), 8), "     0.5");
  f.replace_columns(slope, 9, 16, "X");
  EXPECT_EQ(value_field(f.line(slope), 1), "       X");
  f.remove_line(f.data_line("8"));
  EXPECT_EQ(f.card("8").data_lines, 0);
  EXPECT_EQ(f.data_line("9"), f.card("8").first_data + 2);
  f.remove_last_line();
  EXPECT_EQ(f.line_count(), n - 2);
  f.insert_line(f.data_line("9"), "        1.0");
  EXPECT_EQ(f.card("9").data_lines, 2);

  std::filesystem::path dir = scratch_directory("input_builder_writes");
  m.waterbodies.resize(2);
  m.branches.resize(2);
  m.waterbodies[1].geometry_file = "second.npt";
  write_model_input(m, dir);
  for (const char* name : {"vd_con.npt", "geo_wb1.npt", "second.npt", "graph.npt"})
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_EQ(read_file(dir / "vd_con.npt"), control_file_text(m));
  std::filesystem::remove_all(dir);
}

TEST(InputBuilder, InconsistentDescriptionsAreRejected) {
  ModelInput m;
  m.branches.resize(2);  // the waterbody still claims one branch
  EXPECT_THROW(control_file(m), std::invalid_argument);
  ModelInput t;
  t.waterbodies[0].initial_temperature = 1.0 / 3.0;
  try {
    control_file(t);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("card 14"), std::string::npos) << e.what();
  }
  ModelInput d;
  d.max_steps.push_back(60.0);
  EXPECT_THROW(control_file(d), std::invalid_argument);
}

}  // namespace
}  // namespace veldra::test
