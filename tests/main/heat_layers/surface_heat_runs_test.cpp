// Whole runs of a shallow closed basin under constant weather: by the
// equilibrium method its temperature relaxes to the equilibrium temperature
// of that weather at the rate of the exchange coefficient; term by term, the
// heat its surface takes in every step is the sum of the short-wave, the sky
// long-wave, the back radiation, the evaporation and the conduction at the
// surface temperature of the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "main/whole_runs_fixture.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;
using test::ON;
using test::StepInfo;
using test::Content;

struct Weather {
  double air, dew, wind, cloud, short_wave;
};

// A closed basin of 3 segments of 200 m, 20 m wide, `layers` layers of
// `height` m holding water, at t0 degrees, short-wave read from the
// meteorology file and absorbed at the surface, no sediment exchange.
using Basin = test::ModelCase;

Basin basin(int layers, double height, double t0, const Weather& w, double days, const char* method) {
  Basin c;
  ModelInput& m = c.m;
  m = test::model_with(1, 1, 3, layers + 2);
  m.branches[0].segment_length = 200.0;
  auto& wb = m.waterbodies[0];
  wb.layer_height = height;
  // Layer NLAY - 1 lies on the bottom elevation 100 m; the surface 0.2 layers
  // below the top of layer 2.
  wb.water_surface = 100.0 + height * (layers - 0.2);
  m.branches[0].min_layers = 1;
  wb.initial_temperature = t0;
  wb.read_short_wave = ON;
  wb.heat_exchange = method;
  wb.sediment_heat_coef = 0.0;
  wb.kinetics.SWSURFFR = 1.0;
  m.start_day = 100.0;
  m.end_day = 100.0 + days;
  m.max_steps = {3600.0};
  c.b = test::quiet_boundaries(m);
  c.b(BoundaryKind::meteorology, 1) =
      test::constant_series({0.0, 99999.0}, {w.air, w.dew, w.wind, 0.0, w.cloud, w.short_wave});
  return c;
}

// Volume and heat content (degC m^3) of the active cells of the basin.
Content content() { return test::branch_content(1, KTSURF(1)); }

// The surface area of the active segments, m^2.
double surface_area() {
  double a = 0.0;
  for (int i = CUS(1); i <= DSEG(1); ++i) a += BWIDTH(KTSEG(i), i) * SEGLEN(i);
  return a;
}

// The equilibrium temperature and exchange coefficient of the weather now in
// force, at segment 2.
void equilibrium_now(double& et, double& cshe) {
  LWB = 1;
  LSG = 2;
  equilibrium_heat_coefficients();
  et = ET(2);
  cshe = CSHE(2);
}

struct RelaxCase {
  const char* name;
  int layers;
  double height;
  double t0;
  Weather weather;
};

TEST(SurfaceHeatRuns, ShallowBasinRelaxesToTheEquilibriumTemperature) {
  const RelaxCase cases[] = {
      // cooling: the column overturns and stays mixed
      {"cooling", 2, 0.5, 20.0, {6.0, 2.0, 0.0, 3.0, 120.0}},
      // warming of a column of one layer
      {"warming", 1, 0.8, 3.0, {18.0, 12.0, 0.0, 0.0, 250.0}},
  };
  for (const RelaxCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Basin s = basin(c.layers, c.height, c.t0, c.weather, 20.0, "     EQT");
    ModelRun run(std::string("surface_heat_relax_") + c.name, s.m, s.b);
    double et = 0.0, cshe = 0.0;
    equilibrium_now(et, cshe);
    ASSERT_GT(std::abs(c.t0 - et), 5.0);
    const Content start = content();
    const double rate = cshe * surface_area() / start.volume;  // 1/s
    // The mean temperature of an exactly mixed column, stepped as the model
    // steps its sources (explicit in the surface temperature).
    double predicted = start.mean();
    double worst_mixed = 0.0;
    bool monotone = true;
    double previous = start.mean();
    run.after_hydrodynamics([&](const StepInfo& st) {
      predicted += st.dlt * rate * (et - TOLD(KTSURF(1), 2));
    });
    run.after_step([&](const StepInfo&) {
      const double t = content().mean();
      if ((t - previous) * (et - c.t0) < 0.0 || (t - et) * (c.t0 - et) < 0.0) monotone = false;
      previous = t;
      worst_mixed = std::max(worst_mixed, std::abs(t - predicted));
    });
    run.run_to_end();
    const Content end = content();
    EXPECT_TRUE(monotone);
    // About 6 time constants: within a fraction of a percent of the start
    // difference.
    const double elapsed = (JDAY - 100.0) * 86400.0;
    ASSERT_GT(rate * elapsed, 5.0);
    EXPECT_LT(std::abs(end.mean() - et), 0.01 * std::abs(c.t0 - et));
    // Every step the mean follows the surface exchange of the surface
    // temperature; the surface temperature is the mean's (well mixed).
    EXPECT_LT(worst_mixed, (c.layers == 1 ? 1e-9 : 1e-5) * std::abs(c.t0 - et));
    // The heat gained is the branch's surface exchange term (to the rounding
    // of the vertical transport between the layers).
    EXPECT_NEAR(end.heat - start.heat, HEATSEB(1), 1e-7 * start.heat);
    EXPECT_NEAR(ET(2), et, 1e-12);
    run.finish();
  }
}

