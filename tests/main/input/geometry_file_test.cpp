// Geometry files: every block read into its arrays, the missing file, and
// the refused values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "main/input/control_input_fixture.hpp"
#include "main/input/startup.hpp"
#include "state/model_state.hpp"
#include "support/input_builder.hpp"
#include "support/program_runner.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using testing_support::load_model_state;

// Two waterbodies of one branch each: waterbody 1 has 9 active segments
// (11 values per segment block: two lines), waterbody 2 has 8 (10 values:
// one line); 12 layers (two lines per layer block).
test::ModelInput two_waterbodies() {
  // Both branches start with 9 active segments and the second is then cut to 8. With a boundary
  // segment at either end that makes 11 + 10 = 21 segments in the model.
  test::ModelInput m = test::model_with(2, 1, 9, 12);
  m.branches[1].segments = 8;
  // The lengths all differ, so a value stored one segment off is noticed.
  m.branches[0].lengths = {100, 200, 300, 400, 500, 600, 700, 800, 900};
  m.branches[1].segment_length = 250.0;
  m.waterbodies[0].water_surface = 105.25;
  // The keys count the boundary segments too: 3 is the second active segment and 11 the downstream
  // boundary segment, the single value on the block's second line.
  m.waterbodies[0].water_surface_at = {{3, 106.5}, {11, 104.75}};
  m.waterbodies[0].orientation_at = {{4, 1.5}};
  m.waterbodies[0].friction_at = {{5, 0.04}};
  // Layers 1 to 11 follow 0.5 + 0.5 * k, from 1.0 to 6.0, which the test uses as its expected
  // value. The 0.0 in the bottom layer is deliberate input that the reader must accept.
  m.waterbodies[0].layer_thickness = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0, 0.0};
  // Gives a different width for each segment and layer: the layer part reaches at most 0.5 * 12 =
  // 6, less than the step of 10 between segments. Swapped indices or a shifted line therefore show
  // up.
  m.waterbodies[0].cross_section.width_at = [](int s, int k) { return 10.0 * s + 0.5 * k; };
  m.waterbodies[1].water_surface = 107.0;
  m.waterbodies[1].layer_height = 2.0;
  return m;
}

class GeometryFileTest : public test::ScratchDirTest {};

TEST_F(GeometryFileTest, ReadsEveryBlockOfEveryWaterbody) {
  test::ModelInput m = two_waterbodies();
  test::write_geometry_files(m, dir());
  // Sets the dimensions and unit numbers that the reader relies on, so it has to run before
  // read_geometry_files.
  load_model_state(m);
  // Stops the test on a wrong size, because the loops below index the arrays up to segment 21.
  ASSERT_EQ(NSEG, 21);
  ASSERT_EQ(GEOUNIT(1), 40);
  ASSERT_EQ(GEOUNIT(2), 43);

  read_geometry_files();

  // Waterbody 1: segments 1 to 11, boundary segments copying their neighbours.
  const std::vector<double> len = {100, 100, 200, 300, 400, 500, 600, 700, 800, 900, 900};
  for (int i = 1; i <= 11; ++i) {
    // The vector counts from 0 and the segments from 1. Segments 1 and 11 are the boundary ones,
    // expected to repeat the 100 of segment 2 and the 900 of segment 10.
    EXPECT_EQ(SEGLEN(i), len[static_cast<std::size_t>(i - 1)]) << "segment " << i;
    EXPECT_EQ(ELWS(i), i == 3 ? 106.5 : i == 11 ? 104.75 : 105.25) << "segment " << i;
    EXPECT_EQ(SEGORIENT(i), i == 4 ? 1.5 : 0.0) << "segment " << i;
    EXPECT_EQ(SEGFRIC(i), i == 5 ? 0.04 : 0.035) << "segment " << i;
    for (int k = 1; k <= 12; ++k)
      EXPECT_EQ(BWIDTH(k, i), 10.0 * i + 0.5 * k) << "segment " << i << " layer " << k;
  }
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(HLAY(k, 1), k == 12 ? 0.0 : 0.5 + 0.5 * k);
  // Waterbody 2: segments 12 to 21.
  for (int i = 12; i <= 21; ++i) {
    EXPECT_EQ(SEGLEN(i), 250.0);
    EXPECT_EQ(ELWS(i), 107.0);
  }
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(HLAY(k, 2), 2.0);
  EXPECT_EQ(BWIDTH(1, 12), 0.0);   // boundary segment
  EXPECT_EQ(BWIDTH(2, 13), 20.0);  // default rectangle, layers 2 to NLAY-1
  EXPECT_EQ(BWIDTH(12, 13), 0.0);
  // LWB is a global loop index, and its value after the loop, one past the last waterbody, is part
  // of the checked result. Reading with a local index instead would fail here.
  EXPECT_EQ(LWB, NWBOD + 1);
  EXPECT_FALSE(unit_open(40));
  // The graph file is reported under unit 43 as well, so the second geometry file must not keep
  // that unit.
  EXPECT_FALSE(unit_open(43));
}

