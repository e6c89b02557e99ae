// Dissolved gas below spillways and gates: the saturation forms (equations 1
// and 2) and the deficit form, with the deficit factor kept at 1 or above;
// and a whole run with dissolved oxygen simulated, whose spillway brings
// supersaturated water into the branch below.
#include "structures/dissolved_gas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/units.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

ModelInput gas_model() {
  ModelInput m = test::model_with(1, 1, 4, 12);
  test::Spillway s;
  s.useg = 5;
  m.spillways = {s};
  test::Gate g;
  g.useg = 5;
  m.gates = {g};
  return m;
}

double saturation(double t) { return std::exp(7.7117 - 1.31403 * std::log(t + 45.93)); }

// Below spillway (kind 0) or gate (kind 1) 1 at temperature t, entering with c.
double below(int kind, double t, double c) {
  int k = kind, s = 1;
  dissolved_gas_below_structure(k, s, t, c);
  return c;
}

class DissolvedGas : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<ModelRun>(
        std::string("dissolved_gas_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name(),
        gas_model());
    ALTFAC = 1.0;
  }
  // Equation e with coefficients a, b, h and flow q for structure 1 of `kind`.
  static void set(int kind, int e, double a, double b, double h, double q) {
    if (kind == 0) {
      SPILLGASEQN(1) = e;
      SPILLGASA(1) = a;
      SPILLGASB(1) = b;
      SPILLGASC(1) = h;
      SPILLFLOW(1) = q;
    } else {
      GATEGASEQN(1) = e;
      GATEGASA(1) = a;
      GATEGASB(1) = b;
      GATEGASC(1) = h;
      GATEFLOW(1) = q;
    }
  }
  std::string warnings() const {
    unit(WRNUNIT).flush();
    return test::read_file(run_->dir() / "vd.wrn");
  }
  std::unique_ptr<ModelRun> run_;
};

TEST_F(DissolvedGas, SaturationIsThePublishedOxygenSaturation) {
  set(0, 1, 0.0, 100.0, 0.0, 0.0);
  EXPECT_NEAR(below(0, 20.0, 0.0), 9.09, 0.01);  // g/m^3 at 20 degC, sea level
  EXPECT_NEAR(below(0, 0.0, 0.0), 14.6, 0.05);
  ALTFAC = 0.9;  // the altitude factor scales every form
  EXPECT_NEAR(below(0, 20.0, 0.0), 0.9 * saturation(20.0), 1e-12);
}

TEST_F(DissolvedGas, SaturationFormsTakeTheirPercentage) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    const double sat = saturation(12.0);
    set(kind, 1, 0.0, 90.0, 0.0, 50.0);  // below 100 %: saturation
    EXPECT_DOUBLE_EQ(below(kind, 12.0, 3.0), sat);
    set(kind, 1, 0.0, 200.0, 0.0, 50.0);  // above 145 %: 145 %
    EXPECT_DOUBLE_EQ(below(kind, 12.0, 3.0), 1.45 * sat);
    // Equation 1 from the flow in thousands of cubic feet per second.
    set(kind, 1, 0.5, 100.0, 0.0, 1000.0);
    EXPECT_NEAR(below(kind, 12.0, 3.0), (0.5 * 35.313 + 100.0) * sat * 0.01, 1e-12);
    set(kind, 1, 0.5, 110.0, 0.0, 0.0);  // no flow: P = b
    EXPECT_NEAR(below(kind, 12.0, 3.0), 1.1 * sat, 1e-12);
    // Equation 2: P = a + b exp(h Qk).
    set(kind, 2, 100.0, 20.0, -0.01, 500.0);
    EXPECT_NEAR(below(kind, 12.0, 3.0), (100.0 + 20.0 * std::exp(-0.01 * 17.6565)) * sat * 0.01,
                1e-12);
  }
}

TEST_F(DissolvedGas, DeficitFormRemovesAShareOfTheDeficit) {
  const double t = 0.0;
  const double sat = saturation(t);
  set(1, 0, 0.0, 5.0, 1.0, 10.0);  // a = 0: F = 1, nothing changes
  EXPECT_DOUBLE_EQ(below(1, t, 4.0), 4.0);
  // F = 1 + 0.38 a b h (1 - 0.11 h) = 2 at h = 1, a b = 1 / 0.3382.
  set(1, 0, 1.0, 1.0 / 0.3382, 1.0, 10.0);
  EXPECT_NEAR(below(1, t, 4.0), sat - (sat - 4.0) / 2.0, 1e-12);
  EXPECT_NEAR(below(1, t, sat + 2.0), sat + 1.0, 1e-12);  // supersaturated water likewise
  EXPECT_EQ(warnings().find("deficit factor"), std::string::npos);
}

