// Whole runs with pumps, culverts, spillways and gates: a pump that switches
// between its two levels, a culvert between two held levels reaching the
// steady flow of its scheme, and every structure kind in one model through
// repeated steps with closed volume and heat accounts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;

double level(int i, int b) { return ELTOP(KTSURF(1), i) - Z(i) * BRCOS(b); }

// A basin of one branch (segments 2..5 of 200 m, 20 m wide) fed by 1 m^3/s
// and drained out of the model by a pump of 3 m^3/s at segment 3, which runs
// from 107.9 m down to 106.3 m: the pump starts only at or above its
// switch-on level and stops only at or below its switch-off level. The
// band holds both the level at which a surface layer is added (107.85 m)
// and the one at which it is taken away again (106.4 m).
TEST(StructureRuns, PumpSwitchesBetweenItsLevels) {
  ModelInput m = test::model_with(1, 1, 4, 12);
  m.branches[0].segment_length = 200.0;
  m.max_steps = {120.0};
  m.end_day = 3.0;
  m.waterbodies[0].water_surface = 107.5;
  test::Pump p;
  p.useg = 3;
  p.dseg = 0;
  p.elevation = 104.0;
  p.elevation_on = 107.9;
  p.elevation_off = 106.3;
  p.flow = 3.0;
  m.pumps = {p};
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {1.0});

  ModelRun run("structure_runs_pump", m, b);
  int layer_changes = 0, kt = KTSURF(1);
  double before = level(3, 1);
  bool running = PUMPSW(1);
  int starts = 0, stops = 0;
  double low = 1e9, high = -1e9;
  run.after_step([&](const test::StepInfo&) {
    const bool now = PUMPSW(1);
    if (now && !running) {
      ++starts;
      EXPECT_GE(before, 107.9) << "started below the switch-on level on day " << JDAY;
    }
    if (!now && running) {
      ++stops;
      EXPECT_LE(before, 106.3) << "stopped above the switch-off level on day " << JDAY;
    }
    if (now == running && starts + stops > 0) {
      // Between the levels the pump keeps what it was doing.
      if (before > 106.3 && before < 107.9) {
        EXPECT_EQ(now, running);
      }
    }
    running = now;
    before = level(3, 1);
    if (KTSURF(1) != kt) ++layer_changes;
    kt = KTSURF(1);
    if (stops > 0) {
      low = std::fmin(low, before);
      high = std::fmax(high, before);
    }
  });
  run.run_to_end();
  EXPECT_GE(layer_changes, 4);
  EXPECT_GE(starts, 3);
  EXPECT_GE(stops, 3);
  // After the first stop the level stays near the band between the levels.
  EXPECT_GT(low, 106.28);
  EXPECT_LT(high, 107.92);
  run.finish();
}

// The culvert of the description: horizontal, inverts at 100 m, D = 1 m,
// L = 50 m, n = 0.013, K = 1, between a branch held at 105.0 m by its
// upstream head and a branch held at 104.5 m by its downstream head; the
// steady flow of the scheme is 1.1303 m^3/s.
TEST(StructureRuns, CulvertBetweenHeldLevelsReachesItsSteadyFlow) {
  ModelInput m = test::model_with(1, 2, 3, 12);
  auto& w = m.waterbodies[0];
  for (int i = 1; i <= 10; ++i) w.water_surface_at[i] = i <= 5 ? 105.0 : 104.5;
  m.branches[0].upstream = -1;  // level from the upstream head file
  m.branches[0].downstream = 0;
  m.branches[1].upstream = 0;
  m.branches[1].downstream = -1;  // level from the downstream head file
  for (auto& br : m.branches) br.segment_length = 200.0;
  w.cross_section.bottom_width = 40.0;
  m.max_steps = {60.0};
  test::Pipe p;
  p.useg = 4;  // the last segment of branch 1
  p.dseg = 7;  // the first segment of branch 2
  p.eup = 100.0;
  p.edn = 100.0;
  p.diameter = 1.0;
  p.length = 50.0;
  p.friction = 0.013;
  p.loss = 1.0;
  m.pipes = {p};
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::up_head, 1) = test::constant_series({0.0, 99999.0}, {105.0});
  b(BoundaryKind::down_head, 2) = test::constant_series({0.0, 99999.0}, {104.5});

  ModelRun run("structure_runs_culvert", m, b);
  ASSERT_EQ(DSEG(1), 4);
  ASSERT_EQ(USEG(2), 7);
  run.run_to_end();
  EXPECT_NEAR(level(4, 1), 105.0, 0.005);
  EXPECT_NEAR(level(7, 2), 104.5, 0.005);
  EXPECT_NEAR(PIPEFLOW(1), 1.1303, 0.005 * 1.1303);
  // The culvert's water enters branch 2 at its upstream end.
  EXPECT_NEAR(QIN(2), PIPEFLOW(1), 1e-9);
  run.finish();
}

