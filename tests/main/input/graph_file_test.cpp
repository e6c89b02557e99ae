// Graph file: the three tables, the label and unit texts of the
// constituents, and the number formats of the hydrodynamic quantities.
#include <gtest/gtest.h>

#include <string>

#include "core/fatal.hpp"
#include "main/input/control_input_fixture.hpp"
#include "main/input/startup.hpp"
#include "state/model_state.hpp"
#include "support/input_builder.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using testing_support::load_model_state;

// The tests share one order of steps: build a ModelInput, write it to the scratch directory, set
// up the state with load_model_state, then call read_graph_file and look at the global tables or
// at the report it throws.
class GraphFileTest : public test::ScratchDirTest {};

// The four expected texts carry their trailing blanks, because they are compared with the full
// stored width and not trimmed.
struct LabelCase {
  std::string title;  // CONTITLE, columns 1-43
  const char* label;  // CONLABEL, 19 characters
  const char* unit;   // CONUNIT, 6
  const char* cunit;  // CONCUNIT, 6
  const char* munit;  // CONMUNIT, 4
};

TEST_F(GraphFileTest, DerivesLabelsAndUnitsFromTheDisplayNames) {
  // The lengths move the unit against column 43: after 37 characters and ", " it fills columns
  // 40-43, after 36 it fills 39-42, and after 40 it starts at 43.
  const std::string name36(36, 'x'), name37(37, 'y'), name40(40, 'z'), name42(42, 'w');
  // The label is the text before the comma and the unit starts two columns after it. Without a
  // comma the position counts as 0: "Dissolved solids" gets a blank label and a unit taken from
  // column 2, "issolv". In these cases mg/l turns into g/m^3, while other units keep their first
  // character, as "deg C" gives "d".
  const LabelCase cases[] = {
      {"Phosphate, mg/l", "Phosphate          ", "mg/l  ", "g/m^3 ", "g   "},
      {"Temperature, deg C", "Temperature        ", "deg C ", "d     ", "    "},
      {"Dissolved solids", "                   ", "issolv", "i     ", "    "},
      {"Algal biomass, g/m^3", "Algal biomass      ", "g/m^3 ", "g     ", "g   "},
      {"A name longer than nineteen, mg/l", "A name longer than ", "mg/l  ", "g/m^3 ", "g   "},
      // The unit ends at column 43: no blank follows, one character is kept.
      {name37 + ", mg/l", "yyyyyyyyyyyyyyyyyyy", "m     ", "m     ", "    "},
      // The unit ends at column 42: the blank at 43 and column 44 (a blank).
      {name36 + ", mg/l", "xxxxxxxxxxxxxxxxxxx", "mg/l  ", "g/m^3 ", "g   "},
      // The unit starts at column 43.
      {name40 + ", g", "zzzzzzzzzzzzzzzzzzz", "g     ", "g     ", "    "},
      // A comma at column 43: the unit lies past the name.
      {name42 + ",", "wwwwwwwwwwwwwwwwwww", "      ", "      ", "    "},
  };
  test::ModelInput m;
  int p = 1;
  // Constituents count from 1, so case n becomes constituent n, and p ends one past the last case.
  for (const LabelCase& c : cases) m.constituents[p++].title = c.title;
  m.constituents[2].multiplier = 1000.0;
  m.constituents[2].graph = "     OFF";
  m.hydro[4].format = "  (F10.2)";
  m.derived[23].multiplier = 0.001;
  test::write_model_input(m, dir());
  load_model_state(m);
  // The loop below reads the tables up to p - 1, so a model with fewer constituents has to stop
  // the test here.
  ASSERT_GE(NCONST, p - 1);

  read_graph_file();

  p = 1;
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(CONTITLE(p).trimmed(), c.title);
    EXPECT_EQ(CONLABEL(p).view(), c.label);
    EXPECT_EQ(CONUNIT(p).view(), c.unit);
    EXPECT_EQ(CONCUNIT(p).view(), c.cunit);
    EXPECT_EQ(CONMUNIT(p).view(), c.munit);
    ++p;
  }
  // Constituent 1 keeps the builder's defaults and constituent 2 has changed ones, which shows
  // that the columns are read separately for each line.
  EXPECT_EQ(CONMULT(1), 1.0);
  EXPECT_EQ(CONMULT(2), 1000.0);
  EXPECT_EQ(CONGRAF3(1), 10.0);
  EXPECT_EQ(CONGRAFOPT(1).view(), "      ON");
  EXPECT_EQ(CONGRAFOPT(2).view(), "     OFF");
  EXPECT_EQ(HQFMT(4).view(), "(F10.2)  ");  // written right-justified, stored left-justified
  EXPECT_EQ(HQFMT(3).view(), "(E10.2)  ");
  EXPECT_EQ(HQTITLE(2).trimmed(), "Horizontal velocity, m/s");
  EXPECT_EQ(HQGRAF2(1), 10.0);
  EXPECT_EQ(DRVMULT(23), 0.001);
  EXPECT_EQ(DRVGRAFOPT(23).view(), "      ON");
  // LCN is a global loop index, and its value after the constituent loop is checked along with the
  // tables.
  EXPECT_EQ(LCN, NCONST + 1);
  EXPECT_FALSE(unit_open(GRAPHUNIT));
}

