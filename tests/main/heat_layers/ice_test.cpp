// The ice of one branch, called directly on the state of a real start-up:
// ice from supercooled water only from 5 mm up, with the cooling given back;
// the thinnest ice of the detailed model; any ice of the simple model; the
// ice-surface balance in W/m^2 with the short-wave through the ice into the
// water; thin initial ice that the iteration cannot blow up; the exchange
// coefficients computed under ice whatever the open-water method.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "main/heat_layers/heat_stages.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;
using test::OFF;
using test::ON;

// Three segments of 200 m, 20 m wide, layers 2 and 3 of 1 m holding 1.9 m of
// water, ice computed, no sediment exchange.
ModelInput ice_model(bool detailed) {
  ModelInput m = test::model_with(1, 1, 3, 4);
  m.branches[0].segment_length = 200.0;
  auto& wb = m.waterbodies[0];
  wb.water_surface = 101.9;
  wb.initial_temperature = 1.0;
  wb.read_short_wave = ON;
  wb.sediment_heat_coef = 0.0;
  wb.ice = ON;
  wb.ice_detail = detailed ? "  DETAIL" : OFF;
  m.start_day = 100.0;  // outside the ice season
  m.end_day = 101.0;
  return m;
}

void prepare_branch() {
  DLT = 3600.0;
  TSSHEAT.fill(0.0);
  HEATICEB(1) = 0.0;
  LWB = 1;
  KT = KTSURF(1);
  LBR = 1;
  SEGUP = CUS(1);
  SEGDN = DSEG(1);
}

double surface_area(int i) { return BWIDTH(KTSEG(i), i) * SEGLEN(i); }

TEST(Ice, SupercooledWaterFreezesFromFiveMillimetres) {
  ModelRun run("ice_supercooling", ice_model(true));
  prepare_branch();
  ASSERT_FALSE(ICESEASON);
  const int kt = KTSURF(1);
  const double cooling[] = {-0.1, -0.35, -1.2};  // 1.2, 4.3 and 14.8 mm of ice
  for (int n = 0; n < 3; ++n) TOLD(kt, SEGUP + n) = cooling[n];
  ice_cover();
  double heat = 0.0;
  for (int n = 0; n < 3; ++n) {
    const int i = SEGUP + n;
    const double v = cooling[n] * RHOCELL(kt, i) * HKTSEG(i);
    const double ice = -v * 1.3702468001071006e-05;
    SCOPED_TRACE("segment " + std::to_string(i));
    if (ice >= 0.005) {
      EXPECT_NEAR(ICETH(i), ice, 1e-15);
      EXPECT_TRUE(ICEON(i));
      EXPECT_EQ(ICEFREE(i), 0.0);
      // The cooling below 0 comes back to the cell: -T x volume per step.
      const double q = -(v * BWIDTH(KTSEG(i), i) * 4186.0 / (HEATCAPVOL * DLT)) * SEGLEN(i);
      EXPECT_NEAR(TSSHEAT(kt, i), q, 1e-12 * std::abs(q));
      EXPECT_NEAR(TSSHEAT(kt, i) * DLT, -cooling[n] * RHOCELL(kt, i) / 1000.0 * HKTSEG(i) * surface_area(i),
                  1e-9 * std::abs(q * DLT));
      heat += q * DLT;
    } else {
      EXPECT_EQ(ICETH(i), 0.0);
      EXPECT_FALSE(ICEON(i));
      EXPECT_EQ(ICEFREE(i), 1.0);
      EXPECT_EQ(TSSHEAT(kt, i), 0.0);  // the water keeps its cooling
    }
  }
  EXPECT_GT(heat, 0.0);
  EXPECT_NEAR(HEATICEB(1), heat, 1e-12 * heat);
}

