// Whole runs of a river and a lake in two waterbodies of different layer thickness (1 m
// and 2.5 m) and datum, joined in each of the three ways (joined_waterbodies.hpp), over a
// month in which the lake level falls through several of its layers: the water, the heat
// and a conservative tracer of the two waterbodies change by what crossed the model's own
// boundaries (with what is still in transit at a head-boundary junction), to 1e-9 of what
// crossed them; what leaves one waterbody enters the other; the spilling lake's layers
// give the river's boundary column its temperatures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "main/step/time_loop.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
#include "support/run_harness.hpp"
#include "transport/connection_arrays.hpp"
#include "transport/joined_waterbodies.hpp"

namespace veldra {
namespace {

using test::Joint;
using test::ModelRun;
using test::StepInfo;

constexpr int kTracer = 2;

// Water (m^3), heat (degC m^3) and tracer (g) in the active cells of every waterbody.
struct Stock {
  double water = 0.0, heat = 0.0, tracer = 0.0;
};

Stock stock() {
  Stock s;
  for (int w = 1; w <= NWBOD; ++w) {
    const int kt = KTSURF(w);
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
      for (int i = CUS(b); i <= DSEG(b); ++i)
        for (int k = kt; k <= KBOT(i); ++k) {
          const double v = (k == kt ? BHKT1(i) : BH(k, i)) * SEGLEN(i);
          s.water += v;
          s.heat += v * T2(k, i);
          s.tracer += v * CONCNEW(k, i, kTracer);
        }
  }
  return s;
}

// What crossed the model's own boundaries in a step: the branch inflow of a flow boundary
// that is not fed by another branch, and the outlet structures; net and in magnitude.
struct Crossing {
  Stock net, moved;
  void add(double v, double t, double c) {
    net.water += v;
    net.heat += v * t;
    net.tracer += v * c;
    moved.water += std::abs(v);
    moved.heat += std::abs(v * t);
    moved.tracer += std::abs(v * c);
  }
};

void add_step_crossing(Crossing& x, double dlt) {
  for (int w = 1; w <= NWBOD; ++w)
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      if (QINON(b) && !UPINTERNAL(b)) x.add(dlt * QIN(b), TIN(b), CIN(kTracer, b));
      if (!STRON(b)) continue;
      const int id = DSEG(b);
      for (int k = KTSURF(w); k <= KBOT(id); ++k)
        x.add(-dlt * QOUTLAY(k, b), TOLD(k, id + 1), CONCOLD(k, id, kTracer));
    }
}

// What is in transit at a head-boundary junction between the waterbodies: crossed the
// branch end in the last step, to enter (downstream end) or leave (upstream end) the
// connected column in the next.
Stock in_transit(Joint joint) {
  Stock s;
  if (joint == Joint::continuation) return s;
  const int b = test::river_branch(joint);
  const bool up = joint == Joint::spill;
  const int bottom = KBOT(up ? CUS(b) - 1 : DSEG(b) + 1);
  const double sign = up ? -1.0 : 1.0;
  for (int k = KTSURF(b); k <= bottom; ++k) {  // one branch per waterbody
    s.water += sign * (up ? QUPJOIN(k, b) : QDNJOIN(k, b));
    s.heat += sign * (up ? TQUPJOIN(k, b) : TQDNJOIN(k, b));
    s.tracer += sign * (up ? CQUPJOIN(k, kTracer, b) : CQDNJOIN(k, kTracer, b));
  }
  return s;
}

// The water that entered the lake in this step and the river's outflow it came from (of
// the same step through a continuation; through a head boundary the volume that crossed
// the river's end in the previous step, QDNJOIN), and the other way round for the spill,
// m^3.
struct Exchange {
  double entered = 0.0, left = 0.0;
};

Exchange exchange(Joint joint, double dlt) {
  Exchange e;
  const int r = test::river_branch(joint), l = test::lake_branch(joint);
  switch (joint) {
    case Joint::continuation: {
      const int iu = CUS(l), kt = KTSURF(2);
      for (int k = kt; k <= KBOT(iu); ++k)
        e.entered += dlt * U(k, iu - 1) * (k == kt ? BHRKT1(iu - 1) : BHFACE(k, iu - 1));
      for (int k = KTSURF(1); k <= KBOT(DSEG(r) + 1); ++k) e.left += dlt * QDNFACE(k, r);
      break;
    }
    case Joint::side_inflow:
      for (int k = 1; k <= NLAY; ++k) e.entered += dlt * QDNCONN(k, DNJUNCSEG(r));
      for (int k = KTSURF(1); k <= KBOT(DSEG(r) + 1); ++k) e.left += QDNJOIN(k, r);
      break;
    case Joint::spill:
      // Into the river from the lake, which loses it in the next step.
      for (int k = 1; k <= NLAY; ++k) e.left += dlt * QUPCONN(k, UPJUNCSEG(r));
      for (int k = KTSURF(2); k <= KBOT(CUS(r) - 1); ++k) e.entered += QUPJOIN(k, r);
      break;
  }
  return e;
}

// The river's upstream boundary column in the spill holds, in every layer that lies below
// the lake's surface layer and above its bottom, the temperature of the lake layers it
// overlaps: that of the one it lies in, or their mean weighted by the overlapped
// cross-sections. Returns the largest departure over those layers (and counts them).
double spill_boundary_departure(int& layers, int& spanning) {
  const int r = test::river_branch(Joint::spill);
  const int iu = CUS(r), i0 = iu - 1, js = UPJUNCSEG(r);
  const int ktl = KTSURF(1), kbl = KBOT(js);
  double worst = 0.0;
  for (int k = KTSURF(2); k <= KBOT(iu); ++k) {
    const double top = ELTOP(k, iu), bottom = ELTOP(k + 1, iu);
    if (top > ELTOP(ktl + 1, js) || bottom < ELTOP(kbl + 1, js)) continue;
    double w = 0.0, wt = 0.0;
    int pieces = 0;
    for (int j = ktl + 1; j <= kbl; ++j) {
      const double h = std::min(top, ELTOP(j, js)) - std::max(bottom, ELTOP(j + 1, js));
      if (h <= 0.0) continue;
      ++pieces;
      w += h * BWIDTH(j, js);
      wt += h * BWIDTH(j, js) * T2(j, js);
    }
    ++layers;
    if (pieces > 1) ++spanning;
    worst = std::max(worst, std::abs(T2(k, i0) - wt / w));
  }
  return worst;
}

class ConnectionRuns : public testing::TestWithParam<Joint> {};

TEST_P(ConnectionRuns, WaterHeatAndTracerCloseAcrossBothWaterbodies) {
  const Joint joint = GetParam();
  const std::string name = std::string("connection_runs_") + test::joint_name(joint);
  test::ModelInput m = test::joined_waterbodies(joint, name + "_profile");
  if (joint == Joint::spill) m.constituents[kTracer].initial_by_wb = {5.0, 0.0};
  ModelRun run(name, m, test::joined_boundaries(joint, m));
  const int lake = test::lake_branch(joint), river = test::river_branch(joint);
  const int lake_wb = lake, river_wb = river;
  ASSERT_EQ(KTSURF(lake_wb), 5);
  ASSERT_EQ(KTSURF(river_wb), 5);
  if (joint == Joint::spill) {
    ASSERT_TRUE(UHEAD(river));
    ASSERT_DOUBLE_EQ(T2(5, CUS(lake)), 22.0);
  }

  const Stock start = stock();
  Crossing crossed;
  double worst_exchange = 0.0, exchanged = 0.0, worst_boundary = 0.0;
  int lake_kt_min = KTSURF(lake_wb), lake_kt_max = lake_kt_min, river_kt_max = KTSURF(river_wb);
  int boundary_layers = 0, spanning_layers = 0;
  run.after_hydrodynamics([&](const StepInfo& s) {
    add_step_crossing(crossed, s.dlt);
    const Exchange e = exchange(joint, s.dlt);
    worst_exchange = std::max(worst_exchange, std::abs(e.entered - e.left));
    exchanged += std::abs(e.entered);
    if (joint == Joint::spill) {
      worst_boundary =
          std::max(worst_boundary, spill_boundary_departure(boundary_layers, spanning_layers));
    }
  });
  run.after_step([&](const StepInfo&) {
    lake_kt_min = std::min(lake_kt_min, KTSURF(lake_wb));
    lake_kt_max = std::max(lake_kt_max, KTSURF(lake_wb));
    river_kt_max = std::max(river_kt_max, KTSURF(river_wb));
  });
  run.run_to_end();
  const Stock end = stock();
  const Stock transit = in_transit(joint);

  // The lake fell through several of its layers, the river with it.
  EXPECT_GE(lake_kt_max - lake_kt_min, 2);
  EXPECT_GE(river_kt_max, 9);
  EXPECT_GT(crossed.moved.water, 1e7);
  EXPECT_GT(exchanged, 5e6);

  // What entered the lake is what left the river (and the other way round).
  EXPECT_LE(worst_exchange, 1e-12 * exchanged);

  // The two waterbodies together change by what crossed the model's boundaries.
  EXPECT_NEAR(end.water - start.water + transit.water, crossed.net.water,
              1e-9 * crossed.moved.water);
  EXPECT_NEAR(end.heat - start.heat + transit.heat, crossed.net.heat, 1e-9 * crossed.moved.heat);
  const double tracer_scale = std::max(crossed.moved.tracer, start.tracer);
  EXPECT_NEAR(end.tracer - start.tracer + transit.tracer, crossed.net.tracer,
              1e-9 * tracer_scale);

  // Each branch's own accounts close: its cells received what its terms say.
  for (int b = 1; b <= NBRAN; ++b) {
    SCOPED_TRACE(b);
    EXPECT_NEAR(VOLSBR(b), VOLTBR(b), 1e-9 * crossed.moved.water);
    EXPECT_NEAR(ESBR(b), ETBR(b), 1e-9 * crossed.moved.heat);
    EXPECT_NEAR(CMBRS(kTracer, b), CMBRT(kTracer, b), 1e-9 * tracer_scale);
  }

  if (joint == Joint::spill) {
    EXPECT_GT(boundary_layers, 1000);
    EXPECT_GT(spanning_layers, 100);
    EXPECT_LE(worst_boundary, 1e-12 * 22.0);
    // The lake's warm surface water left through the river.
    EXPECT_GT(end.tracer, 0.0);
  }
  testing::internal::CaptureStdout();
  run.finish();
  testing::internal::GetCapturedStdout();
}

// Once under way, the steps of the joined waterbodies allocate nothing.
TEST_P(ConnectionRuns, TimeLoopAllocatesNothing) {
  const Joint joint = GetParam();
  const std::string name = std::string("connection_runs_alloc_") + test::joint_name(joint);
  const test::ModelInput m = test::joined_waterbodies(joint, name + "_profile");
  ModelRun run(name, m, test::joined_boundaries(joint, m));
  run.run_to(1.2);
  long allocations = 0;
  int taken = 0;
  {
    test::AllocationCounter counter;
    while (JDAY < 1.5 && run_one_step()) ++taken;
    allocations = counter.count();
  }
  EXPECT_GT(taken, 10);
  EXPECT_EQ(allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(Joints, ConnectionRuns,
                         testing::Values(Joint::continuation, Joint::side_inflow, Joint::spill),
                         [](const testing::TestParamInfo<Joint>& i) {
                           return std::string(test::joint_name(i.param));
                         });

}  // namespace
}  // namespace veldra