TEST_F(GraphFileTest, AcceptsOnlyOneRealEditDescriptorOfWidthUpToTen) {
  struct FormatCase {
    const char* text;  // columns 45-53
    bool accepted;
  };
  // The pairs mark the limits: width 10 passes and 11 fails, width 1 passes and 0 fails, a repeat
  // count of 1 passes and 2 fails. Letter case and blanks do not matter. F8.9 is refused because
  // it asks for more decimals than its width holds.
  const FormatCase cases[] = {
      {"(F10.3)", true},   {"(e10.2)", true},   {"  (G9.3)", true},  {"(1F10.3)", true},
      {"(E10.2E3)", true}, {"( F8.2 )", true},  {"(F1.0)", true},    {"(F11.3)", false},
      {"(F0.3)", false},   {"(I5)", false},     {"(A8)", false},     {"(2F8.2)", false},
      {"(F8.2,1X)", false}, {"(F8.2", false},   {"F8.2", false},     {"         ", false},
      {"(F8.9)", false},   {"(F8)", false},     {"((F8.2))", false}, {"(L8)", false},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.text);
    test::ModelInput m;
    m.hydro[7].format = c.text;
    test::write_model_input(m, dir());
    const int line = test::graph_file(m).data_line("HYDRO", 7);
    load_model_state(m);
    if (c.accepted) {
      EXPECT_NO_THROW(read_graph_file());
      // No clean-up is needed on this path, as a completed read closes the graph unit itself.
      continue;
    }
    try {
      read_graph_file();
      ADD_FAILURE() << "no fatal report";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status(), 1);
      const std::string text = c.text;
      // The report shows the format without its outer blanks. For the all-blank text the search
      // finds nothing, and the shown text is empty.
      const auto a = text.find_first_not_of(' ');
      const std::string shown =
          a == std::string::npos ? "" : text.substr(a, text.find_last_not_of(' ') - a + 1);
      const std::string expected =
          "Fatal error: unit " + std::to_string(GRAPHUNIT) + ", file \"graph.npt\", line " +
          std::to_string(line) + ", hydrodynamic quantity 7: columns 45-53: number format HQFMT \"" +
          shown +
          "\" is not a single real edit descriptor (F, E or G) of width 1 to 10, such as "
          "\"(F10.3)\"";
      // A text that the edit-list engine cannot compile also carries the
      // engine's own report.
      EXPECT_EQ(std::string(e.report()).substr(0, expected.size()), expected);
      // The report either ends right after the expected text or goes on with a parenthesis, whose
      // wording is left open.
      EXPECT_TRUE(e.report().size() == expected.size() ||
                  std::string(e.report()).substr(expected.size(), 2) == " (")
          << e.report();
    }
    close_all_units();
  }
}

TEST_F(GraphFileTest, RefusesNonFiniteNumbersAndAnEarlyEnd) {
  test::ModelInput m;
  test::write_model_input(m, dir());
  test::InputFile g = test::graph_file(m);
  const int line = g.data_line("DERIVED", 5);
  // Eight characters for columns 46 to 53; the blanks in front keep the number right-justified in
  // its field.
  g.replace_columns(line, 46, 53, "    -inf");
  g.save(dir() / "graph.npt");
  load_model_state(m);
  try {
    read_graph_file();
    ADD_FAILURE() << "no fatal report";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 1);
    EXPECT_EQ(e.report(), "Fatal error: unit 43, file \"graph.npt\", line " +
                              std::to_string(line) +
                              ", derived quantity 5: columns 46-53: expected a number, found "
                              "\"-inf\"");
  }
  close_all_units();

  // Starts again from the unchanged input, which drops the -inf. The state loaded above is used
  // again, since just the graph file differs.
  g = test::graph_file(m);
  g.remove_last_line();
  g.save(dir() / "graph.npt");
  try {
    read_graph_file();
    ADD_FAILURE() << "no fatal report";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 1);
    EXPECT_EQ(e.report(), "Fatal error: unit 43, file \"graph.npt\", line " +
                              std::to_string(g.line_count() + 1) +
                              ", derived quantity 23: unexpected end of file (the file has " +
                              std::to_string(g.line_count()) + " lines)");
  }
}

}  // namespace
}  // namespace veldra