// In the ice season, a column warmer than WBR19H under a branch without ice cover: the
// season rule clears the ice that supercooled surface water forms in the step, and the
// water keeps the heat it has in the same step with no ice formation at all (nothing
// given, nothing taken); colder columns keep their ice and its latent heat.
TEST(Ice, SeasonRuleClearsJustFormedIceWithItsLatentHeat) {
  ModelInput m = ice_model(true);
  m.start_day = 10.0;  // in the ice season
  m.end_day = 11.0;
  m.waterbodies[0].ice_temperature_limit = 0.5;  // WBR19H
  m.waterbodies[0].ice_thickness_limit = 5.0;    // WBR19G: no branch is covered
  ModelRun run("ice_season_rule_latent_heat", m);
  prepare_branch();
  ASSERT_TRUE(ICESEASON);
  const int kt = KTSURF(1);
  for (int i = SEGUP; i <= SEGDN; ++i) {
    TOLD(kt, i) = -1.2;  // 15 mm of ice from the surface cell
    for (int k = kt + 1; k <= KBOT(i); ++k) TOLD(k, i) = i == SEGDN ? 0.0 : 3.0;
  }
  ice_cover();
  for (int i = SEGUP; i <= SEGDN - 1; ++i) {
    SCOPED_TRACE("segment " + std::to_string(i));
    EXPECT_FALSE(COLDCOL(i));
    EXPECT_EQ(ICETH(i), 0.0);
    EXPECT_FALSE(ICEON(i));
    EXPECT_EQ(TSSHEAT(kt, i), 0.0);
  }
  // The cold column keeps its ice and the heat of its formation.
  const int d = SEGDN;
  EXPECT_TRUE(COLDCOL(d));
  EXPECT_GT(ICETH(d), 0.005);
  EXPECT_GT(TSSHEAT(kt, d), 0.0);
  EXPECT_NEAR(HEATICEB(1), TSSHEAT(kt, d) * DLT, 1e-12 * HEATICEB(1));
}

TEST(Ice, DetailedIceBelowFiveMillimetresIsOpenWater) {
  ModelRun run("ice_thinnest", ice_model(true));
  prepare_branch();
  const int kt = KTSURF(1);
  TAIR(1) = 15.0;
  TDEW(1) = 10.0;
  SRON(1) = 0.0;
  surface_radiation();
  for (int i = SEGUP; i <= SEGDN; ++i) {
    ICETH(i) = 0.0052;
    ICEON(i) = true;
    ICEFREE(i) = 0.0;
    TOLD(kt, i) = 3.0;  // melts from below, and from above in the warm air
  }
  ice_cover();
  for (int i = SEGUP; i <= SEGDN; ++i) {
    EXPECT_EQ(ICETH(i), 0.0);
    EXPECT_FALSE(ICEON(i));
    EXPECT_EQ(ICEFREE(i), 1.0);
    // The melt from below took heat from the water all the same.
    EXPECT_NEAR(TSSHEAT(kt, i), -3.0 * WBR19D(1) * surface_area(i) * 2.392e-07, 1e-15);
  }
}

TEST(Ice, IceSurfaceBalanceIsInWattsPerSquareMetre) {
  ModelRun run("ice_surface_balance", ice_model(true));
  prepare_branch();
  const int kt = KTSURF(1);
  TAIR(1) = -12.0;
  TDEW(1) = -16.0;
  SRON(1) = 150.0;
  surface_radiation();  // the sky long-wave of the detailed model
  ASSERT_GT(SKYLWRAD(1), 100.0);
  const double h = 0.3;
  for (int i = SEGUP; i <= SEGDN; ++i) {
    ICETH(i) = h;
    ICEON(i) = true;
    TOLD(kt, i) = 0.0;
  }
  ice_cover();
  const double c = WBR19C(1), e = WBR19E(1);
  for (int i = SEGUP; i <= SEGDN; ++i) {
    // RNET and the terms are those of the last trial temperature.
    const double absorbed = RNET(i) - (SKYLWRAD(1) - RBACK(i) - REVAP(i) - RCOND(i));
    EXPECT_NEAR(absorbed, (1.0 - c) * (150.0 / 0.94) * SHADE(i) * e, 1e-9);
    // Only the short-wave through the ice reaches the water at 0 degrees.
    const double through =
        (1.0 - e) * (1.0 - c) * (SEGLEN(i) * 150.0 / (HEATCAPVOL * 0.94)) * SHADE(i) * std::exp(-WBR19F(1) * h) *
        BWIDTH(KTSEG(i), i);
    EXPECT_NEAR(TSSHEAT(kt, i), through, 1e-15);
    // A cold day under a low sun: the ice grows at the top.
    EXPECT_GT(ICETH(i), h);
  }
}