// Every kind in one model, branch 1 (fed by 4 m^3/s) standing above branch
// 2: a pump from branch 1 into a segment of branch 2 (a tributary), a culvert
// from the last segment of branch 1 into the first of branch 2 (its upstream
// inflow), a gate from branch 2 to branch 1 that runs backward, and a
// "    DOWN" spillway at the end of branch 2 (an outlet structure that leaves
// the model). Steps are repeated by the limiter. Every branch's volume
// account closes to 1e-9 of the water that moved, its heat account to 1e-8.
TEST(StructureRuns, EveryKindKeepsTheAccountsClosedThroughRepeatedSteps) {
  ModelInput m = test::model_with(1, 2, 5, 12);
  m.branches[0].downstream = 0;
  m.branches[1].upstream = 0;
  for (auto& br : m.branches) br.segment_length = 300.0;
  auto& w = m.waterbodies[0];
  for (int i = 1; i <= 7; ++i) w.water_surface_at[i] = 107.8;
  for (int i = 8; i <= 14; ++i) w.water_surface_at[i] = 107.3;
  w.initial_temperature = 12.0;
  m.max_steps = {900.0};
  m.end_day = 3.0;

  test::Pump p;
  p.useg = 3;
  p.dseg = 11;
  p.elevation = 104.0;
  p.elevation_on = 104.0;
  p.elevation_off = 103.0;
  p.flow = 0.8;
  m.pumps = {p};
  test::Pipe c;
  c.useg = 6;
  c.dseg = 9;
  c.eup = 102.0;
  c.edn = 101.8;
  c.diameter = 1.5;
  c.length = 40.0;
  m.pipes = {c};
  test::Gate g;
  g.useg = 12;
  g.dseg = 4;
  g.crest = 103.0;
  g.free_coef = 2.0;
  g.sub_coef = 2.0;
  g.sub_head_exp = 0.5;
  m.gates = {g};
  test::Spillway s;
  s.useg = 13;
  s.dseg = 0;
  s.crest = 107.0;
  s.free_coef = 6.0;
  s.direction = "    DOWN";
  m.spillways = {s};

  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {4.0});
  b(BoundaryKind::inflow_temperature, 1) = test::constant_series({0.0, 99999.0}, {20.0});
  b(BoundaryKind::gate) = test::scalar_series({0.0, 1.5, 99999.0}, {0.4, 0.8, 0.8});

  ModelRun run("structure_runs_every_kind", m, b);
  ASSERT_EQ(NSTRBR(2), 0);
  double pumped = 0.0, culvert = 0.0, gate_back = 0.0, spilled = 0.0, moved = 0.0;
  run.after_hydrodynamics([&](const test::StepInfo& st) {
    pumped += st.dlt * (PUMPSW(1) ? PUMPFLOW(1) : 0.0);
    culvert += st.dlt * PIPEFLOW(1);
    gate_back -= st.dlt * std::fmin(GATEFLOW(1), 0.0);
    spilled += st.dlt * SPILLFLOW(1);
    moved += st.dlt * (QIN(1) + std::fabs(PIPEFLOW(1)) + std::fabs(GATEFLOW(1)) +
                       std::fabs(SPILLFLOW(1)) + (PUMPSW(1) ? PUMPFLOW(1) : 0.0));
  });
  run.run_to_end();
  EXPECT_GT(NV, 0);  // steps were repeated
  EXPECT_GT(pumped, 1e4);
  EXPECT_GT(culvert, 1e4);
  EXPECT_GT(gate_back, 1e4);
  EXPECT_GT(spilled, 1e4);
  for (int br = 1; br <= 2; ++br) {
    SCOPED_TRACE(br);
    EXPECT_NEAR(VOLSBR(br), VOLTBR(br), 1e-9 * moved);
    EXPECT_NEAR(ESBR(br), ETBR(br), 1e-8 * 20.0 * moved);
  }
  // What the releases took out of branch 1 branch 2 received, each in its form.
  EXPECT_NEAR(VOLWDB(1), -(pumped + culvert + gate_back), 1e-9 * moved);
  EXPECT_NEAR(VOLTRB(1), 0.0, 1e-9 * moved);
  EXPECT_NEAR(VOLTRB(2), pumped + gate_back, 1e-9 * moved);
  EXPECT_NEAR(VOLINB(2), culvert, 1e-9 * moved);
  EXPECT_NEAR(VOLOUTB(2), -spilled, 1e-9 * moved);
  run.finish();
}

}  // namespace
}  // namespace veldra
