// The sample reservoir of examples/reservoir/: its committed input files are
// what the generator writes, and its first weeks run (levels on the rule
// curve, a normal end).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "state/model_state.hpp"
#include "support/run_harness.hpp"
#include "support/sample_reservoir.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;

using test::read_file;

// examples/reservoir/ of the source tree, found from this file's own path.
fs::path sample_directory() {
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "examples" / "reservoir";
}

TEST(SampleReservoir, CommittedFilesAreTheGeneratorOutput) {
  const fs::path committed = sample_directory();
  ASSERT_TRUE(fs::exists(committed / "vd_con.npt")) << committed;
  const fs::path dir = test::scratch_directory("sample_reservoir_files");
  const test::SampleModel s = test::sample_reservoir();
  test::write_model_input(s.model, dir);
  test::write_boundary_files(s.model, s.boundaries, dir);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    ++files;
    const std::string name = e.path().filename().string();
    EXPECT_EQ(read_file(e.path()), read_file(committed / name))
        << name << " differs from the generator's output: run make_sample examples/reservoir";
  }
  EXPECT_GE(files, 10);
}

TEST(SampleReservoir, FirstWeeksRunOnTheRuleCurve) {
  test::SampleModel s = test::sample_reservoir(20.0);
  s.model.waterbodies[0].screen.word = test::OFF;
  test::ModelRun run("sample_reservoir_weeks", s.model, s.boundaries);
  EXPECT_EQ(NBRAN, 3);
  EXPECT_EQ(NLAY, 24);
  double lowest = 1e9, highest = -1e9;
  run.after_step([&](const test::StepInfo&) {
    lowest = std::min(lowest, ELWS(DSEG(1)));
    highest = std::max(highest, ELWS(DSEG(1)));
  });
  run.run_to_end();
  EXPECT_TRUE(RUNFINISHED);
  EXPECT_GT(lowest, 227.5);
  EXPECT_LT(highest, 229.5);
  testing::internal::CaptureStdout();
  run.finish();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Normal termination"), std::string::npos);
}

}  // namespace
}  // namespace veldra