TEST(Ice, ThinInitialIceDoesNotRunAway) {
  // Ice of half a millimetre: the conduction through it is far stiffer than
  // the fixed iteration step allows for.
  ModelRun run("ice_thin_initial", ice_model(true));
  prepare_branch();
  const int kt = KTSURF(1);
  TAIR(1) = -25.0;
  TDEW(1) = -30.0;
  SRON(1) = 0.0;
  surface_radiation();
  for (int i = SEGUP; i <= SEGDN; ++i) {
    ICETH(i) = 0.0005;
    ICEON(i) = true;
    TOLD(kt, i) = 0.0;
  }
  ice_cover();
  for (int i = SEGUP; i <= SEGDN; ++i) {
    ASSERT_TRUE(std::isfinite(RNET(i)));
    ASSERT_TRUE(std::isfinite(ICETH(i)));
    // The balance was found: the conduction carries the surface loss.
    EXPECT_LT(std::abs(RNET(i)), 1000.0);
    EXPECT_TRUE(ICETH(i) == 0.0 || ICETH(i) >= 0.005) << ICETH(i);
  }
}

TEST(Ice, SimpleModelCountsAnyIce) {
  ModelRun run("ice_simple_any", ice_model(false));
  prepare_branch();
  const int kt = KTSURF(1);
  for (int i = SEGUP; i <= SEGDN; ++i) {
    ICETH(i) = 0.0;
    ICEON(i) = false;
    TOLD(kt, i) = 0.0;
    ET(i) = -0.01;
    CSHE(i) = 5e-06;
  }
  ice_cover();
  for (int i = SEGUP; i <= SEGDN; ++i) {
    const double expected = DLT * 3.273403726963929e-09 * (0.01 / (5.65e-08 / (5e-06 * 0.2367)));
    EXPECT_NEAR(ICETH(i), expected, 1e-15);
    EXPECT_LT(ICETH(i), 0.005);
    EXPECT_TRUE(ICEON(i));
    EXPECT_EQ(ICEFREE(i), 0.0);
  }
}

TEST(Ice, ExchangeCoefficientsFollowTheWeatherUnderIce) {
  // Term by term, ice computed: ET and CSHE of a segment under ice are those
  // of the weather of the step; without ice computation they are not made.
  for (const bool ice : {true, false}) {
    ModelInput m = ice_model(false);
    m.waterbodies[0].heat_exchange = "    TERM";
    if (!ice) m.waterbodies[0].ice = OFF;
    ModelRun run(std::string("ice_coefficients_") + (ice ? "on" : "off"), m);
    prepare_branch();
    TAIR(1) = -8.0;
    TDEW(1) = -11.0;
    SRON(1) = 100.0;
    for (int i = SEGUP; i <= SEGDN; ++i) {
      ET(i) = -999.0;
      CSHE(i) = -999.0;
    }
    ICEON(SEGUP + 1) = true;
    ICETH(SEGUP + 1) = 0.2;
    surface_radiation();
    surface_heat_budget();
    for (int i = SEGUP; i <= SEGDN; ++i) {
      if (ice) {
        const double et = ET(i), cshe = CSHE(i);
        LSG = i;
        equilibrium_heat_coefficients();
        EXPECT_EQ(et, ET(i));
        EXPECT_EQ(cshe, CSHE(i));
        EXPECT_LT(ET(i), 0.0);
      } else {
        EXPECT_EQ(ET(i), -999.0);
        EXPECT_EQ(CSHE(i), -999.0);
      }
    }
  }
}

}  // namespace
}  // namespace veldra
