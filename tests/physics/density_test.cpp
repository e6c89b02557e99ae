/*
 * Checks water_density against published values and against a separate sum of terms. The helpers
 * give the pure-water density and the increments for dissolved matter and salinity, which the last
 * test adds up according to its switches. Those switches are shared model state and must be set
 * before the call; the fixture leaves LWB at 1, so waterbody 1 applies unless a test changes it.
 */
#include "physics/density.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.hpp"

namespace veldra::test {
namespace {

using DensityTest = PhysicsState;

// The density written term by term from its definition (powers, not nested
// products).
double pure_water(double t) {
  return 999.842594 + 6.793952e-2 * t - 9.09529e-3 * t * t + 1.001685e-4 * std::pow(t, 3) -
         1.120083e-6 * std::pow(t, 4) + 6.536332e-9 * std::pow(t, 5);
}
double dissolved_term(double t, double x) {
  return (8.221e-4 - 3.87e-6 * t + 4.99e-8 * t * t) * x;
}
double salinity_term(double t, double s) {
  const double a = 0.824493 - 4.0899e-3 * t + 7.6438e-5 * t * t - 8.2467e-7 * std::pow(t, 3) +
                   5.3875e-9 * std::pow(t, 4);
  const double b = -5.72466e-3 + 1.0227e-4 * t - 1.6546e-6 * t * t;
  return a * s + b * std::pow(s, 1.5) + 4.8314e-4 * s * s;
}

TEST_F(DensityTest, PureWaterMatchesPublishedTablesAndTheFormula) {
  struct Case {
    double t, table;
  };
  const Case cases[] = {{0.0, 999.842594}, {4.0, 999.974958}, {20.0, 998.206319},
                        {30.0, 995.651134}};
  FRESHWB(1) = false;
  SALTWB(1) = false;
  for (const Case& c : cases) {
    const double rho = water_density(c.t, 0.0, 0.0);
    EXPECT_NEAR(rho, c.table, 0.001) << "T = " << c.t;
    // Far tighter than the table check, so a coefficient slip too small for the 0.001 tolerance
    // still shows.
    EXPECT_NEAR(rho, pure_water(c.t), 1e-9) << "T = " << c.t;
  }
  // Density maximum near 4 degC.
  EXPECT_GT(water_density(4.0, 0.0, 0.0), water_density(3.0, 0.0, 0.0));
  EXPECT_GT(water_density(4.0, 0.0, 0.0), water_density(5.0, 0.0, 0.0));
}

TEST_F(DensityTest, SeawaterMatchesPublishedTables) {
  FRESHWB(1) = false;
  SALTWB(1) = true;
  SSACTIVE = false;
  EXPECT_NEAR(water_density(5.0, 35.0, 0.0), 1027.675465, 0.001);
  EXPECT_NEAR(water_density(25.0, 35.0, 0.0), 1023.343058, 0.001);
  // If the 100 were counted, it would add 6.2e-4 * 100 = 0.062, well outside the tolerance.
  EXPECT_NEAR(water_density(25.0, 35.0, 100.0), 1023.343058, 0.001);  // solids off
  EXPECT_NEAR(water_density(25.0, 0.0, 0.0), pure_water(25.0), 1e-9);
}

TEST_F(DensityTest, EachSwitchAddsItsTermWithNegativeConcentrationsAsZero) {
  struct Case {
    bool fresh, salt, solids;
    double t, x, ss;
  };
  const Case cases[] = {
      {true, false, false, 12.3, 500.0, 40.0},   {false, true, false, 12.3, 20.0, 40.0},
      {true, true, true, 12.3, 20.0, 40.0},      {false, false, true, 7.0, 300.0, 250.0},
      {false, false, false, 7.0, 300.0, 250.0},  {true, true, true, 18.0, -5.0, -30.0},
      {true, false, true, 0.0, 0.0, 0.0},
  };
  LWB = 2;  // the switches of the current waterbody are the ones read
  // Waterbody 1 keeps both switches on, so reading its flags by mistake would add terms to the
  // rows that have them off.
  FRESHWB(1) = true;
  SALTWB(1) = true;
  for (const Case& c : cases) {
    FRESHWB(2) = c.fresh;
    SALTWB(2) = c.salt;
    SSACTIVE = c.solids;
    // Without this clamp, std::pow(-5.0, 1.5) in salinity_term would be NaN; the row with -5 and
    // -30 therefore expects plain pure_water(18).
    const double x = c.x > 0.0 ? c.x : 0.0;
    const double ss = c.ss > 0.0 ? c.ss : 0.0;
    double expected = pure_water(c.t);
    if (c.solids) expected += 6.2e-4 * ss;
    // Not exclusive with salt: when both are on, the same x enters both terms.
    if (c.fresh) expected += dissolved_term(c.t, x);
    if (c.salt) expected += salinity_term(c.t, x);
    EXPECT_NEAR(water_density(c.t, c.x, c.ss), expected, 1e-9)
        << "fresh " << c.fresh << " salt " << c.salt << " solids " << c.solids << " x " << c.x
        << " ss " << c.ss;
  }
}

}  // namespace
}  // namespace veldra::test
