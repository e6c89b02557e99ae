// Whole runs of small models through the run harness: a still basin, the
// adaptive time step, a run that starts at its end day, the calendar over
// long steps, repeated steps, a second run in the same process and the
// allocation-free time loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "main/step/time_loop.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;
using test::StepInfo;

// A closed basin: one branch of 8 segments of 500 m, 10 layers of 1 m, a
// rectangular section 30 m wide, no inflow, no outflow, no wind, uniform
// temperature (no surface heat exchange), a flat surface.
ModelInput still_basin() {
  ModelInput m = test::model_with(1, 1, 8, 10);
  m.branches[0].segment_length = 500.0;
  m.waterbodies[0].cross_section.bottom_width = 30.0;
  m.waterbodies[0].initial_temperature = 12.0;
  m.waterbodies[0].radiation_input = test::OFF;
  m.start_day = 1.0;
  m.end_day = 11.0;
  m.max_steps = {1800.0};
  return m;
}

double largest_speed() {
  double s = 0.0;
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) s = std::max({s, std::abs(U(k, i)), std::abs(WVEL(k, i))});
  return s;
}

TEST(WholeRun, StillBasinStaysStill) {
  const ModelInput m = still_basin();
  ModelRun run("whole_run_still_basin", m);
  std::vector<double> level(static_cast<std::size_t>(NSEG) + 1);
  for (int i = 2; i <= NSEG - 1; ++i) level[static_cast<std::size_t>(i)] = ELWS(i);
  const int kt = KTSURF(1);
  double fastest = 0.0;
  double worst_level = 0.0;
  run.after_step([&](const StepInfo&) {
    fastest = std::max(fastest, largest_speed());
    for (int i = CUS(1); i <= DSEG(1); ++i)
      worst_level = std::max(worst_level, std::abs(ELWS(i) - level[static_cast<std::size_t>(i)]));
  });
  run.run_to_end();
  EXPECT_TRUE(RUNFINISHED);
  EXPECT_GE(JDAY, 11.0);
  EXPECT_LT(fastest, 1e-10);
  EXPECT_LT(worst_level, 1e-9);
  EXPECT_EQ(NV, 0);
  EXPECT_EQ(KTSURF(1), kt);
  EXPECT_EQ(CUS(1), 2);
  testing::internal::CaptureStdout();
  run.finish();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n                           Normal termination\n");
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "vd.err"));
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "vd.wrn"));
}

TEST(WholeRun, StartAtTheEndDayTakesOneCompleteStep) {
  for (const double end : {1.0, 0.5}) {
    ModelInput m = still_basin();
    m.end_day = end;
    m.waterbodies[0].screen.word = test::ON;  // the console status of that step
    ModelRun run("whole_run_start_at_end", m);
    const long heads = LOOPHEADS;
    testing::internal::CaptureStdout();
    const int steps = run.run_to_end();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(steps, 1) << "end day " << end;
    EXPECT_EQ(NIT, 1);
    EXPECT_EQ(LOOPHEADS - heads, 1);
    EXPECT_TRUE(RUNFINISHED);
    EXPECT_NE(out.find("JDAY = "), std::string::npos) << out;
    EXPECT_NE(out.find(" NIT = 1"), std::string::npos) << out;
  }
}

TEST(WholeRun, CalendarKeepsUpWithStepsOfSeveralDays) {
  ModelInput m = still_basin();
  m.start_day = 300.5;
  m.end_day = 420.0;
  m.max_steps = {3.0 * 86400.0};
  m.step_fractions = {1.0};
  m.waterbodies[0].diffusion_limit = test::OFF;
  ModelRun run("whole_run_long_steps", m);
  int long_steps = 0;
  run.after_step([&](const StepInfo& s) {
    if (s.dlt > 86400.0) ++long_steps;
    // The day of the year follows the whole part of JDAY (year 2001, then 2002).
    const int day = static_cast<int>(JDAY);
    const int expected = day > 365 ? day - 365 : day;
    EXPECT_EQ(DAYCOUNT, expected) << "JDAY " << JDAY;
    EXPECT_EQ(NEXTIDAY, day + 1);
    EXPECT_EQ(CALYEAR, day > 365 ? 2002 : 2001);
  });
  run.run_to_end();
  EXPECT_GT(long_steps, 10);
}

// A straight rectangular channel with one active layer: inflow at the
// upstream end, the same flow out through an outlet structure at the
// downstream end; the diffusion and internal-wave limits are off and the bed
// has no friction, so the stable step of a cell is its volume over its
// through-flow.
ModelInput through_flow_channel(double q) {
  ModelInput m = test::model_with(1, 1, 10, 4);
  m.waterbodies[0].friction_word = "    CHEZ";
  m.waterbodies[0].friction = 0.0;
  m.branches[0].segment_length = 800.0;
  m.waterbodies[0].layer_height = 4.0;
  m.waterbodies[0].cross_section.bottom_width = 25.0;
  m.waterbodies[0].cross_section.bottom_layer = 2;
  // Layer 2 spans 104 to 108 m; 3.5 m of water in it, the only wet layer.
  m.waterbodies[0].water_surface = 107.5;
  m.waterbodies[0].bottom_elevation = 100.0;
  m.branches[0].min_layers = 1;
  m.waterbodies[0].diffusion_limit = test::OFF;
  m.waterbodies[0].wave_limit = test::OFF;
  m.waterbodies[0].initial_temperature = 15.0;
  test::OutletStructure s;
  s.ktop = 2;
  s.kbot = 2;
  s.elevation = 105.0;
  m.branches[0].structures = {s};
  m.start_day = 1.0;
  m.end_day = 4.0;
  m.max_steps = {20000.0};
  m.step_fractions = {0.5};
  (void)q;
  return m;
}

