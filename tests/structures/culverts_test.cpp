// Culvert discharge and the pipe solver, with the levels at both ends set by
// hand on a model after a real start-up: the steady flow of the discrete
// scheme, critical control at a free outfall, no flow without a head, the
// state kept with a step and restored for a repeated one, and the guards
// that keep a broken state from looping or leaking numbers that are none.
#include "structures/culverts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/units.hpp"
#include "state/model_state.hpp"
#include "structures/culvert_numerics.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Steady velocity of the discrete scheme in a horizontal pipe running full
// under a level difference dy: V^2 = g dy / (1 + (4L/3) g n^2 / R^(4/3) + (2/3) K),
// R = D / 4.
double steady_full_velocity(double d, double len, double n, double k, double dy) {
  const double r43 = std::pow(d / 4.0, 4.0 / 3.0);
  return std::sqrt(GRAV * dy / (1.0 + 4.0 * len / 3.0 * GRAV * n * n / r43 + 2.0 / 3.0 * k));
}

// Two separate branches of one waterbody (segments 2..5 and 8..11), 12
// layers of 1 m over a bottom at 100 m; culvert 1 joins segment 5 to segment
// 8 (or drains segment 5 when `outfall`).
ModelInput culvert_model(bool outfall) {
  ModelInput m = test::model_with(1, 2, 4, 12);
  m.branches[0].downstream = 0;
  m.branches[1].upstream = 0;
  test::Pipe p;
  p.useg = 5;
  p.dseg = outfall ? 0 : 8;
  p.eup = 100.0;
  p.edn = 100.0;
  p.diameter = 1.0;
  p.length = 50.0;
  p.friction = 0.013;
  p.loss = 1.0;
  m.pipes = {p};
  return m;
}

class Culverts : public ::testing::Test {
 protected:
  void start(bool outfall = false) {
    run_ = std::make_unique<ModelRun>(
        std::string("culverts_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
        culvert_model(outfall));
    DLT = 60.0;
  }
  // The surface of segment i at elevation e.
  static void set_level(int i, double e) { Z(i) = (ELTOP(KTSURF(1), i) - e) / BRCOS(1); }
  // Steps of the culvert computation alone, as later steps of a run.
  static void solve(int steps) {
    for (int s = 0; s < steps; ++s) {
      int nit = 1 + s;
      double jday = JDAY;
      culvert_discharge(nit, jday);
    }
  }
  std::string warnings() const {
    close_unit(CULVWRNUNIT);
    return test::read_file(run_->dir() / "culvert.wrn");
  }
  std::unique_ptr<ModelRun> run_;
};

TEST_F(Culverts, FullPipeReachesTheSteadyFlowOfTheScheme) {
  struct Case {
    double n, k, len, dy;
  };
  for (const Case c : {Case{0.013, 1.0, 50.0, 0.5}, Case{0.02, 0.5, 80.0, 1.2},
                       Case{0.0, 0.0, 30.0, 0.3}}) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " K " << c.k << " L " << c.len);
    start();
    PIPEFRIC(1) = c.n;
    PIPELOSS(1) = c.k;
    PIPELEN(1) = c.len;
    set_level(5, 105.0);
    set_level(8, 105.0 - c.dy);
    solve(400);
    // The narrow slot of a full pipe stores a little water, so the velocity
    // is not quite the same at every node.
    const double q = steady_full_velocity(1.0, c.len, c.n, c.k, c.dy) * PI / 4.0;
    EXPECT_NEAR(PIPEFLOW(1), q, 5e-4 * q);
    run_.reset();
  }
  // The case of the description: 1.1303 m^3/s.
  EXPECT_NEAR(steady_full_velocity(1.0, 50.0, 0.013, 1.0, 0.5) * PI / 4.0, 1.1303, 5e-5);
}

TEST_F(Culverts, BackwardHeadGivesTheSameFlowTheOtherWay) {
  start();
  set_level(5, 104.5);
  set_level(8, 105.0);
  solve(400);
  const double q = steady_full_velocity(1.0, 50.0, 0.013, 1.0, 0.5) * PI / 4.0;
  EXPECT_NEAR(PIPEFLOW(1), -q, 5e-4 * q);
}

TEST_F(Culverts, EqualLevelsCarryNoFlow) {
  for (double level : {105.0, 100.6}) {  // full, and partly full
    SCOPED_TRACE(level);
    start();
    set_level(5, level);
    set_level(8, level);
    solve(50);
    EXPECT_NEAR(PIPEFLOW(1), 0.0, 1e-9);
    run_.reset();
  }
}

