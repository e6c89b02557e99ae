// The surface heat budget of one branch, called directly on the state of a
// real start-up: the short-wave that leaves the surface cell is absorbed by
// the column below it (all of it when the bottom returns everything, less
// what the bottom keeps otherwise), layer by layer as the extinction gives
// it; segments under ice keep only the sediment exchange; the sediment
// exchange of a uniform column works through the whole surface width; the
// sky long-wave changes form at 5 degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "main/heat_layers/heat_stages.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;
using test::ON;

// A branch of 3 segments of 400 m and 6 layers of 1 m (layers 2 to 5 hold
// water), rectangular or with sloping sides, uniform at 8 degrees, the
// short-wave read from the meteorology file.
ModelInput column_model(double side_slope) {
  ModelInput m = test::model_with(1, 1, 3, 7);
  m.branches[0].segment_length = 400.0;
  auto& wb = m.waterbodies[0];
  wb.cross_section.bottom_width = 12.0;
  wb.cross_section.side_slope = side_slope;
  wb.initial_temperature = 8.0;
  wb.read_short_wave = ON;
  return m;
}

// Sets the branch up for one call of the budget: zero sources and branch
// terms, short-wave sw (W/m^2) with the surface fraction, bottom return and
// extinction given, no sediment exchange unless asked.
void prepare(double sw, double surface_fraction, double bottom_return, double extinction,
             double sediment_coef = 0.0) {
  TSSHEAT.fill(0.0);
  HEATSEB(1) = 0.0;
  HEATSWB(1) = 0.0;
  SRON(1) = sw;
  SWSURFFR(1) = surface_fraction;
  WBR21F(1) = bottom_return;
  EXTWATER(1) = extinction;
  WBR21C(1) = sediment_coef;
  LWB = 1;
  KT = KTSURF(1);
  LBR = 1;
  SEGUP = CUS(1);
  SEGDN = DSEG(1);
}

// The surface exchange of the equilibrium method at segment i (the part of
// TSSHEAT(KT, i) that is not short-wave penetration).
double surface_exchange(int i) {
  const int kt = KTSURF(1);
  return (ET(i) - TOLD(kt, i)) * CSHE(i) * BWIDTH(KTSEG(i), i) * SEGLEN(i);
}

// The short-wave leaving the surface cell of segment i, degC m^3/s.
double leaving_surface(int i) {
  const int kt = KTSURF(1);
  return std::exp(-EXTWATER(1) * DEPTHBOT(kt, i)) * (1.0 - SWSURFFR(1)) * SRON(1) * SHADE(i) / HEATCAPVOL *
         BWIDTH(KTSEG(i), i) * SEGLEN(i);
}

double column_sum(int i) {
  double s = 0.0;
  for (int k = 1; k <= NLAY; ++k) s += TSSHEAT(k, i);
  return s;
}

double branch_sum() {
  double s = 0.0;
  for (int i = CUS(1); i <= DSEG(1); ++i) s += column_sum(i);
  return s;
}

TEST(SurfaceHeatBudget, PenetratingShortWaveIsAbsorbedByTheColumn) {
  // With the whole bottom share returned, the column absorbs all the
  // short-wave that left the surface cell, whatever the widths.
  for (const double slope : {0.0, 1.5}) {
    SCOPED_TRACE("side slope " + std::to_string(slope));
    ModelRun run("surface_heat_penetration_" + std::to_string(static_cast<int>(slope * 10)), column_model(slope));
    prepare(450.0, 0.35, 1.0, 0.4);
    surface_heat_budget();
    for (int i = CUS(1); i <= DSEG(1); ++i) {
      const double s = leaving_surface(i);
      ASSERT_GT(s, 0.0);
      EXPECT_NEAR(column_sum(i) - surface_exchange(i), 0.0, 1e-12 * s);
      // The layers below the surface cell gain what the surface cell lost.
      double below = 0.0;
      for (int k = KTSURF(1) + 1; k <= KBOT(i); ++k) {
        EXPECT_GT(TSSHEAT(k, i), 0.0);
        below += TSSHEAT(k, i);
      }
      if (slope == 0.0) EXPECT_NEAR(below, s, 1e-12 * s);
      else EXPECT_LT(below, s);  // the sloping bottom under the surface cell keeps its share there
    }
    EXPECT_NEAR(HEATSEB(1), DLT * branch_sum(), 1e-12 * std::abs(HEATSEB(1)));
    EXPECT_DOUBLE_EQ(HEATSWB(1), 0.0);
  }
}

TEST(SurfaceHeatBudget, RectangularColumnAbsorbsLayerByLayer) {
  // Nothing returned by the bottom: in a rectangle each layer below the
  // surface cell absorbs S (exp(-e d_above) - exp(-e d_below)) with the depths
  // counted from the bottom of the surface cell, and the bottom keeps the rest.
  ModelRun run("surface_heat_penetration_layers", column_model(0.0));
  prepare(600.0, 0.45, 0.0, 0.7);
  surface_heat_budget();
  const int kt = KTSURF(1);
  double kept = 0.0;
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    const double s = leaving_surface(i);
    EXPECT_NEAR(TSSHEAT(kt, i), surface_exchange(i) - s, 1e-12 * s);
    for (int k = kt + 1; k <= KBOT(i); ++k) {
      const double above = DEPTHBOT(k - 1, i) - DEPTHBOT(kt, i);
      const double below = DEPTHBOT(k, i) - DEPTHBOT(kt, i);
      const double expected = s * (std::exp(-0.7 * above) - std::exp(-0.7 * below));
      EXPECT_NEAR(TSSHEAT(k, i), expected, 1e-12 * s) << "layer " << k << " segment " << i;
    }
    const double bottom = s * std::exp(-0.7 * (DEPTHBOT(KBOT(i), i) - DEPTHBOT(kt, i)));
    EXPECT_NEAR(column_sum(i) - surface_exchange(i), -bottom, 1e-12 * s);
    kept += bottom;
  }
  EXPECT_GT(kept, 0.0);
  EXPECT_NEAR(HEATSEB(1), DLT * branch_sum(), 1e-12 * std::abs(HEATSEB(1)));
}

