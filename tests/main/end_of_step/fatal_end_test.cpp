// The model's fatal ends in the time loop, through the program itself: the
// unstable water surface at the minimum time step and a branch left with too
// few segments. Both keep "vd.err" with their report and "vd.wrn", write the
// abnormal-termination line to the console and exit with status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_runner.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ProgramRun;
using test::lines_of;
using test::read_file;
using test::run_program;

const char* const kAbnormal = " Abnormal termination - see the file vd.err for more information\n";

// A flat basin of 1 m layers over a bottom at 100 m: layers 2 to 5 hold
// water (103-104 down to 100-101), the surface at 102.5 m lies half a metre
// above the top of the surface layer 4. An outlet structure at the
// downstream end drains it at `q` m^3/s.
ModelInput draining_basin(int segments, double length, double width, double q_steps) {
  ModelInput m = test::model_with(1, 1, segments, 6);
  m.branches[0].segment_length = length;
  m.waterbodies[0].cross_section.bottom_width = width;
  m.waterbodies[0].bottom_elevation = 100.0;
  m.waterbodies[0].water_surface = 102.5;
  test::OutletStructure s;
  s.ktop = 2;
  s.kbot = 5;
  s.elevation = 100.5;
  m.branches[0].structures = {s};
  m.start_day = 1.0;
  m.end_day = 3.0;
  m.min_step = q_steps;
  m.max_steps = {q_steps};
  return m;
}

BoundaryInput drained(const ModelInput& m, double q) {
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::outlet_flow, 1) = test::constant_series({0.0, 99999.0}, {q});
  return b;
}

TEST(FatalEnd, UnstableSurfaceAtTheMinimumStep) {
  // 3 segments of 100 m x 10 m hold 7500 m^3; 200 m^3/s for a 100 s step
  // empties the surface cell: its thickness turns negative at the minimum step.
  const ModelInput m = draining_basin(3, 100.0, 10.0, 100.0);
  const ProgramRun r = run_program("fatal_end_unstable_surface", m, drained(m, 200.0));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, kAbnormal);
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(fs::exists(r.dir / "vd.err"));
  EXPECT_TRUE(fs::exists(r.dir / "vd.wrn"));
  const std::vector<std::string> e = lines_of(read_file(r.dir / "vd.err"));
  ASSERT_EQ(e.size(), 3u + 4u);  // day, iteration, heading, segments 1 (CUS - 1) to 4 (DSEG)
  EXPECT_EQ(e[0], "Unstable water surface elevation on day 1.000");
  EXPECT_EQ(e[1], ", negative surface layer thickness using minimum timestep at iteration 0");
  EXPECT_EQ(e[2], "Segment, Water surface elevation, m  Bottom elevation, m  Elevation difference, m");
  for (int i = 1; i <= 4; ++i) {
    const std::string& row = e[static_cast<std::size_t>(2 + i)];
    ASSERT_EQ(row.size(), 76u) << row;
    EXPECT_EQ(row.substr(0, 5), "     ");
    EXPECT_EQ(std::stoi(row.substr(5, 3)), i) << row;
    const double surface = std::stod(row.substr(20, 8));
    const double bottom = std::stod(row.substr(46, 8));
    const double difference = std::stod(row.substr(68, 8));
    EXPECT_DOUBLE_EQ(bottom, 101.0) << row;  // top of the bottom layer 5
    EXPECT_LT(surface, 101.0) << row;        // drained below the surface layer
    EXPECT_NEAR(difference, surface - bottom, 0.0015) << row;
  }
}

TEST(FatalEnd, InsufficientSegmentsWhenTheLastLayersDrain) {
  // 8 segments of 500 m x 30 m; 10 m^3/s takes the surface down through
  // layer 4; giving it up leaves one layer in every segment, fewer than the
  // two the branch needs.
  const ModelInput m = draining_basin(8, 500.0, 30.0, 600.0);
  const ProgramRun r = run_program("fatal_end_insufficient_segments", m, drained(m, 10.0));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, kAbnormal);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(r.dir / "vd.wrn"));
  const std::vector<std::string> e = lines_of(read_file(r.dir / "vd.err"));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0], "Fatal error - insufficient segments in branch 1");
  // The day of the failing step (two decimals), the new surface layer 5.
  EXPECT_EQ(e[1].rfind("Julian day = 1.", 0), 0u) << e[1];
  EXPECT_EQ(e[1].size(), std::string("Julian day = 1.00 water surface layer = 5").size()) << e[1];
  EXPECT_EQ(e[1].substr(17), " water surface layer = 5");
  EXPECT_EQ(e[2].rfind("Minimum water surface located at segment ", 0), 0u) << e[2];
  const std::string tail = " with a bottom layer at 5";
  ASSERT_GT(e[2].size(), tail.size());
  EXPECT_EQ(e[2].substr(e[2].size() - tail.size()), tail);
}

}  // namespace
}  // namespace veldra
