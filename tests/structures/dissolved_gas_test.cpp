// Dissolved gas below spillways and gates: the saturation forms (equations 1
// and 2) and the deficit form, with the deficit factor kept at 1 or above.
#include "structures/dissolved_gas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/units.hpp"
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

}  // namespace
}  // namespace veldra
