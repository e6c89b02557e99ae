// Whole runs of basins: a sloped basin with a pool segment under an internal barrier stays
// at rest; a channel closed at one end and open to a tide at the other keeps its mean level
// and has no mean flow through its open end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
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

// A closed branch of 6 segments of 200 m, sloped 1 in 5000, layers 2 to 7 of 2 m, a level
// surface in layer 2, no heat exchange and no wind. Segment 4 is a pool one layer deeper than the others; a barrier closes layers 2
// to 4 of its downstream face, which ends one layer above the pool's bottom.
struct RestCase {
  std::string name;
  bool barrier;
};

class SlopedPool : public ::testing::TestWithParam<RestCase> {};

TEST_P(SlopedPool, StaysAtRest) {
  const RestCase& c = GetParam();
  ModelInput m = test::model_with(1, 1, 6, 8);
  constexpr int kPool = 4;
  auto& w = m.waterbodies[0];
  w.layer_height = 2.0;
  w.cross_section.width_at = [](int s, int k) {
    if (s < 2 || s > 7 || k < 2) return 0.0;
    return k <= (s == kPool ? 7 : 6) ? 20.0 : 0.0;
  };
  w.bottom_elevation = 96.0;
  w.radiation_input = test::OFF;
  auto& b = m.branches[0];
  b.segment_length = 200.0;
  b.slope = 0.0002;
  // Layer 2 spans 106.2 to 108.2 m at the first segment and 106 to 108 m at the last: the
  // level surface lies 0.3 m below its top at the first segment and 0.1 m at the last.
  const double level = 107.9;
  for (int s = 1; s <= 8; ++s) w.water_surface_at[s] = test::round_for_field(level);
  if (c.barrier) {
    test::Barrier bar;
    bar.segment = kPool;
    bar.ktop = 2;  // a curtain from the surface: cells 2 to 4, the water passes below
    bar.kbot = 4;
    m.barriers = {bar};
  }
  m.end_day = 2.0;
  m.max_steps = {60.0};
  ModelRun run("sloped_pool_" + c.name, m);
  ASSERT_GT(BRSLOPE(1), 0.0);
  ASSERT_EQ(KTSURF(1), 2);
  ASSERT_EQ(KBOT(kPool), 7);
  ASSERT_EQ(KBFACE(kPool), 6);
  ASSERT_EQ(CELLBLOCK(2, kPool), c.barrier);
  ASSERT_EQ(CELLBLOCK(4, kPool), c.barrier);
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    ASSERT_GT(Z(i), 0.0);
    ASSERT_LT(Z(i), HLAY(2, 1));
  }
  double fastest = 0.0;
  run.after_step([&](const test::StepInfo&) {
    for (int i = CUS(1) - 1; i <= DSEG(1); ++i)
      for (int k = KTSURF(1); k <= KBOT(i); ++k) fastest = std::max(fastest, std::abs(U(k, i)));
  });
  run.run_to_end();
  EXPECT_LT(fastest, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Basins, SlopedPool,
                         ::testing::Values(RestCase{"open", false}, RestCase{"barrier", true}),
                         [](const auto& info) { return info.param.name; });

// A channel of 16 segments of 500 m, 20 m wide and 8 m deep (2 m of water in layer 2 of
// 2.4 m, layers 3 to 8 of 1 m), closed at its upstream end, without bed friction, under a
// level of 108 m +- 0.2 m imposed at its downstream end with a period of 0.125 day (the
// channel is about a twelfth of the tidal wave length long, kL near 0.5), for 60 periods.
// Mass is conserved in the mean: the tidal-mean level of the channel over the last ten
// periods is that of the first ten (within 1 mm), and the tidal-mean velocity of the
// surface cell at the open end is below a tenth of its tidal amplitude.
TEST(TidalChannel, NoMeanLevelRiseOrSurfaceOutflow) {
  constexpr double kPeriod = 0.125;  // day
  constexpr int kPeriods = 60;
  constexpr double kMean = 108.0, kAmplitude = 0.2;
  ModelInput m = test::model_with(1, 1, 16, 9);
  auto& w = m.waterbodies[0];
  w.layer_thickness = {1.0, 2.4, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  w.bottom_elevation = 100.0;  // the bed, the bottom of layer 8
  w.water_surface = kMean;
  w.friction_word = "    CHEZ";
  w.friction = 0.0;  // no bed friction
  w.radiation_input = test::OFF;
  auto& b = m.branches[0];
  b.segment_length = 500.0;
  b.upstream = 0;     // inflow file, no inflow: closed
  b.downstream = -1;  // level from the downstream head file
  m.start_day = 1.0;
  m.end_day = 1.0 + kPeriods * kPeriod;
  m.max_steps = {60.0};
  BoundaryInput bnd = test::quiet_boundaries(m);
  std::vector<double> days;
  for (int n = 0; n <= 25 * (kPeriods + 1); ++n)
    days.push_back(test::round_for_field(m.start_day + n * kPeriod / 25.0));
  bnd(BoundaryKind::down_head, 1) = test::series_of(days, [&](int, double t) {
    return std::vector<double>{test::round_for_field(
        kMean + kAmplitude * std::sin(2.0 * std::numbers::pi * (t - m.start_day) / kPeriod))};
  });
  ModelRun run("tidal_channel", m, bnd);
  const int kt = KTSURF(1), face = DSEG(1);
  ASSERT_EQ(kt, 2);
  ASSERT_NEAR(Z(DSEG(1)), 0.4, 1e-12);
  ASSERT_TRUE(DNHEADANY(1));
  // Time-weighted sums over the first and the last ten periods.
  struct Window {
    double time = 0.0, level = 0.0, velocity = 0.0, umin = 1e9, umax = -1e9;
  } first, last;
  run.after_step([&](const test::StepInfo& s) {
    const double periods = (s.day_end - m.start_day) / kPeriod;
    Window* win = periods <= 10.0 ? &first : periods > kPeriods - 10.0 ? &last : nullptr;
    if (win == nullptr) return;
    double level = 0.0;
    for (int i = CUS(1); i <= DSEG(1); ++i) level += ELWS(i);
    level /= DSEG(1) - CUS(1) + 1;
    win->time += s.dlt;
    win->level += s.dlt * level;
    win->velocity += s.dlt * U(kt, face);
    win->umin = std::min(win->umin, U(kt, face));
    win->umax = std::max(win->umax, U(kt, face));
  });
  run.run_to_end();
  ASSERT_EQ(KTSURF(1), kt);
  ASSERT_GT(first.time, 9.9 * kPeriod * 86400.0);
  ASSERT_GT(last.time, 9.9 * kPeriod * 86400.0);
  EXPECT_NEAR(last.level / last.time, first.level / first.time, 0.001);
  const double amplitude = 0.5 * (last.umax - last.umin);
  EXPECT_GT(amplitude, 0.01);
  EXPECT_LT(std::abs(last.velocity / last.time), 0.1 * amplitude);
}

}  // namespace
}  // namespace veldra