TEST_F(GeometryFileTest, MissingFileEndsWithItsUnitAndFile) {
  test::ModelInput m = two_waterbodies();
  test::write_geometry_files(m, dir());
  // Just the second file is removed: the first waterbody is still read, and the report has to name
  // the unit and file of the second.
  std::filesystem::remove(dir() / "geo_wb2.npt");
  load_model_state(m);
  try {
    read_geometry_files();
    FAIL() << "no fatal report";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 1);
    EXPECT_EQ(e.report(),
              "Fatal error: unit 43, file \"geo_wb2.npt\": cannot open the file for reading: No "
              "such file or directory");
  }
}

// Through the program itself: start-up reports of the geometry file, the
// graph file and the initial-condition switches, on standard error with
// exit status 1.
TEST_F(GeometryFileTest, ProgramReportsStartUpRefusalsWithStatus1) {
  struct RunCase {
    const char* name;
    void (*edit)(test::ModelInput&);
    bool remove_geometry;
    // A std::string and not a literal, because the first report contains a line number worked out
    // at run time.
    std::string report;
  };
  // The report of a missing file names the card and line that hold its name.
  const int name_line = test::control_file(test::ModelInput{}).data_line("132");
  const RunCase cases[] = {
      {"missing geometry file", [](test::ModelInput&) {}, true,
       "Fatal error: unit 40, file \"geo_wb1.npt\": cannot open the file for reading: No such "
       "file or directory (named by file \"vd_con.npt\", line " + std::to_string(name_line) +
           ", card 132, waterbody 1)\n"},
      {"integer number format", [](test::ModelInput& m) { m.hydro[3].format = "(I5)"; }, false,
       "Fatal error: unit 43, file \"graph.npt\", line 23, hydrodynamic quantity 3: columns "
       "45-53: number format HQFMT \"(I5)\" is not a single real edit descriptor (F, E or G) of "
       "width 1 to 10, such as \"(F10.3)\"\n"},
      {"initial temperature -0.5",
       [](test::ModelInput& m) { m.waterbodies[0].initial_temperature = -0.5; }, false,
       "Fatal error: file \"vd_con.npt\", card 14, waterbody 1: initial temperature WBTINIT = "
       "-0.5 selects no initial source (0 or more: a uniform value, -1: the vertical-profile "
       "file, below -1: the longitudinal-profile file)\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ModelInput m;
    c.edit(m);
    test::write_model_input(m, dir());
    // Has to follow write_model_input, which would otherwise create the file again.
    if (c.remove_geometry) std::filesystem::remove(dir() / "geo_wb1.npt");
    const test::ProgramRun r = test::run_program(dir());
    ASSERT_NE(r.status, -1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.report);
  }
}

// Describes one field to overwrite in the geometry file of waterbody 1 and the report this must
// cause. The line counts within the block; the test turns it into a line of the file.
struct BadValue {
  const char* block;  // block of the builder's geometry file
  int line;           // data line of the block
  int first_column;
  const char* field;  // the 8 columns written there
  const char* what;   // the report after "waterbody 1: "
};

TEST_F(GeometryFileTest, RefusesNonPositiveLengthsAndThicknessesAndNonFiniteNumbers) {
  const BadValue cases[] = {
      {"SEGLEN", 1, 17, "     0.0",
       "columns 17-24: segment length SEGLEN of segment 3 must be greater than 0, found 0"},
      {"SEGLEN", 2, 1, "    -5.5",
       "columns 1-8: segment length SEGLEN of segment 11 must be greater than 0, found -5.5"},
      {"HLAY", 2, 1, "     0.0",
       "columns 1-8: layer thickness HLAY of layer 11 must be greater than 0, found 0"},
      {"HLAY", 1, 1, "   -1.25",
       "columns 1-8: layer thickness HLAY of layer 1 must be greater than 0, found -1.25"},
      {"ELWS", 1, 9, "     NaN", "columns 9-16: expected a number, found \"NaN\""},
      {"BWIDTH 7", 1, 25, "     inf", "columns 25-32: expected a number, found \"inf\""},
  };
  test::ModelInput m = two_waterbodies();
  for (const BadValue& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.field);
    // Writes all files anew for each case, so that the bad value of the case before is gone.
    test::write_geometry_files(m, dir());
    test::InputFile f = test::geometry_file(m, 1);
    const int line = f.data_line(c.block, c.line);
    // Both column numbers are inclusive, hence + 7 for a field of 8 columns.
    f.replace_columns(line, c.first_column, c.first_column + 7, c.field);
    f.save(dir() / f.name);
    load_model_state(m);
    try {
      read_geometry_files();
      ADD_FAILURE() << "no fatal report";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status(), 1);
      EXPECT_EQ(e.report(), "Fatal error: unit 40, file \"geo_wb1.npt\", line " +
                                std::to_string(line) + ", waterbody 1: " + c.what);
    }
    // A refused read can stop halfway, so any unit still open is closed before the next case reads
    // the same files.
    close_all_units();
  }
  // The bottom layer's thickness is not used and not checked.
  test::write_geometry_files(m, dir());
  load_model_state(m);
  EXPECT_NO_THROW(read_geometry_files());
  // Layer 12 is the bottom layer. The refusals above cover layers 1 and 11, the two ends of the
  // checked range.
  EXPECT_EQ(HLAY(12, 1), 0.0);
}

}  // namespace
}  // namespace veldra