TEST_F(Culverts, NoFlowWithoutWaterAboveTheInvertOrWithoutDepth) {
  struct Case {
    double up, down;
  };
  for (const Case c : {Case{100.0005, 99.0}, Case{100.01, 100.0}, Case{99.0, 100.015}}) {
    SCOPED_TRACE(testing::Message() << c.up << " " << c.down);
    start();
    set_level(5, c.up);
    set_level(8, c.down);
    PIPEFLOWOLD(1) = 0.5;
    solve(1);
    EXPECT_EQ(PIPEFLOW(1), 0.0);
    EXPECT_EQ(PIPEFLOWOLD(1), 0.0);
    EXPECT_TRUE(PIPENOFLOW(1));
    run_.reset();
  }
}

// A culvert without a downstream segment runs freely out of the model: its
// outlet is held at the critical depth of its flow. In a frictionless,
// lossless, horizontal pipe the energy of critical flow, yc + A / (2 T), is
// then what the upstream depth provides, less what the scheme's entrance
// from rest takes (under 15 %); the depth falls along the pipe towards the
// critical depth; the flow never turns back.
TEST_F(Culverts, FreeOutfallFlowsAtCriticalDepth) {
  start(true);
  PIPEFRIC(1) = 0.0;
  PIPELOSS(1) = 0.0;
  set_level(5, 100.6);
  solve(600);
  const double q = PIPEFLOW(1);
  ASSERT_GT(q, 0.1);
  CVDIAM = 1.0;
  RootResult r;
  const double yc = critical_depth(q, r);
  ASSERT_EQ(r, RootResult::converged);
  EXPECT_NEAR(critical_flow_residual(yc, q), 0.0, 0.02);
  const double energy = yc + circular_flow_area(yc, 1.0) / (2.0 * circular_top_width(yc, 1.0));
  EXPECT_LT(energy, 0.6);
  EXPECT_GT(energy, 0.85 * 0.6);
  EXPECT_GT(PIPENODE8(2, 1), PIPENODE8(4, 1));
  EXPECT_GT(PIPENODE8(4, 1), PIPENODE8(6, 1));
  EXPECT_GT(PIPENODE8(6, 1), yc);
  // A lower upstream level still drains, less; none draws water back.
  set_level(5, 100.3);
  solve(600);
  EXPECT_GT(PIPEFLOW(1), 0.0);
  EXPECT_LT(PIPEFLOW(1), q);
}

// A partly full culvert whose lower end stands above the critical depth of
// its flow runs between the two levels; one whose lower end is below it runs
// at critical depth there and carries more than with its level held.
TEST_F(Culverts, LowTailwaterPutsTheOutletUnderCriticalControl) {
  start();
  set_level(5, 100.7);
  set_level(8, 100.0);  // the tailwater is at the invert
  solve(600);
  const double q_critical = PIPEFLOW(1);
  EXPECT_GT(q_critical, 0.1);
  run_.reset();
  start(true);
  set_level(5, 100.7);
  solve(600);
  // The same control, whether the tailwater is dry or absent.
  EXPECT_NEAR(PIPEFLOW(1), q_critical, 1e-6 * q_critical);
}

// In the first step of a run every culvert, each with its own sub-steps,
// integrates in ten sub-steps of DLT / 10 from rest.
TEST_F(Culverts, FirstStepStartsFromRestOnTheStraightProfile) {
  ModelInput m = culvert_model(false);
  m.pipes.push_back(m.pipes[0]);
  m.pipes[0].length = 17.0;  // a short culvert first, with fast flow
  run_ = std::make_unique<ModelRun>("culverts_first_step_two", m);
  DLT = 60.0;
  set_level(5, 105.0);
  set_level(8, 104.5);
  EXPECT_TRUE(PIPEFLAG2(1));
  int nit = 0;
  double jday = JDAY;
  culvert_discharge(nit, jday);
  for (int j = 1; j <= 2; ++j) {
    SCOPED_TRACE(j);
    EXPECT_FALSE(PIPEFLAG2(j));
    EXPECT_FALSE(PIPENOFLOW(j));
    EXPECT_GT(PIPEFLOW(j), 0.0);
    EXPECT_NEAR(PIPEAUX2(j), 6.0, 1e-9);  // the last of the ten
    EXPECT_DOUBLE_EQ(PIPEFLOWOLD(j), PIPEFLOW(j));
  }
  EXPECT_GT(PIPEFLOW(1), PIPEFLOW(2));
}

// However the sub-steps come out, one step takes at most 10000 of them; the
// last then covers the rest of the step, with one warning.
TEST_F(Culverts, SubstepsAreCapped) {
  start();
  set_level(5, 105.0);
  set_level(8, 104.5);
  solve(20);
  DLT = 1.0e6;  // some 100000 Courant sub-steps
  solve(1);
  EXPECT_TRUE(std::isfinite(PIPEFLOW(1)));
  EXPECT_NE(warnings().find("sub-steps of culvert   1 on Julian Day      1.000 reached their "
                            "limit of 10000 in one step"),
            std::string::npos);
}