// Saturation vapour pressure, mmHg.
double vapour_pressure(double t) {
  if (t > 0.0) return std::exp(2.3026 * 7.5 * t / (t + 237.3) + 1.52178834);
  return std::exp(2.3026 * 9.5 * t / (t + 265.5) + 1.52178834);
}

TEST(SurfaceHeatRuns, TermByTermFluxIsTheSumOfItsTerms) {
  const Weather w{24.0, 14.0, 3.0, 4.0, 380.0};
  const Basin s = basin(2, 0.6, 9.0, w, 1.0, "    TERM");
  ModelRun run("surface_heat_term_by_term", s.m, s.b);
  const double sky = (1.0 + 0.0017 * w.cloud * w.cloud) * std::pow(w.air + 273.15, 6) * 5.1507e-13;
  double expected = 0.0;   // surface heat of the step, degC m^3
  double before = 0.0;     // HEATSEB at the start of the step
  double worst = 0.0, largest = 0.0, worst_rnet = 0.0;
  std::vector<double> rnet(static_cast<std::size_t>(NSEG) + 1);
  run.after_hydrodynamics([&](const StepInfo& st) {
    before = HEATSEB(1);
    expected = 0.0;
    LWB = 1;
    const int kt = KTSURF(1);
    for (int i = CUS(1); i <= DSEG(1); ++i) {
      const double ts = TOLD(kt, i);
      LSG = i;
      surface_heat_terms(ts);
      // By hand: back radiation, evaporation and conduction with the wind
      // function a + b W^c of the card.
      const double f = 9.2 + 0.46 * WIND2M(i) * WIND2M(i);
      const double back = 5.51e-08 * std::pow(ts + 273.15, 4);
      const double evap = (vapour_pressure(ts) - vapour_pressure(w.dew)) * f;
      const double cond = (ts - w.air) * f * 0.47;
      EXPECT_NEAR(RBACK(i), back, 1e-9 * back);
      EXPECT_NEAR(REVAP(i), evap, 1e-9 * std::abs(evap));
      EXPECT_NEAR(RCOND(i), cond, 1e-9 * std::abs(cond));
      // The meteorology reader keeps 94 % of the short-wave it reads.
      rnet[static_cast<std::size_t>(i)] = SRON(1) * SHADE(i) + sky - back - evap - cond;
      expected += st.dlt * rnet[static_cast<std::size_t>(i)] / HEATCAPVOL * BWIDTH(KTSEG(i), i) * SEGLEN(i);
    }
  });
  run.after_step([&](const StepInfo&) {
    worst = std::max(worst, std::abs(HEATSEB(1) - before - expected));
    largest = std::max(largest, std::abs(expected));
    for (int i = CUS(1); i <= DSEG(1); ++i)
      worst_rnet = std::max(worst_rnet, std::abs(RNET(i) - rnet[static_cast<std::size_t>(i)]));
  });
  run.run_to_end();
  EXPECT_GT(largest, 0.0);
  EXPECT_LT(worst, 1e-9 * largest);
  EXPECT_LT(worst_rnet, 1e-9);
  EXPECT_NEAR(SKYLWRAD(1), sky, 1e-9 * sky);
  EXPECT_DOUBLE_EQ(RSHORT(2), SRON(1));
  EXPECT_NEAR(SRON(1), 0.94 * w.short_wave, 1e-9);
  run.finish();
}

}  // namespace
}  // namespace veldra
