// Everyday input mistakes through the program itself, one small model each:
// a misspelt or miscased option word is warned of (in "vd.wrn" and on the
// console) and keeps its meaning; days that go backwards, a negative width, a
// blank file name, a missing boundary file, a count typed with extra digits
// and an argument are refused with exit status 1 and a first report line
// that says where to look; "vd.err", where the run has created it, holds the
// report; a start-up refusal creates no output file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "main/program.hpp"
#include "support/boundary_files.hpp"
#include "support/input_builder.hpp"
#include "support/program_runner.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using test::BoundaryInput;
using test::BoundaryKind;
using test::InputFile;
using test::ModelInput;

// Whether `text` matches `pattern`, in which '*' stands for any characters.
bool matches(std::string_view pattern, std::string_view text) {
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == text;
  if (text.substr(0, star) != pattern.substr(0, star)) return false;
  const std::string_view rest = pattern.substr(star + 1);
  for (std::size_t i = star; i <= text.size(); ++i)
    if (matches(rest, text.substr(i))) return true;
  return false;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Where the error file stands after the run.
enum class ErrorFile {
  removed,      // a normal end deletes it
  holds_report, // the run created it, and it holds the report of standard error
  never_made,   // the refusal came before the run created it
};

struct SafetyCase {
  const char* name;
  // Changes to the model and its boundary files before they are written.
  std::function<void(ModelInput&, BoundaryInput&)> edit;
  // Changes to the written files (m as written, dir the run's directory).
  std::function<void(const ModelInput&, const fs::path&)> spoil;
  std::vector<std::string> args;
  const char* memory_limit;  // VELDRA_MEMORY_LIMIT, nullptr: not set
  int status;
  // The first line of standard error ('*' stands for any text), built from
  // the model as written; empty: nothing on standard error.
  std::function<std::string(const ModelInput&)> report;
  std::vector<std::string> warnings;  // each once in "vd.wrn" and on the console
  bool startup_refusal;               // no output file may exist
  ErrorFile error_file;
};

void PrintTo(const SafetyCase& c, std::ostream* os) { *os << c.name; }

void no_edit(ModelInput&, BoundaryInput&) {}
void no_spoil(const ModelInput&, const fs::path&) {}
std::string no_report(const ModelInput&) { return ""; }

// The control file of m with one change, written over the one in dir.
void rewrite_control_file(const ModelInput& m, const fs::path& dir,
                          const std::function<void(InputFile&)>& change) {
  InputFile f = test::control_file(m);
  change(f);
  f.save(dir / "vd_con.npt");
}

std::string line_of(const ModelInput& m, const char* card) {
  return std::to_string(test::control_file(m).data_line(card));
}

// Widths of 20 m in layers 2 to 11 of the active segments 2 to 11, but
// segment 3 widens to 25 m from layer 6 and to 30 m from layer 9, and
// segment 5 to 22 m in layer 11.
double widening(int segment, int layer) {
  if (segment < 2 || segment > 11 || layer < 2 || layer > 11) return 0.0;
  if (segment == 3 && layer >= 6) return layer >= 9 ? 30.0 : 25.0;
  if (segment == 5 && layer == 11) return 22.0;
  return 20.0;
}

const SafetyCase kCases[] = {
    {"misspelt_snapshot_word",
     [](ModelInput& m, BoundaryInput&) { m.waterbodies[0].snapshot.word = "     ONN"; }, no_spoil,
     {}, nullptr, 0, no_report,
     {"Warning: card 66, waterbody 1: SNAPWORD = \"     ONN\" is none of \"      ON\", \"     "
      "OFF\" and blank; it is taken as \"     OFF\""},
     false, ErrorFile::removed},
    {"misspelt_meteorology_interpolation_word",
     [](ModelInput& m, BoundaryInput&) { m.waterbodies[0].meteo_interpolate = "     ONN"; },
     no_spoil, {}, nullptr, 0, no_report,
     {"Warning: card 18, waterbody 1: WBSW18D = \"     ONN\" is none of \"      ON\", \"     "
      "OFF\" and blank; it is taken as \"     OFF\""},
     false, ErrorFile::removed},
    {"lower_case_closure_word",
     [](ModelInput& m, BoundaryInput&) { m.waterbodies[0].closure = "     rng"; }, no_spoil, {},
     nullptr, 0, no_report,
     {"Warning: card 22, waterbody 1: WBCLOSURE = \"     rng\" differs from the keyword \"     "
      "RNG\" only in letter case or justification (the keywords of card 22: \"    NICK\", \"   "
      "PARAB\", \"     RNG\", \"     VDN\"; any other word: the default closure)"},
     false, ErrorFile::removed},
    {"friction_word_one_character_off",
     [](ModelInput& m, BoundaryInput&) { m.waterbodies[0].friction_word = "    MANM"; },
     no_spoil, {}, nullptr, 0, no_report,
     {"Warning: card 21, waterbody 1: WBFRICTION = \"    MANM\" differs from the keyword \"    "
      "MANN\" in one character (the keywords of card 21: \"    MANN\"; any other word: the "
      "friction values are Chezy coefficients)"},
     false, ErrorFile::removed},
    {"valid_chezy_word",
     [](ModelInput& m, BoundaryInput&) { m.waterbodies[0].friction_word = "    CHEZ"; },
     no_spoil, {}, nullptr, 0, no_report, {}, false, ErrorFile::removed},
    {"days_going_backwards",
     [](ModelInput&, BoundaryInput& b) {
       b(BoundaryKind::inflow, 1) = test::constant_series({0.0, 1.5, 1.25, 99999.0}, {0.0});
     },
     no_spoil, {}, nullptr, 1,
     [](const ModelInput&) {
       return std::string("Fatal error: unit *, file \"qin_br1.npt\", line 6: columns 1-8: the "
                          "day 1.25 is before the day 1.5 of the record before it (the days of "
                          "a file must not go backwards)");
     },
     {}, false, ErrorFile::holds_report},
    {"negative_width",
     [](ModelInput& m, BoundaryInput&) {
       m.waterbodies[0].cross_section.width_at = [](int i, int k) {
         if (i == 4 && k == 3) return -20.0;
         return i >= 2 && i <= 11 && k >= 2 && k <= 11 ? 20.0 : 0.0;
       };
     },
     no_spoil, {}, nullptr, 1,
     [](const ModelInput& m) {
       return "Fatal error: unit 40, file \"geo_wb1.npt\", line " +
              std::to_string(test::geometry_file(m, 1).data_line("BWIDTH 4")) +
              ", waterbody 1: columns 17-24: width BWIDTH of segment 4, layer 3 cannot be "
              "negative, found -20";
     },
     {}, true, ErrorFile::never_made},
    {"width_growing_with_depth",
     [](ModelInput& m, BoundaryInput&) { m.waterbodies[0].cross_section.width_at = widening; },
     no_spoil, {}, nullptr, 0, no_report,
     {"Warning: file \"geo_wb1.npt\", waterbody 1, segment 3: the width grows with depth, from "
      "20 m in layer 5 to 25 m in layer 6",
      "Warning: file \"geo_wb1.npt\", waterbody 1, segment 5: the width grows with depth, from "
      "20 m in layer 10 to 22 m in layer 11"},
     false, ErrorFile::removed},
    {"blank_snapshot_file_name", no_edit,
     [](const ModelInput& m, const fs::path& dir) {
       rewrite_control_file(m, dir, [](InputFile& f) {
         f.replace_columns(f.data_line("156"), 9, 80, "");
       });
     },
     {}, nullptr, 1,
     [](const ModelInput& m) {
       return "Fatal error: file \"vd_con.npt\", line " + line_of(m, "156") +
              ", card 156, waterbody 1: the file name is blank";
     },
     {}, true, ErrorFile::holds_report},
    {"missing_inflow_file", no_edit,
     [](const ModelInput&, const fs::path& dir) { fs::remove(dir / "qin_br1.npt"); }, {},
     nullptr, 1,
     [](const ModelInput& m) {
       return "Fatal error: unit *, file \"qin_br1.npt\": cannot open the file for reading: No "
              "such file or directory (named by file \"vd_con.npt\", line " +
              line_of(m, "137") + ", card 137, branch 1)";
     },
     {}, true, ErrorFile::holds_report},
    {"count_with_extra_digits", no_edit,
     [](const ModelInput& m, const fs::path& dir) {
       rewrite_control_file(m, dir, [](InputFile& f) { f.set_int(f.data_line("4"), 2, 99999999); });
     },
     {}, "1000000000", 1,
     [](const ModelInput& m) {
       return "Fatal error: unit 10, file \"vd_con.npt\", line " + line_of(m, "4") +
              ", card 4: NSSG = 99999999: the model needs *, VELDRA_MEMORY_LIMIT allows 1.00 GB";
     },
     {}, true, ErrorFile::never_made},
    {"missing_vertical_profile_file",
     [](ModelInput& m, BoundaryInput&) { m.waterbodies[0].initial_temperature = -1.0; },
     no_spoil, {}, nullptr, 1,
     [](const ModelInput& m) {
       return "Fatal error: unit 41, file \"vpr_wb1.npt\": cannot open the file for reading: "
              "No such file or directory (named by file \"vd_con.npt\", line " +
              line_of(m, "135") + ", card 135, waterbody 1)";
     },
     {}, true, ErrorFile::holds_report},
    {"output_file_that_cannot_be_created",
     [](ModelInput& m, BoundaryInput&) { m.waterbodies[0].snapshot_file = "no_dir/snp.opt"; },
     no_spoil, {}, nullptr, 1,
     [](const ModelInput& m) {
       return "Fatal error: unit *, file \"no_dir/snp.opt\": cannot open the file for writing: "
              "No such file or directory (named by file \"vd_con.npt\", line " +
              line_of(m, "156") + ", card 156, waterbody 1)";
     },
     {}, true, ErrorFile::holds_report},
    {"unknown_argument", no_edit, no_spoil, {"--help"}, nullptr, 1,
     [](const ModelInput&) {
       return std::string("Fatal error: veldra takes no arguments, found \"--help\"");
     },
     {}, true, ErrorFile::never_made},
};

class InputSafety : public ::testing::TestWithParam<SafetyCase> {};

TEST_P(InputSafety, StatusReportWarningsAndFiles) {
  const SafetyCase& c = GetParam();
  // One waterbody of 10 segments and 12 layers from day 1 to 2, with its
  // snapshot listing on (so that a run that creates its outputs leaves one).
  ModelInput m;
  m.waterbodies[0].snapshot.word = test::ON;
  BoundaryInput b = test::quiet_boundaries(m);  // no edit changes the files a run opens
  c.edit(m, b);
  const fs::path dir = test::test_scratch_directory("safety");
  test::write_model_input(m, dir);
  test::write_boundary_files(m, b, dir);
  c.spoil(m, dir);

  test::ProgramRun r;
  {
    std::optional<test::ScopedEnv> limit;
    if (c.memory_limit != nullptr) limit.emplace("VELDRA_MEMORY_LIMIT", c.memory_limit);
    r = test::run_program(dir, c.args);
  }
  ASSERT_NE(r.status, -1);
  EXPECT_EQ(r.status, c.status) << r.err;

  const std::string expected = c.report(m);
  if (expected.empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_TRUE(matches(expected, first_line(r.err)))
        << "first line: " << first_line(r.err) << "\nexpected:   " << expected;
  }
  if (!c.args.empty()) {
    EXPECT_EQ(r.err, first_line(r.err) + "\n" + usage_text() + "\n");
  }

  if (!c.warnings.empty()) {
    const std::string warnings = test::read_file(dir / "vd.wrn");
    EXPECT_EQ(test::lines_of(warnings), c.warnings) << "vd.wrn:\n" << warnings;
    for (const std::string& w : c.warnings)
      EXPECT_NE(r.out.find(w + "\n"), std::string::npos) << "console:\n" << r.out;
  } else if (c.status == 0) {
    EXPECT_FALSE(fs::exists(dir / "vd.wrn"));
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
  }

  if (c.startup_refusal) {
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_NE(e.path().extension(), ".opt") << e.path().filename() << " was created";
  }
  switch (c.error_file) {
    case ErrorFile::removed:
      EXPECT_FALSE(fs::exists(dir / "vd.err"));
      break;
    case ErrorFile::holds_report:
      EXPECT_EQ(test::read_file(dir / "vd.err"), r.err);
      break;
    case ErrorFile::never_made:
      EXPECT_FALSE(fs::exists(dir / "vd.err"));
      EXPECT_FALSE(fs::exists(dir / "vd.wrn"));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InputSafety, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SafetyCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace veldra
