// The volume account of the balances on a still basin whose accounts are set
// by hand right before the balances of a step: the spatial change is the
// water in the active cells less the reference volume, the one warning per
// run when a branch's accounts differ by more than 1000 m^3, the percent
// volume error and the volume switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/format.hpp"
#include "main/step/time_loop.hpp"
#include "main/step/time_step.hpp"
#include "main/whole_runs_fixture.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

ModelInput still_basin() {
  ModelInput m = test::model_with(1, 1, 8, 10);
  m.branches[0].segment_length = 500.0;
  m.waterbodies[0].initial_temperature = 12.0;
  m.waterbodies[0].radiation_input = test::OFF;
  m.start_day = 1.0;
  m.end_day = 1.5;
  m.max_steps = {1800.0};
  return m;
}

// The volume accounts of branch 1 just before the balances of a step.
struct Accounts {
  double spatial = 0.0;  // water in the active cells minus the reference volume
  double inflow = 0.0;   // VOLINB (every other volume term 0)
};

// One step whose balances start from `a`: the reference volume is set so far below the
// water held that the difference is a.spatial.
void step_with(const Accounts& a) {
  ASSERT_TRUE(time_loop_head());
  run_hydrodynamic_step();
  transport_stages();
  adjust_layers_and_segments();
  VOLREFB(1) = test::branch_content(1, KTSURF(1)).volume - a.spatial;
  VOLSBR(1) = 12345.0;  // the balances rebuild it
  VOLOUTB(1) = VOLEV(1) = VOLPRB(1) = VOLTRB(1) = VOLDTB(1) = VOLWDB(1) = VOLUHB(1) =
      VOLDHB(1) = 0.0;
  VOLINB(1) = a.inflow;
  close_time_step();
}

TEST(Balances, OneVolumeWarningPerRunAboveTheLimit) {
  ModelRun run("balances_volume_warning", still_basin());
  VOLPCTERR(1) = 7.0;

  // A difference of exactly 1000 m^3 is no warning; with no spatial volume
  // the percent error keeps its value.
  step_with({0.0, -1000.0});
  EXPECT_DOUBLE_EQ(VOLSBR(1), 0.0);
  EXPECT_DOUBLE_EQ(VOLTBR(1), -1000.0);
  EXPECT_DOUBLE_EQ(VOLSR(1), 0.0);
  EXPECT_DOUBLE_EQ(VOLTR(1), -1000.0);
  EXPECT_DOUBLE_EQ(VOLPCTERR(1), 7.0);
  EXPECT_TRUE(VBALONCE);
  EXPECT_FALSE(WARNED);

  // Just above it: the warning, once.
  const double day = JDAY;
  step_with({0.0, -1000.5});
  EXPECT_FALSE(VBALONCE);
  EXPECT_TRUE(WARNED);
  // Later differences, however large, warn no more; the percent error follows
  // the accounts: (VOLTR - VOLSR) / VOLSR x 100 with VOLSBR = 2000 (to the
  // roundoff of the water held, some 1e-10 m^3).
  step_with({2000.0, 2100.0});
  EXPECT_NEAR(VOLSBR(1), 2000.0, 1e-6);
  EXPECT_NEAR(VOLSR(1), 2000.0, 1e-6);
  EXPECT_DOUBLE_EQ(VOLTR(1), 2100.0);
  EXPECT_NEAR(VOLPCTERR(1), 5.0, 1e-9);
  const double percent = VOLPCTERR(1);
  step_with({0.0, 5.0e6});
  EXPECT_EQ(VOLPCTERR(1), percent);  // VOLSR is 0 again

  testing::internal::CaptureStdout();
  run.finish();
  testing::internal::GetCapturedStdout();
  const std::string expected = "Computational warning at Julian day = " + edit("(F0.3)", day) +
                               "spatial change  = 0.00000000E+00 m^3\n"
                               "temporal change =-0.10005000E+04 m^3\n"
                               "volume error    = 0.10005000E+04 m^3\n";
  EXPECT_EQ(test::read_file(run.dir() / "vd.wrn"), expected);
}

TEST(Balances, VolumeSwitchOffKeepsNoVolumeAccount) {
  ModelInput m = still_basin();
  m.waterbodies[0].volume_balance = test::OFF;
  ModelRun run("balances_volume_off", m);
  VOLPCTERR(1) = 3.0;
  step_with({100.0, 9000.0});
  EXPECT_DOUBLE_EQ(VOLSBR(1), 12345.0);  // not rebuilt
  EXPECT_DOUBLE_EQ(VOLSR(1), 0.0);
  EXPECT_DOUBLE_EQ(VOLTR(1), 0.0);
  EXPECT_DOUBLE_EQ(VOLPCTERR(1), 3.0);
  EXPECT_TRUE(VBALONCE);
  EXPECT_FALSE(WARNED);
  // The heat account stands whatever the volume switch.
  EXPECT_DOUBLE_EQ(ESR(1), ESBR(1));
  EXPECT_NEAR(ESR(1), ETR(1), 1e-12 * ESR(1));
  testing::internal::CaptureStdout();
  run.finish();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "vd.wrn"));
}

}  // namespace
}  // namespace veldra
