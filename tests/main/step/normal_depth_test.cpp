// Whole runs: a sloped rectangular channel of one active layer, fed by a constant inflow and
// ending at an imposed level, settles at the normal depth of its friction law away from the
// downstream end; with the imposed level below the channel's end (a free overfall) it does
// the same and passes the whole inflow, also when the level falls through layer interfaces;
// with a maximum step far above the stable step of its explicit friction it runs steady at
// the normal depth, its time step held by the friction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "state/model_state.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;

constexpr double kFlow = 20.0;    // m^3/s
constexpr double kWidth = 20.0;   // m
constexpr double kSlope = 0.001;  // bottom slope (tangent)
constexpr double kLayer = 3.0;    // thickness of the channel's one active layer, m
constexpr int kSegments = 32;
constexpr double kLength = 250.0;  // m
constexpr double kBedAtLastSegment = 100.0;  // bed of the last segment (the waterbody's bottom), m

struct FrictionCase {
  std::string name;
  std::string word;    // friction word of the waterbody
  double coefficient;  // Manning's n or Chezy's C
};

// Depth at which the flow q runs uniformly: gravity along the bed balances the friction of
// the wetted perimeter (two walls and the bed), for Manning U = R^(2/3) S^(1/2) / n and for
// Chezy U = C (R S)^(1/2), S the sine of the bed angle.
double normal_depth(const FrictionCase& c, double q = kFlow, double width = kWidth,
                    double slope = kSlope) {
  const double s = std::sin(std::atan(slope));
  auto flow = [&](double h) {
    const double a = width * h, r = a / (width + 2.0 * h);
    const double u = c.word == "    MANN" ? std::pow(r, 2.0 / 3.0) * std::sqrt(s) / c.coefficient
                                          : c.coefficient * std::sqrt(r * s);
    return u * a;
  };
  double lo = 0.01, hi = 10.0;
  for (int n = 0; n < 200; ++n) {
    const double mid = 0.5 * (lo + hi);
    (flow(mid) < q ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

ModelInput channel(const FrictionCase& c) {
  ModelInput m;
  // Layer 3 is the channel's one active layer. The water starts in the middle of layer 2 above
  // it, 4 m above the bed (too little of layer 2 to make it the surface layer), and falls into
  // layer 3 as the channel drains towards its normal depth.
  m.nlay = 4;
  m.start_day = 1.0;
  m.end_day = 2.0;
  // The bed friction is explicit: its linearised rate 2 g n^2 |U| / R^(4/3) is about 0.02 1/s
  // here, so that the time-step limiter keeps the steps near 50 s.
  m.max_steps = {60.0};
  auto& w = m.waterbodies[0];
  w.bottom_elevation = kBedAtLastSegment;
  w.layer_thickness = {2.0, 2.0, kLayer, kLayer};
  w.cross_section.bottom_width = kWidth;
  w.friction_word = c.word;
  w.friction = c.coefficient;
  w.volume_balance = test::OFF;
  w.heat_balance = test::OFF;
  auto& b = m.branches[0];
  b.segments = kSegments;
  b.segment_length = kLength;
  b.slope = kSlope;
  b.min_layers = 1;
  b.upstream = 0;     // inflow file
  b.downstream = -1;  // level from the downstream head file
  return m;
}

class NormalDepthTest : public ::testing::TestWithParam<FrictionCase> {};

TEST_P(NormalDepthTest, SlopedChannelReachesTheNormalDepth) {
  const FrictionCase& c = GetParam();
  const double hn = normal_depth(c);
  ASSERT_LT(2.0 * hn, kLayer);
  const ModelInput m = channel(c);
  // The level imposed at the end of the channel: 1.5 normal depths above the bed there.
  const double bed_end = kBedAtLastSegment - 0.5 * kLength * std::sin(std::atan(kSlope));
  BoundaryInput bnd = test::quiet_boundaries(m);
  bnd(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {kFlow});
  bnd(BoundaryKind::down_head, 1) =
      test::constant_series({0.0, 99999.0}, {test::round_for_field(bed_end + 1.5 * hn)});

  ModelRun run("normal_depth_" + c.name, m, bnd);
  ASSERT_DOUBLE_EQ(ELTOP(4, DSEG(1)), kBedAtLastSegment);
  run.run_to_end();

  const int iu = USEG(1), id = DSEG(1), kt = KTSURF(1);
  ASSERT_EQ(kt, 3);
  ASSERT_EQ(CUS(1), iu);
  // Distance of the centre of each segment from the end of the channel.
  const double reach = 3.0 * hn / kSlope;
  int tested = 0;
  for (int i = iu; i <= id; ++i) {
    EXPECT_EQ(KBOT(i), kt) << "segment " << i;
    const double from_end = DISTDN(i, 1) - 0.5 * SEGLEN(i);
    if (from_end <= reach) continue;
    ++tested;
    EXPECT_NEAR(HKTSEG2(i), hn, 0.01 * hn) << "segment " << i << ", " << from_end << " m from the end";
  }
  EXPECT_GE(tested, 10);
  // Near the end the imposed level holds the water up (a backwater curve).
  EXPECT_GT(HKTSEG2(id), 1.2 * hn);
  // The whole inflow passes the channel.
  EXPECT_NEAR(QC(id - 1), kFlow, 0.01 * kFlow);
  run.finish();
}

// The imposed level 1 m below the bed at the end of the channel: the boundary segment's
// surface cell has no water, the momentum and surface stages use the smallest surface-cell
// thickness there, and the channel drains over its end like a free overfall. The run goes on
// with the one warning of the branch, the whole inflow passes every face, away from the end
// the depth is the normal depth, and nowhere does the end hold the water up.
TEST_P(NormalDepthTest, FreeOverfallPassesTheInflowAtTheNormalDepth) {
  const FrictionCase& c = GetParam();
  const double hn = normal_depth(c);
  ModelInput m = channel(c);
  // Through the end face the water runs at about twice the channel's speed over about half
  // its depth; the explicit friction rate there is near 0.1 1/s, so the largest step is kept
  // well below 20 s.
  m.max_steps = {10.0};
  const double bed_end = kBedAtLastSegment - 0.5 * kLength * std::sin(std::atan(kSlope));
  BoundaryInput bnd = test::quiet_boundaries(m);
  bnd(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {kFlow});
  bnd(BoundaryKind::down_head, 1) =
      test::constant_series({0.0, 99999.0}, {test::round_for_field(bed_end - 1.0)});

  ModelRun run("free_overfall_" + c.name, m, bnd);
  run.run_to_end();
  EXPECT_EQ(NV, 0);

  const int iu = USEG(1), id = DSEG(1), kt = KTSURF(1);
  ASSERT_EQ(kt, 3);
  for (int i = iu - 1; i <= id; ++i) EXPECT_NEAR(QC(i), kFlow, 0.01 * kFlow) << "face " << i;
  const double reach = 3.0 * hn / kSlope;
  int tested = 0;
  for (int i = iu; i <= id; ++i) {
    // An overfall draws the surface down towards the end; the grid leaves a bump of a few
    // percent next to the end face, no backwater.
    EXPECT_GT(HKTSEG2(i), 0.5 * hn) << "segment " << i;
    EXPECT_LT(HKTSEG2(i), 1.1 * hn) << "segment " << i;
    const double from_end = DISTDN(i, 1) - 0.5 * SEGLEN(i);
    if (from_end <= reach) continue;
    ++tested;
    EXPECT_NEAR(HKTSEG2(i), hn, 0.01 * hn) << "segment " << i << ", " << from_end << " m from the end";
  }
  EXPECT_GE(tested, 10);
  run.finish();

  const std::string text = test::read_file(run.dir() / "vd.wrn");
  const std::string head = "Water level imposed at segment " + std::to_string(id + 1) +
                           " of branch 1 lies below the bottom of the surface layer on day ";
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

INSTANTIATE_TEST_SUITE_P(FrictionLaws, NormalDepthTest,
                         ::testing::Values(FrictionCase{"manning", "    MANN", 0.03},
                                           FrictionCase{"chezy", "   CHEZY", 40.0}),
                         [](const auto& info) { return info.param.name; });

// A channel of thin layers draining over a free overfall: the water starts well above its
// normal depth, in the layers above the bed layer, and falls through the layer interfaces
// while the imposed level lies below the bottom of the surface layer at every moment. Near
// the end the surface dips and rises across an interface for a while, so layers are
// subtracted and added again with the boundary segment's surface cell limited, before the
// channel settles at the normal depth with its bed layer as the surface layer. Every surface-cell quantity of the
// boundary segment that the pressure, face and momentum terms use comes from its limited
// cell: the end face keeps a positive thickness and area and the boundary segment a
// positive spacing to the cell below, the run stays finite, and at the steady state the
// whole inflow passes every face.
struct OverfallDrainCase {
  std::string name;
  double start_depth;  // initial depth above the bed, m (0: the builder's default level)
  double drop;         // imposed level below the bed at the end of the channel, m
};

class OverfallDrainTest : public ::testing::TestWithParam<OverfallDrainCase> {};

TEST_P(OverfallDrainTest, LayersComeAndGoAndTheInflowPasses) {
  const OverfallDrainCase& p = GetParam();
  const FrictionCase c{"manning", "    MANN", 0.03};
  constexpr double kDrainFlow = 10.0;  // m^3/s
  const double hn = normal_depth(c, kDrainFlow);
  ModelInput m = channel(c);
  // Bed layer 6 and the three layers above it 0.5 m thick. The normal depth stands less than
  // 0.85 of layer 5 above the top of layer 6, so the channel settles with layer 6 as its
  // surface layer.
  m.nlay = 7;
  m.waterbodies[0].layer_thickness = {2.0, 1.0, 0.5, 0.5, 0.5, 0.5, 1.0};
  ASSERT_LT(hn, 0.5 * (1.0 + 0.85));
  m.end_day = 3.0;
  m.max_steps = {10.0};
  const double sine = std::sin(std::atan(kSlope));
  if (p.start_depth > 0.0) {
    // Parallel to the bed: segment i lies (kSegments + 1 - i) segments upstream of the last.
    for (int i = 1; i <= kSegments + 2; ++i)
      m.waterbodies[0].water_surface_at[i] = test::round_for_field(
          kBedAtLastSegment + p.start_depth + sine * (kSegments + 1 - i) * kLength);
  }
  const double bed_end = kBedAtLastSegment - 0.5 * kLength * sine;
  BoundaryInput bnd = test::quiet_boundaries(m);
  bnd(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {kDrainFlow});
  bnd(BoundaryKind::down_head, 1) =
      test::constant_series({0.0, 99999.0}, {test::round_for_field(bed_end - p.drop)});

  ModelRun run("overfall_drain_" + p.name, m, bnd);
  const int kt_start = KTSURF(1);
  ASSERT_LT(kt_start, KBOT(DSEG(1)));
  int kt = kt_start, added = 0, subtracted = 0;
  run.after_step([&](const test::StepInfo& s) {
    const int id = DSEG(1), k = KTSURF(1);
    added += k < kt;
    subtracted += k > kt;
    kt = k;
    ASSERT_GT(HKTFACE(id), 0.0) << "step " << s.step;
    ASSERT_GT(BHRKT1(id), 0.0) << "step " << s.step;
    ASSERT_GT(DZKTSEG(id + 1), 0.0) << "step " << s.step;
    for (int i = CUS(1) - 1; i <= id + 1; ++i) {
      ASSERT_TRUE(std::isfinite(Z(i))) << "segment " << i << ", step " << s.step;
      for (int kk = k; kk <= KBOT(i); ++kk) {
        ASSERT_TRUE(std::isfinite(U(kk, i))) << "face " << i << ", layer " << kk;
        ASSERT_TRUE(std::isfinite(EDDYVISC(kk, i))) << "face " << i << ", layer " << kk;
        ASSERT_TRUE(std::isfinite(T2(kk, i))) << "cell " << i << ", layer " << kk;
      }
    }
  });
  run.run_to_end();
  EXPECT_GE(subtracted, 2);
  EXPECT_GE(added, 1);

  const int iu = USEG(1), id = DSEG(1);
  ASSERT_EQ(KTSURF(1), KBOT(id));
  ASSERT_EQ(CUS(1), iu);
  for (int i = iu - 1; i <= id; ++i) EXPECT_NEAR(QC(i), kDrainFlow, 0.01 * kDrainFlow) << "face " << i;
  const double reach = 3.0 * hn / kSlope;
  int tested = 0;
  for (int i = iu; i <= id; ++i) {
    if (DISTDN(i, 1) - 0.5 * SEGLEN(i) <= reach) continue;
    ++tested;
    EXPECT_NEAR(HKTSEG2(i), hn, 0.01 * hn) << "segment " << i;
  }
  EXPECT_GE(tested, 10);
  run.finish();
}

INSTANTIATE_TEST_SUITE_P(
    StartLevels, OverfallDrainTest,
    ::testing::Values(OverfallDrainCase{"from_layer_3_level_1m_below_bed", 1.9, 1.0},
                      OverfallDrainCase{"from_layer_2_level_2m_below_bed", 0.0, 2.0}),
    [](const auto& info) { return info.param.name; });

// A channel of 40 segments of 500 m, 20 m wide, sloped 1 in 2000, Manning's n 0.03, 50 m^3/s
// in at its head and the level at its end face held at the normal level (2.2412 m deep), the
// water starting at that depth everywhere; the largest step 1000 s, where the advective
// limit alone would allow steps that the explicit friction (without overshoot below
// A / (2 F P |U|), about 110 s here, growing beyond twice that) turns into a flow swinging
// from step to step. After the first day: at
// every step the flow through every face is the inflow within 1 %, every segment is within
// 1 % of the normal depth and no step is repeated.
TEST(FrictionStep, SteadyAtTheNormalDepthWithALongMaximumStep) {
  const FrictionCase c{"manning", "    MANN", 0.03};
  constexpr double kQ = 50.0, kW = 20.0, kS = 0.0005, kL = 500.0;
  constexpr int kN = 40;
  const double hn = normal_depth(c, kQ, kW, kS);
  ASSERT_NEAR(hn, 2.2412, 1e-4);
  ModelInput m = channel(c);
  m.max_steps = {1000.0};
  m.end_day = 4.0;
  auto& w = m.waterbodies[0];
  w.cross_section.bottom_width = kW;
  // The one active layer 2.6 m thick, so that the water at the normal depth fills most of it
  // and the start-up takes it as the surface layer.
  w.layer_thickness = {2.0, 2.0, 2.6, 2.6};
  auto& b = m.branches[0];
  b.segments = kN;
  b.segment_length = kL;
  b.slope = kS;
  const double sine = std::sin(std::atan(kS));
  // Parallel to the bed: segment i lies (kN + 1 - i) segments upstream of the last.
  for (int i = 1; i <= kN + 2; ++i)
    w.water_surface_at[i] =
        test::round_for_field(kBedAtLastSegment + hn + sine * (kN + 1 - i) * kL);
  const double bed_end = kBedAtLastSegment - 0.5 * kL * sine;
  BoundaryInput bnd = test::quiet_boundaries(m);
  bnd(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {kQ});
  bnd(BoundaryKind::down_head, 1) =
      test::constant_series({0.0, 99999.0}, {test::round_for_field(bed_end + hn)});

  ModelRun run("friction_step_channel", m, bnd);
  ASSERT_EQ(KTSURF(1), 3);
  double worst_flow = 0.0, worst_depth = 0.0, longest = 0.0;
  int repeats = -1, checked = 0;
  run.after_step([&](const test::StepInfo& s) {
    if (s.day_end < m.start_day + 1.0) return;
    if (repeats < 0) repeats = NV;
    ++checked;
    longest = std::max(longest, s.dlt);
    for (int i = CUS(1) - 1; i <= DSEG(1); ++i)
      worst_flow = std::max(worst_flow, std::abs(QC(i) - kQ) / kQ);
    for (int i = CUS(1); i <= DSEG(1); ++i)
      worst_depth = std::max(worst_depth, std::abs(HKTSEG2(i) - hn) / hn);
  });
  run.run_to_end();
  ASSERT_GT(checked, 100);
  EXPECT_LT(worst_flow, 0.01);
  EXPECT_LT(worst_depth, 0.01);
  EXPECT_EQ(NV, repeats);
  // The friction, not the maximum step, sets the step.
  EXPECT_LT(longest, 1000.0);
  run.finish();
}

}  // namespace
}  // namespace veldra
