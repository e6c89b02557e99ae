// The sample reservoir of examples/reservoir/: its committed input files are
// what the generator writes, and its first weeks run (levels on the rule
// curve, a normal end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/units.hpp"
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

// The sample with constituents through its spring storms: every
// constituent stays finite, every branch's mass balance closes, the run ends
// normally and the outputs list the constituents and the settling fluxes.
// (The bounds of the values are those of the transport scheme: a tracer
// driven by the same sources as the temperature follows it exactly, see the
// constituent runs.)
TEST(SampleReservoir, ConstituentsThroughTheSpringStorms) {
  test::SampleModel s = test::sample_reservoir(100.0);
  s.model.waterbodies[0].screen.word = test::OFF;
  test::add_sample_constituents(s);
  test::ModelRun run("sample_reservoir_constituents", s.model, s.boundaries);
  ASSERT_EQ(NACTIVE, test::kSampleConstituents);
  double mass_in[test::kSampleConstituents + 1] = {}, worst[test::kSampleConstituents + 1] = {};
  bool finite = true;
  run.after_hydrodynamics([&](const test::StepInfo& st) {
    for (int c = 1; c <= NACTIVE; ++c)
      for (int b = 1; b <= NBRAN; ++b) mass_in[c] += st.dlt * QIN(b) * CIN(c, b);
  });
  run.after_step([&](const test::StepInfo&) {
    for (int b = 1; b <= NBRAN; ++b)
      for (int c = 1; c <= NACTIVE; ++c) {
        worst[c] = std::max(worst[c], std::fabs(CMBRS(c, b) - CMBRT(c, b)));
        for (int i = CUS(b); i <= DSEG(b); ++i)
          for (int k = KTSURF(1); k <= KBOT(i); ++k) finite = finite && std::isfinite(CONCOLD(k, i, c));
      }
  });
  run.run_to_end();
  EXPECT_TRUE(finite);
  for (int c = 1; c <= NACTIVE; ++c) {
    double held = 0.0;
    for (int b = 1; b <= NBRAN; ++b) held += std::fabs(CMBRS(c, b));
    EXPECT_LE(worst[c], 1e-9 * (mass_in[c] + held)) << "constituent " << c;
  }
  testing::internal::CaptureStdout();
  run.finish();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Normal termination"), std::string::npos);
  const std::string profile = read_file(run.dir() / "prf_wb1.opt");
  for (const char* name : {"TDS", "TRACER", "DECAY", "AGE", "SS1"})
    EXPECT_NE(profile.find(name), std::string::npos) << name;
  close_unit(FLUXUNIT(1));  // the normal end leaves it to the exit of the program
  const std::string flux = read_file(run.dir() / "flx_wb1.opt");
  EXPECT_NE(flux.find("TISS settling out - sink, kg/day"), std::string::npos);
}

}  // namespace
}  // namespace veldra