// The state of the culvert at the start of a step comes back whole when the
// step is repeated, so the repetition computes the same flow.
TEST_F(Culverts, RepeatedStepRestartsFromTheSavedState) {
  start();
  set_level(5, 105.0);
  set_level(8, 104.5);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    save_culvert_state();
    int nit = pass;  // 0: the first step of the run, from rest
    double jday = JDAY;
    culvert_discharge(nit, jday);
    const double q = PIPEFLOW(1);
    const double vel = PIPEVEL(1);
    const double node = PIPENODE8(4, 1);
    restore_culvert_state();
    if (pass == 0) {
      EXPECT_TRUE(PIPEFLAG2(1));
      EXPECT_TRUE(PIPENOFLOW(1));
      EXPECT_EQ(PIPEAUX2(1), 0.0);
    }
    culvert_discharge(nit, jday);
    EXPECT_EQ(PIPEFLOW(1), q);
    EXPECT_EQ(PIPEVEL(1), vel);
    EXPECT_EQ(PIPENODE8(4, 1), node);
  }
}

// A culvert that has run but has no previous sub-step (a state put back from
// before its first solve) starts again as a first solve instead of dividing
// by the missing sub-step.
TEST_F(Culverts, MissingPreviousSubstepIsAFirstSolve) {
  start();
  set_level(5, 105.0);
  set_level(8, 104.5);
  PIPEFLAG2(1) = false;
  PIPENOFLOW(1) = false;
  PIPEAUX2(1) = 0.0;
  solve(1);
  EXPECT_TRUE(std::isfinite(PIPEFLOW(1)));
  EXPECT_GT(PIPEFLOW(1), 0.0);
}

// Guards: a velocity that is no number, a zero length or a node state that is
// no number end the step (the culvert then carries nothing and restarts) and
// write one warning; nothing loops.
TEST_F(Culverts, BrokenStatesEndTheStepWithAWarning) {
  start();
  set_level(5, 105.0);
  set_level(8, 104.5);
  solve(3);
  PIPEVEL(1) = kNaN;  // the Courant sub-step is no number: one sub-step over the step
  solve(1);
  EXPECT_TRUE(std::isfinite(PIPEFLOW(1)));
  PIPEVEL(1) = 0.0;   // an infinite sub-step likewise
  solve(1);
  EXPECT_TRUE(std::isfinite(PIPEFLOW(1)));

  PIPENODE7(3, 1) = kNaN;
  solve(1);
  EXPECT_EQ(PIPEFLOW(1), 0.0);
  EXPECT_TRUE(PIPEFLAG2(1));
  EXPECT_EQ(PIPEFLOWOLD(1), 0.0);
  solve(1);  // and runs again from rest
  EXPECT_GT(PIPEFLOW(1), 0.0);

  PIPELEN(1) = 0.0;  // refused at start-up; here it only must not hang
  solve(1);
  EXPECT_TRUE(std::isfinite(PIPEFLOW(1)));
  const std::string w = warnings();
  EXPECT_NE(w.find("flow of culvert   1 on Julian Day      1.000 is not finite"), std::string::npos)
      << w;
}

// The warning file is opened at the first warning of the run and kept: later
// warnings add lines; a kind is written once per culvert and day.
TEST_F(Culverts, WarningFileCollectsTheWarningsOfTheRun) {
  start();
  EXPECT_FALSE(unit_open(CULVWRNUNIT));
  write_culvert_warning("water levels for culvert ", 1, 1.5,
                        " are <= 0 - predictions have been smoothed");
  warn_culvert_once(kCulvertSubstepCap, 1, 1.6, "sub-steps of culvert ", " reached");
  warn_culvert_once(kCulvertSubstepCap, 1, 1.7, "sub-steps of culvert ", " reached");
  warn_culvert_once(kCulvertSubstepCap, 1, 2.1, "sub-steps of culvert ", " reached");
  PIPEFLAG2(1) = true;  // a first solve of a culvert does not open the file again
  set_level(5, 105.0);
  set_level(8, 104.5);
  solve(1);
  EXPECT_EQ(warnings(),
            "water levels for culvert   1 on Julian Day      1.500 are <= 0 - predictions have "
            "been smoothed\n"
            "sub-steps of culvert   1 on Julian Day      1.600 reached\n"
            "sub-steps of culvert   1 on Julian Day      2.100 reached\n");
}

}  // namespace
}  // namespace veldra
