// Whole runs of closed basins: a sloped basin with a pool segment under an internal barrier
// stays at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::ModelInput;
using test::ModelRun;

// A closed branch of 6 segments of 200 m, sloped 1 in 1000, layers 2 to 7 of 2 m, a level
// surface 1 m below the top of layer 2 at the middle of the branch, no heat exchange and
// no wind. Segment 4 is a pool one layer deeper than the others; a barrier closes layers 3
// and 4 of its downstream face, which ends one layer above the pool's bottom.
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
  w.bottom_elevation = 100.0;
  w.radiation_input = test::OFF;
  auto& b = m.branches[0];
  b.segment_length = 200.0;
  b.slope = 0.001;
  const double level = 100.0 + 11.0 + 0.001 * 300.0;
  for (int s = 1; s <= 8; ++s) w.water_surface_at[s] = test::round_for_field(level);
  if (c.barrier) {
    test::Barrier bar;
    bar.segment = kPool;
    bar.ktop = 4;  // cells from one layer above: 3 and 4
    bar.kbot = 4;
    m.barriers = {bar};
  }
  m.end_day = 2.0;
  m.max_steps = {60.0};
  ModelRun run("sloped_pool_" + c.name, m);
  ASSERT_GT(BRSLOPE(1), 0.0);
  ASSERT_EQ(KBOT(kPool), 7);
  ASSERT_EQ(KBFACE(kPool), 6);
  ASSERT_EQ(CELLBLOCK(3, kPool), c.barrier);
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

}  // namespace
}  // namespace veldra