BoundaryInput through_flow_boundaries(const ModelInput& m, double q) {
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {q});
  b(BoundaryKind::outlet_flow, 1) = test::constant_series({0.0, 99999.0}, {q});
  return b;
}

TEST(WholeRun, AdaptiveStepIsTheCellVolumeOverItsThroughFlow) {
  const double q = 6.0;
  const ModelInput m = through_flow_channel(q);
  ModelRun run("whole_run_adaptive_step", m, through_flow_boundaries(m, q));
  // Stable step predicted from the cell volumes and the through-flow, and the
  // smallest stable step the limiter found, both at the accepted pass.
  double predicted = 0.0, stable = 0.0;
  run.after_hydrodynamics([&](const StepInfo&) {
    predicted = 1e30;
    for (int i = CUS(1); i <= DSEG(1); ++i)
      predicted = std::min(predicted, BHKT1(i) * SEGLEN(i) / q);
    stable = DLTNEXT;
  });
  run.run_to(3.0);
  ASSERT_FALSE(RUNFINISHED);
  EXPECT_GT(NV, 0);  // the first step, at the 20000 s maximum, was too long
  EXPECT_NEAR(stable / predicted, 1.0, 0.01) << "limiter " << stable << " s, predicted " << predicted << " s";
  // The next step takes the step fraction 0.5 of it.
  const double next = DLT;
  run.step();
  EXPECT_DOUBLE_EQ(run.last_step().dlt, next);
  EXPECT_NEAR(next / (0.5 * predicted), 1.0, 0.01);
}

TEST(WholeRun, NormalEndCountsUnstableStepsTakenAtTheMinimumStep) {
  const double q = 6.0;
  ModelInput m = through_flow_channel(q);
  m.min_step = 20000.0;  // every step is at the minimum, above the stable 5800 s
  m.end_day = 2.5;
  ModelRun run("whole_run_minimum_steps", m, through_flow_boundaries(m, q));
  run.run_to_end();
  EXPECT_EQ(NV, 0);
  EXPECT_EQ(NDLTMINACCEPT, NIT);
  testing::internal::CaptureStdout();
  run.finish();
  testing::internal::GetCapturedStdout();
  const std::vector<std::string> lines = test::lines_of(test::read_file(run.dir() / "vd.wrn"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front().rfind("Unstable time step accepted at the minimum time step on day 1.000", 0), 0u)
      << lines.front();
  EXPECT_EQ(lines.back(), "Unstable time steps accepted at the minimum time step = " + std::to_string(NIT));
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "vd.err"));
}

TEST(WholeRun, RepeatedPassesReenterAtTheStepStart) {
  const double q = 6.0;
  const ModelInput m = through_flow_channel(q);
  ModelRun run("whole_run_repeats", m, through_flow_boundaries(m, q));
  const long heads = LOOPHEADS, passes = LOOPPASSES;
  const int taken = run.run_to_end();
  EXPECT_GT(NV, 0);
  EXPECT_EQ(LOOPHEADS - heads, taken);        // one loop head per step, none per repetition
  EXPECT_EQ(LOOPPASSES - passes, taken + NV);  // every repetition is one more pass
  EXPECT_EQ(NIT, taken);
}

TEST(WholeRun, SecondRunInTheSameProcessRepeatsTheFirst) {
  const double q = 6.0;
  const ModelInput m = through_flow_channel(q);
  std::vector<double> first;
  for (int pass = 0; pass < 2; ++pass) {
    ModelRun run("whole_run_twice", m, through_flow_boundaries(m, q));
    run.run_to(2.0);
    std::vector<double> state{JDAY, DLT, static_cast<double>(NIT), static_cast<double>(NV)};
    for (int i = 1; i <= NSEG; ++i) {
      state.push_back(Z(i));
      for (int k = 1; k <= NLAY; ++k) state.push_back(U(k, i));
    }
    if (pass == 0)
      first = state;
    else
      EXPECT_EQ(state, first);
  }
}

TEST(WholeRun, TimeLoopAllocatesNothing) {
  const double q = 6.0;
  ModelInput m = through_flow_channel(q);
  m.waterbodies[0].screen.word = test::ON;
  m.waterbodies[0].screen.freqs = {0.1};
  ModelRun run("whole_run_no_allocation", m, through_flow_boundaries(m, q));
  testing::internal::CaptureStdout();
  run.run_to(1.5);  // first steps (caches of the output formats are filled)
  long allocations = 0;
  int taken = 0;
  {
    test::AllocationCounter counter;
    while (JDAY < 3.0 && run_one_step()) ++taken;
    allocations = counter.count();
  }
  testing::internal::GetCapturedStdout();
  EXPECT_GT(taken, 10);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace veldra