// A fall of more than about 9 m (h above 1 / 0.11) would make F below 1 (and
// 0 or negative further on): F is taken as 1, and the warning file says so
// once for the structure.
TEST_F(DissolvedGas, DeficitFactorBelowOneIsTakenAsOne) {
  set(0, 3, 1.0, 1.0, 12.0, 10.0);  // F = 1 + 0.38 x 12 x (1 - 1.32) = -0.459
  EXPECT_DOUBLE_EQ(below(0, 0.0, 4.0), 4.0);
  EXPECT_DOUBLE_EQ(below(0, 15.0, 5.0), 5.0);
  set(1, 3, 2.0, 1.0, 10.0, 10.0);  // F = 1 + 0.76 x 10 x (-0.1) = 0.24
  EXPECT_DOUBLE_EQ(below(1, 0.0, 6.0), 6.0);
  const std::string w = warnings();
  EXPECT_NE(w.find("Dissolved gas below spillway 1: deficit factor -.459 below 1 taken as 1\n"),
            std::string::npos)
      << w;
  EXPECT_NE(w.find("Dissolved gas below gate 1: deficit factor .240 below 1 taken as 1\n"),
            std::string::npos)
      << w;
  EXPECT_EQ(w.find("spillway 1", w.find("spillway 1") + 1), std::string::npos) << w;
  EXPECT_TRUE(WARNED);
}

// A reservoir branch (segments 2 to 6) fed by 3 m^3/s of water at 4 g/m^3 of
// oxygen spills over the spillway at its end into the middle of a second
// branch (segments 9 to 13, which lets the water out through its outlet);
// the spillway's gas equation brings the water to 120 % of saturation. In
// every step the released water carries that oxygen, and after two days the
// water below the spillway is supersaturated while the reservoir is not.
TEST(DissolvedGasRuns, SpilledWaterIsSupersaturatedBelowTheSpillway) {
  ModelInput m = test::model_with(1, 2, 5, 12);
  m.branches[0].downstream = 0;
  m.branches[1].upstream = 0;
  m.branches[1].structures = {test::OutletStructure{}};
  m.end_day = 3.0;
  m.max_steps = {300.0};
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.radiation_input = test::OFF;  // the temperature stays at 10 degrees
  wb.kinetics.sod = 0.0;
  m.constituents_word = test::ON;
  const int o2 = test::layout_of(m).cix.CIXDO;
  m.constituents[o2].active = test::ON;
  m.constituents[o2].initial = 4.0;
  m.constituents[o2].inflow = test::ON;
  test::Spillway s;
  s.useg = test::dseg(m, 1);
  s.dseg = test::useg(m, 2) + 1;
  s.crest = test::initial_surface(m, s.useg) - 0.4;
  s.direction = "    DOWN";
  s.gas = {test::ON, 1, 0.0, 120.0, 0.0};
  m.spillways = {s};
  test::BoundaryInput b = test::quiet_boundaries(m);
  const std::vector<double> days{0.0, 99999.0};
  b(test::BoundaryKind::inflow, 1) = test::constant_series(days, {3.0});
  b(test::BoundaryKind::inflow_concentration, 1) = test::constant_series(days, {4.0});
  b(test::BoundaryKind::outlet_flow, 2) = test::constant_series(days, {3.0});
  ModelRun run("dissolved_gas_run", m, b);
  ASSERT_TRUE(DOACTIVE);
  const int from = s.useg, to = s.dseg;
  long released = 0;
  double worst = 0.0;
  run.after_hydrodynamics([&](const test::StepInfo&) {
    if (SPILLFLOW(1) <= 0.0 || NTRTOT <= NTRIB) return;
    ++released;
    // The release stage sets the altitude factor of the spillway's surface
    // at the start of the pass (the surface has moved since, a little).
    const double e = ELTOP(KTSURF(1), from) - Z(from) * BRCOS(1);
    EXPECT_NEAR(ALTFAC, altitude_pressure_factor(e), 1e-5);
    const double gas = 1.2 * oxygen_saturation(10.0, 0.0, ALTFAC, false);
    worst = std::max(worst, std::fabs(CTR(CIXDO, NTRIB + 1) - gas));
    EXPECT_EQ(ITR(NTRIB + 1), to);
  });
  run.run_to_end();
  EXPECT_GT(released, 100);
  EXPECT_LE(worst, 1e-12);
  const int kt = KTSURF(1);
  const double saturation = oxygen_saturation(10.0, 0.0, ALTFAC, false);
  EXPECT_GT(CDO(kt, to), 1.05 * saturation);
  for (int i = CUS(1); i <= DSEG(1); ++i) EXPECT_LT(CDO(kt, i), saturation);
}

}  // namespace
}  // namespace veldra
