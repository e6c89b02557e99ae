// Whole runs of the vertical turbulence closures: in steady flow down a flat channel the
// parabolic and renormalization-group closures give the viscosity of a wall boundary layer,
// 0.41 u* z (1 - z/H), with u* the shear velocity of the bed stress; under a steady wind
// over a closed basin the mixing-length closures with the wind's lateral shear (VDN and the
// default) settle, with no face at the cap and none swinging from step to step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;

// A flat rectangular channel 200 m wide and 10 km long, layers of 1 m down to 100 m, the
// surface near 109.5 m, no surface heat exchange, 950 m^3/s (0.5 m/s) in at its head and a
// level imposed at its end.
constexpr int kSegments = 20;
constexpr double kLength = 500.0;
constexpr double kWidth = 200.0;
constexpr double kBed = 100.0;
constexpr double kLevel = 109.5;
constexpr double kFlow = 950.0;

ModelInput flat_channel(const std::string& closure) {
  ModelInput m = test::model_with(1, 1, kSegments, 12);  // layers 2 to 11 of 1 m
  auto& w = m.waterbodies[0];
  w.bottom_elevation = kBed;
  w.water_surface = kLevel;
  w.cross_section.bottom_width = kWidth;
  w.closure = closure;
  w.radiation_input = test::OFF;
  w.volume_balance = test::OFF;
  w.heat_balance = test::OFF;
  auto& b = m.branches[0];
  b.segment_length = kLength;
  b.upstream = 0;     // inflow file
  b.downstream = -1;  // level from the downstream head file
  m.end_day = 3.0;
  m.max_steps = {20.0};
  return m;
}

class FlatChannelClosure : public ::testing::TestWithParam<const char*> {};

// Mid-channel, two days after the start: the shear velocity from the slope of the surface,
// u*^2 = g R S (the bed stress over the wetted perimeter balancing the pressure gradient),
// and the viscosity of the interfaces of the middle half of the depth against the parabola.
TEST_P(FlatChannelClosure, MidDepthViscosityOfABoundaryLayer) {
  const std::string closure = GetParam();
  const ModelInput m = flat_channel(closure);
  BoundaryInput bnd = test::quiet_boundaries(m);
  bnd(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {kFlow});
  bnd(BoundaryKind::down_head, 1) = test::constant_series({0.0, 99999.0}, {kLevel});
  ModelRun run("flat_channel_closure_" + closure.substr(closure.find_first_not_of(' ')), m, bnd);
  run.run_to(2.5);
  ASSERT_EQ(BRSLOPE(1), 0.0);

  const int kt = KTSURF(1);
  const int i = CUS(1) + kSegments / 2;  // the face between segments 11 and 12 of 20
  const double depth = ELWS(i) - kBed;
  const double slope = (ELWS(i - 2) - ELWS(i + 2)) / (4.0 * kLength);
  ASSERT_GT(slope, 0.0);
  const double radius = kWidth * depth / (kWidth + 2.0 * depth);
  const double ustar = std::sqrt(GRAV * radius * slope);
  int tested = 0;
  for (int k = kt + 1; k <= KBFACE(i) - 1; ++k) {
    const double z = ELTOP(k + 1, i) - kBed;  // the interface at the bottom of layer k
    if (z < 0.25 * depth || z > 0.75 * depth) continue;
    ++tested;
    const double parabola = 0.41 * ustar * z * (1.0 - z / depth);
    EXPECT_GT(EDDYVISC(k, i), 0.5 * parabola) << "interface " << k << ", " << z << " m above the bed";
    EXPECT_LT(EDDYVISC(k, i), 2.0 * parabola) << "interface " << k << ", " << z << " m above the bed";
  }
  EXPECT_GE(tested, 4);
}

INSTANTIATE_TEST_SUITE_P(Closures, FlatChannelClosure, ::testing::Values("   PARAB", "     RNG"),
                         [](const auto& info) {
                           std::string s = info.param;
                           return s.substr(s.find_first_not_of(' '));
                         });

// A closed basin of 10 segments of 1 km, 100 m wide and 10 m deep (layers of 1 m), under a
// steady wind of 15 m/s across its axis, no surface heat exchange. The wind drives no flow
// along the basin: the viscosity comes from the lateral shear of the wind alone, the stress
// over the viscosity, A = c tau / A, which has the one solution sqrt(c tau). After a day of
// spin-up, over the next day: every viscosity stays well below the cap of 1 m^2/s, and no
// face goes from one step to the next up (or down) by more than a factor 100 and back on
// the step after.
class WindBasinClosure : public ::testing::TestWithParam<const char*> {};

TEST_P(WindBasinClosure, SettlesWithoutTheCapOrAlternateSteps) {
  const std::string closure = GetParam();
  ModelInput m = test::model_with(1, 1, 10, 12);
  auto& w = m.waterbodies[0];
  w.bottom_elevation = kBed;
  w.water_surface = kLevel;
  w.cross_section.bottom_width = 100.0;
  w.closure = closure;
  w.max_viscosity = 1.0;
  w.radiation_input = test::OFF;
  w.wind_height = 10.0;
  w.wind_fetch = test::OFF;
  m.end_day = 3.0;
  m.max_steps = {120.0};
  BoundaryInput bnd = test::quiet_boundaries(m);
  auto& met = bnd(BoundaryKind::meteorology, 1);
  for (auto& v : met.values) {
    v[2] = 15.0;      // wind speed, m/s
    v[3] = 1.570796;  // direction, radians: across the basin
  }
  ModelRun run("wind_basin_closure_" + closure.substr(closure.find_first_not_of(' ')), m, bnd);
  run.run_to(2.0);

  const int kt = KTSURF(1), iu = CUS(1), id = DSEG(1);
  const int nk = NLAY + 1, ni = id + 1;
  std::vector<double> before(static_cast<std::size_t>(nk * ni)), last(before);
  const auto at = [&](std::vector<double>& v, int k, int i) -> double& {
    return v[static_cast<std::size_t>(k * ni + i)];
  };
  const auto copy = [&](std::vector<double>& v) {
    for (int i = iu; i <= id - 1; ++i)
      for (int k = kt; k <= KBFACE(i) - 1; ++k) at(v, k, i) = EDDYVISC(k, i);
  };
  copy(before);
  run.step();
  copy(last);
  double highest = 0.0, lowest = 1.0;
  int swings = 0, checked = 0;
  run.after_step([&](const test::StepInfo&) {
    for (int i = iu; i <= id - 1; ++i)
      for (int k = kt; k <= KBFACE(i) - 1; ++k) {
        const double a = at(before, k, i), b = at(last, k, i), c = EDDYVISC(k, i);
        highest = std::max(highest, c);
        lowest = std::min(lowest, c);
        ++checked;
        if ((b > 100.0 * a && b > 100.0 * c) || (b < 0.01 * a && b < 0.01 * c)) ++swings;
        at(before, k, i) = b;
        at(last, k, i) = c;
      }
  });
  run.run_to_end();
  ASSERT_GT(checked, 1000);
  EXPECT_EQ(swings, 0);
  EXPECT_LT(highest, 0.1);
  // The wind mixes: the viscosity is well above its floor somewhere.
  EXPECT_GT(highest, 1e-4);
  EXPECT_GE(lowest, 1.4e-6);
}

INSTANTIATE_TEST_SUITE_P(Closures, WindBasinClosure, ::testing::Values("     VDN", " DEFAULT"),
                         [](const auto& info) {
                           std::string s = info.param;
                           return s.substr(s.find_first_not_of(' '));
                         });

}  // namespace
}  // namespace veldra