TEST(SurfaceHeatBudget, IceLeavesOnlyTheSedimentExchange) {
  ModelRun run("surface_heat_under_ice", column_model(1.5));
  prepare(450.0, 0.35, 1.0, 0.4, 0.7);
  WBR21D(1) = 4.0;
  ICEON(3) = true;
  surface_heat_budget();
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    // The exposed bottom widths of a column add up to its surface width.
    const double sediment = (4.0 - 8.0) * 0.7 / HEATCAPVOL * BWIDTH(KTSEG(i), i) * SEGLEN(i);
    if (ICEON(i)) {
      EXPECT_NEAR(column_sum(i), sediment, 1e-12 * std::abs(sediment)) << "segment " << i;
      // Every cell with an exposed bottom cools towards the sediment.
      for (int k = KTSURF(1); k <= KBOT(i); ++k) EXPECT_LT(TSSHEAT(k, i), 0.0);
    } else {
      EXPECT_NEAR(column_sum(i), surface_exchange(i) + sediment, 1e-12 * leaving_surface(i)) << "segment " << i;
    }
  }
  EXPECT_NEAR(HEATSWB(1), DLT * 3.0 * (4.0 - 8.0) * 0.7 / HEATCAPVOL * BWIDTH(KTSEG(2), 2) * SEGLEN(2),
              1e-12 * std::abs(HEATSWB(1)));
}

TEST(SurfaceHeatBudget, ComputedShadeEntersTheBudget) {
  // Segment 3 has its shade computed behind a horizon of 80 degrees all
  // round: at noon the sun stands lower, so only a tenth of the clear-sky
  // short-wave reaches the water there; segment 2 is unshaded.
  ModelInput m = column_model(0.0);
  m.waterbodies[0].read_short_wave = test::OFF;
  m.start_day = 100.5;
  m.end_day = 101.0;
  test::BoundaryInput b = test::quiet_boundaries(m);
  b.shade.assign(5, test::ShadeRow{});
  b.shade[2].shade = -1.0;
  b.shade[2].topo.fill(1.4);
  ModelRun run("surface_heat_shade", m, b);
  ASSERT_TRUE(SHADEDYN(3));
  prepare(0.0, 0.35, 1.0, 0.4);
  JDAY = 100.5;
  surface_radiation();
  ASSERT_GT(SRON(1), 100.0);
  ASSERT_LT(SUNALT(1), 80.0);
  surface_heat_budget();
  EXPECT_DOUBLE_EQ(SHADE(3), 0.1);
  EXPECT_DOUBLE_EQ(SHADE(2), 1.0);
  const int kb = KBOT(2);
  ASSERT_GT(TSSHEAT(kb, 2), 0.0);
  EXPECT_NEAR(TSSHEAT(kb, 3), 0.1 * TSSHEAT(kb, 2), 1e-12 * TSSHEAT(kb, 2));
}

TEST(SurfaceHeatBudget, HeatOffLeavesTheBranchAlone) {
  ModelRun run("surface_heat_off", column_model(0.0));
  prepare(450.0, 0.35, 1.0, 0.4, 0.7);
  HEATOFF(1) = true;
  surface_radiation();
  surface_heat_budget();
  ice_cover();
  EXPECT_DOUBLE_EQ(SRON(1), 450.0);
  EXPECT_DOUBLE_EQ(branch_sum(), 0.0);
  EXPECT_DOUBLE_EQ(HEATSEB(1), 0.0);
  EXPECT_DOUBLE_EQ(HEATSWB(1), 0.0);
}

TEST(SurfaceHeatBudget, SkyLongWaveChangesFormAtFiveDegrees) {
  ModelRun run("surface_heat_sky_longwave", column_model(0.0));
  HEATTERM(1) = true;
  LWB = 1;
  struct Case {
    double air, cloud;
    bool swinbank;
  };
  for (const Case c : {Case{-10.0, 0.0, false}, Case{4.999, 5.0, false}, Case{5.0, 5.0, true}, Case{25.0, 10.0, true}}) {
    TAIR(1) = c.air;
    CLOUD(1) = c.cloud;
    surface_radiation();
    const double tk = c.air + 273.15;
    const double cloud = 1.0 + 0.0017 * c.cloud * c.cloud;
    const double expected = c.swinbank ? cloud * std::pow(tk, 6) * 5.1507e-13
                                       : cloud * (1.0 - 0.261 * std::exp(-0.000777 * c.air * c.air)) *
                                             std::pow(tk, 4) * 5.4514e-08;
    EXPECT_NEAR(SKYLWRAD(1), expected, 1e-12 * expected) << "air " << c.air;
  }
  // Ice of the detailed model needs it too; the equilibrium method alone
  // does not.
  HEATTERM(1) = false;
  SKYLWRAD(1) = -1.0;
  surface_radiation();
  EXPECT_DOUBLE_EQ(SKYLWRAD(1), -1.0);
  ICECALCWB(1) = true;
  ICEDETAIL(1) = true;
  surface_radiation();
  EXPECT_GT(SKYLWRAD(1), 200.0);
}

}  // namespace
}  // namespace veldra
