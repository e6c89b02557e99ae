// The entries of the branch connections on the river and the lake of
// joined_waterbodies.hpp, set up by the start-up and given hand-set values: boundary
// columns, the face velocities of a continuation, junction momentum, connection flows and
// transport.
//
// At the start both waterbodies hold water at 104.2 m with surface layer 5. The lake's
// layers are 2.5 m thick: layer 5 from 100 m (its surface cell up to 104.2 m), 6 from
// 97.5 m, 7 from 95 m. The river's are 1 m thick: with its bottom at 95 m layer k lies
// from 108 - k to 109 - k (its surface cell 5 from 103 m); with the bottom at 95.3 m (the
// spill) 0.3 m higher, so that its layers 9 and 11 straddle the lake's interfaces.
#include "transport/branch_connections.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "main/heat_layers/heat_stages.hpp"
#include "main/step/time_step.hpp"
#include "state/branch_loops.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
#include "support/run_harness.hpp"
#include "transport/connection_arrays.hpp"
#include "transport/joined_waterbodies.hpp"

namespace veldra {
namespace {

using test::Joint;
using test::ModelRun;

constexpr int kTracer = 2;  // the generic constituent, computed
constexpr int kSolids = 1;  // dissolved solids, not computed

// The model of a joint started in its own scratch directory, with the current junction
// segments that every pass sets first.
struct Started {
  Started(Joint joint, const char* name) : m(test::joined_waterbodies(joint)), run(name, m) {
    update_junction_segments();
  }
  test::ModelInput m;
  ModelRun run;
};

// Distinct values in every layer of column i: T2 = 30 - k, TOLD = T2 + 0.5, the tracer
// 100 + k, dissolved solids 50 + k.
void mark_column(int i) {
  for (int k = 1; k <= NLAY; ++k) {
    T2(k, i) = 30.0 - k;
    TOLD(k, i) = 30.5 - k;
    CONCOLD(k, i, kTracer) = 100.0 + k;
    CONCOLD(k, i, kSolids) = 50.0 + k;
  }
}

// Boundary cell (k, ib) holds the values of connected cell (j, js).
void expect_copy(int k, int ib, int j, int js) {
  SCOPED_TRACE("boundary layer " + std::to_string(k));
  EXPECT_EQ(T2(k, ib), T2(j, js));
  EXPECT_EQ(TOLD(k, ib), TOLD(j, js));
  EXPECT_EQ(CONCOLD(k, ib, kTracer), CONCOLD(j, js, kTracer));
  EXPECT_EQ(CONCNEW(k, ib, kTracer), CONCOLD(j, js, kTracer));
  EXPECT_EQ(CONC(k, ib, kTracer), CONCOLD(j, js, kTracer));
}

// Boundary cell (k, ib) holds the mean of connected cells (j, js) and (j + 1, js) with the
// weights a and 1 - a (the lake's layers are equally wide).
void expect_mean(int k, int ib, int j, int js, double a) {
  SCOPED_TRACE("boundary layer " + std::to_string(k));
  auto mean = [&](double top, double below) { return a * top + (1.0 - a) * below; };
  EXPECT_NEAR(T2(k, ib), mean(T2(j, js), T2(j + 1, js)), 1e-12);
  EXPECT_NEAR(TOLD(k, ib), mean(TOLD(j, js), TOLD(j + 1, js)), 1e-12);
  EXPECT_NEAR(CONCOLD(k, ib, kTracer), mean(CONCOLD(j, js, kTracer), CONCOLD(j + 1, js, kTracer)),
              1e-12);
  EXPECT_EQ(CONC(k, ib, kTracer), CONCOLD(k, ib, kTracer));
  EXPECT_EQ(CONCNEW(k, ib, kTracer), CONCOLD(k, ib, kTracer));
}

// The spilling lake gives the river's upstream boundary column the values of the layers
// each river layer overlaps; the uncomputed constituent is left alone.
TEST(BranchConnections, UpstreamBoundaryColumnTakesTheOverlappedLakeLayers) {
  const Started started(Joint::spill, "connections_upstream_head");
  const int js = UPJUNCSEG(2), i0 = CUS(2) - 1;
  ASSERT_EQ(js, 7);
  ASSERT_TRUE(upstream_waterbody_connection(2, 2));
  mark_column(js);
  for (int k = 1; k <= NLAY; ++k) CONCOLD(k, i0, kSolids) = 77.0;
  set_branch_indices(2, 2);
  upstream_connection_head();
  EXPECT_EQ(LBRJ, 1);
  // River layers 5 to 8 (from 100.3 m up) lie in the lake's surface layer 5, 10 in lake
  // layer 6, 12 and 13 in 7; 9 straddles 100 m (0.3 m above, 0.7 m below), 11 straddles
  // 97.5 m (0.8 m above, 0.2 m below).
  for (int k : {5, 6, 7, 8}) expect_copy(k, i0, 5, js);
  expect_mean(9, i0, 5, js, 0.3);
  expect_copy(10, i0, 6, js);
  expect_mean(11, i0, 6, js, 0.8);
  for (int k : {12, 13}) expect_copy(k, i0, 7, js);
  for (int k = 1; k <= NLAY; ++k) EXPECT_EQ(CONCOLD(k, i0, kSolids), 77.0) << k;

  // A lake column that ends at 97.5 m: river layer 11 takes the part of lake layer 6 it
  // overlaps, and the river layers below the lake's bottom its deepest overlapped layer 6
  // (never the cell below the bottom).
  KBOT(js) = 6;
  T2(7, js) = 99.0;
  upstream_connection_head();
  expect_copy(10, i0, 6, js);
  EXPECT_NEAR(T2(11, i0), T2(6, js), 1e-12);
  for (int k : {12, 13}) expect_copy(k, i0, 6, js);

  // Without any width in the part that river layer 11 overlaps there is nothing to average
  // by: the layer copies the lake layer it overlaps, with no 0/0.
  BWIDTH(6, js) = 0.0;
  upstream_connection_head();
  expect_copy(11, i0, 6, js);
}

TEST(BranchConnections, DownstreamBoundaryColumnTakesTheOverlappedLakeLayers) {
  const Started started(Joint::side_inflow, "connections_downstream_head");
  const int js = DNJUNCSEG(1), i1 = DSEG(1) + 1;
  ASSERT_EQ(js, 13);
  mark_column(js);
  set_branch_indices(1, 1);
  downstream_connection_head();
  EXPECT_EQ(LBRJ, 2);
  // River layers 5 to 8 (from 100 m up) in lake layer 5, 9 and 10 in 6, 11 straddles
  // 97.5 m by halves, 12 and 13 in 7.
  for (int k : {5, 6, 7, 8}) expect_copy(k, i1, 5, js);
  for (int k : {9, 10}) expect_copy(k, i1, 6, js);
  expect_mean(11, i1, 6, js, 0.5);
  for (int k : {12, 13}) expect_copy(k, i1, 7, js);
}

// The face velocities of the lake, which continues the river: the flow through each lake
// layer of the face is the flow of the river layers that overlap it, the whole flow
// arrives, and the lake layers below the river's bottom get none.
TEST(BranchConnections, ContinuationFaceCarriesTheOverlappedFlows) {
  const Started started(Joint::continuation, "connections_interpolation");
  const int js = DSEG(1), iu = CUS(2);
  ASSERT_TRUE(upstream_waterbody_continuation(2, 2));
  ASSERT_EQ(UPJUNCSEG(2), js);
  auto river_flow = [&](int j) { return U(j, js) * (j == 5 ? BHRKT1(js) : BHFACE(j, js)); };
  auto lake_flow = [&](int k) { return U(k, iu - 1) * (k == 5 ? BHRKT1(iu - 1) : BHFACE(k, iu - 1)); };
  double total = 0.0;
  for (int j = 5; j <= 13; ++j) {
    U(j, js) = 0.01 * j;
    total += river_flow(j);
  }
  for (int k = 1; k <= NLAY; ++k) U(k, iu - 1) = 7.0;
  set_branch_indices(2, 2);
  upstream_connection_interpolation();
  EXPECT_EQ(LBRJ, 1);
  // Lake layer 5 (down to 100 m) takes river layers 5 to 8, layer 6 (to 97.5 m) 9, 10 and
  // half of 11, layer 7 the other half of 11, 12 and 13.
  const auto expect_layers = [&] {
    EXPECT_NEAR(lake_flow(5), river_flow(5) + river_flow(6) + river_flow(7) + river_flow(8),
                1e-13);
    EXPECT_NEAR(lake_flow(6), river_flow(9) + river_flow(10) + 0.5 * river_flow(11), 1e-13);
    EXPECT_NEAR(lake_flow(7), 0.5 * river_flow(11) + river_flow(12) + river_flow(13), 1e-13);
  };
  expect_layers();
  double sum = 0.0;
  for (int k = 5; k <= KBOT(iu); ++k) sum += lake_flow(k);
  EXPECT_NEAR(sum, total, 1e-14 * total);
  for (int k = 8; k <= KBOT(iu); ++k) EXPECT_EQ(U(k, iu - 1), 0.0) << k;

  // Reversed flow: the same proportions, negative.
  for (int j = 5; j <= 13; ++j) U(j, js) = -U(j, js);
  upstream_connection_interpolation();
  expect_layers();
  EXPECT_LT(lake_flow(6), 0.0);
}

// Volumes of the last step through the river's downstream face: row k carries k m^3/s
// at the temperature 10 + k and the tracer 2 k.
void set_river_crossing(int b, int first, int last) {
  for (int k = 1; k <= NLAY; ++k) QDNJOIN(k, b) = TQDNJOIN(k, b) = CQDNJOIN(k, kTracer, b) = 0.0;
  for (int k = first; k <= last; ++k) {
    QDNJOIN(k, b) = k * DLT;
    TQDNJOIN(k, b) = QDNJOIN(k, b) * (10.0 + k);
    CQDNJOIN(k, kTracer, b) = QDNJOIN(k, b) * 2.0 * k;
  }
}

// The connection flows of the river's downstream end (branch 1) in a new pass, with the
// crossing of set_river_crossing over steps of 300 s.
void river_downstream_flows() {
  clear_connection_flows();
  set_branch_indices(1, 1);
  downstream_connection_flows();
}

// The river's end joins lake segment 13 with a head boundary: the volume that crossed its
// face in the last step enters the lake's layers by overlap, all of it, and the heat and
// tracer that came with it enter where the water went, with nothing left of an earlier
// walk.
TEST(BranchConnections, ConnectionFlowsAndTransportMoveTheCrossingWithTheWater) {
  const Started started(Joint::side_inflow, "connections_flows");
  const int js = DNJUNCSEG(1);
  ASSERT_TRUE(downstream_waterbody_connection(1, 1));
  ASSERT_EQ(KBOT(DSEG(1) + 1), 13);
  DLT = 300.0;
  set_river_crossing(1, 5, 13);
  const auto walk = [&] {
    for (int k = 1; k <= NLAY; ++k) {
      QDNCONN(k, js) = 123.0;  // left by an earlier pass
      QCELL(k, js) = 0.0;
      TSSHEAT(k, js) = 0.0;
      CEXTSRC(k, js, kTracer) = 0.0;
    }
    river_downstream_flows();
    downstream_connection_transport(TQDNJOIN.slice(1), TSSHEAT);
    downstream_connection_transport(CQDNJOIN.slice(1).slice(kTracer), CEXTSRC.slice(kTracer));
  };
  walk();
  // Lake layer 5 takes river rows 5 to 8, 6 rows 9, 10 and half of 11, 7 the rest.
  EXPECT_NEAR(QDNCONN(5, js), 5.0 + 6.0 + 7.0 + 8.0, 1e-12);
  EXPECT_NEAR(QDNCONN(6, js), 9.0 + 10.0 + 5.5, 1e-12);
  EXPECT_NEAR(QDNCONN(7, js), 5.5 + 12.0 + 13.0, 1e-12);
  EXPECT_NEAR(TSSHEAT(6, js), 9.0 * 19.0 + 10.0 * 20.0 + 5.5 * 21.0, 1e-10);
  EXPECT_NEAR(CEXTSRC(7, js, kTracer), 5.5 * 22.0 + 12.0 * 24.0 + 13.0 * 26.0, 1e-10);
  double q = 0.0, h = 0.0;
  for (int k = 1; k <= NLAY; ++k) {
    if (k < 5 || k > 7) {
      EXPECT_EQ(QDNCONN(k, js), 0.0) << k;
      EXPECT_EQ(TSSHEAT(k, js), 0.0) << k;
    }
    EXPECT_EQ(QCELL(k, js), QDNCONN(k, js)) << k;
    q += QDNCONN(k, js);
    h += TSSHEAT(k, js);
  }
  double sent = 0.0, sent_heat = 0.0;
  for (int k = 5; k <= 13; ++k) {
    sent += QDNJOIN(k, 1) / DLT;
    sent_heat += TQDNJOIN(k, 1) / DLT;
  }
  EXPECT_NEAR(q, sent, 1e-13 * sent);
  EXPECT_NEAR(h, sent_heat, 1e-13 * sent_heat);

  // Only row 12 carried water: only lake layer 7 gets water and heat.
  set_river_crossing(1, 12, 12);
  walk();
  for (int k = 1; k <= NLAY; ++k) {
    EXPECT_NEAR(QDNCONN(k, js), k == 7 ? 12.0 : 0.0, 1e-12) << k;
    EXPECT_NEAR(TSSHEAT(k, js), k == 7 ? 12.0 * 22.0 : 0.0, 1e-10) << k;
  }

  // A lake column that ends at 97.5 m: the river rows below its bottom enter its bottom
  // layer, so none of the river's water is lost.
  set_river_crossing(1, 5, 13);
  KBOT(js) = 6;
  walk();
  EXPECT_NEAR(QDNCONN(6, js), 9.0 + 10.0 + 11.0 + 12.0 + 13.0, 1e-12);
  EXPECT_EQ(QDNCONN(7, js), 0.0);
  EXPECT_NEAR(TSSHEAT(6, js), 9.0 * 19.0 + 10.0 * 20.0 + 11.0 * 21.0 + 12.0 * 22.0 + 13.0 * 23.0,
              1e-10);

  // The entries allocate nothing.
  test::AllocationCounter counter;
  walk();
  EXPECT_EQ(counter.count(), 0);
}

// The lake's segments up to 13 have left the grid: the river's end is connected at the
// lake's current upstream segment 14, whose column gives the boundary values and takes
// the flows; the search finds the lake's branch there.
TEST(BranchConnections, TheConnectedColumnIsTheCurrentJunctionSegment) {
  const Started started(Joint::side_inflow, "connections_current_segment");
  ASSERT_EQ(BRCARD4(1), 13);
  CUS(2) = 14;
  update_junction_segments();
  ASSERT_EQ(DNJUNCSEG(1), 14);
  mark_column(14);
  for (int k = 1; k <= NLAY; ++k) T2(k, 13) = TOLD(k, 13) = 99.0;
  set_branch_indices(1, 1);
  LBRJ = 0;
  downstream_connection_head();
  EXPECT_EQ(LBRJ, 2);
  for (int k : {5, 6, 7, 8}) expect_copy(k, DSEG(1) + 1, 5, 14);
  DLT = 300.0;
  set_river_crossing(1, 5, 13);
  river_downstream_flows();
  double at13 = 0.0, at14 = 0.0;
  for (int k = 1; k <= NLAY; ++k) {
    at13 += QDNCONN(k, 13);
    at14 += QDNCONN(k, 14);
  }
  EXPECT_EQ(at13, 0.0);
  EXPECT_NEAR(at14, 81.0, 1e-12);  // 5 + 6 + ... + 13 m^3/s
}

// The spill: the volume that entered the river through its upstream face leaves the
// lake's layers.
TEST(BranchConnections, UpstreamConnectionFlowsLeaveTheLake) {
  const Started started(Joint::spill, "connections_upstream_flows");
  const int js = UPJUNCSEG(2);
  DLT = 300.0;
  for (int k = 1; k <= NLAY; ++k) QUPJOIN(k, 2) = TQUPJOIN(k, 2) = QCELL(k, js) = 0.0;
  for (int k = 5; k <= KBOT(CUS(2) - 1); ++k) {
    QUPJOIN(k, 2) = 2.0 * DLT;
    TQUPJOIN(k, 2) = QUPJOIN(k, 2) * 15.0;
  }
  clear_connection_flows();
  set_branch_indices(2, 2);
  upstream_connection_flows();
  for (int k = 1; k <= NLAY; ++k) TSSHEAT(k, js) = 0.0;
  upstream_connection_transport(TQUPJOIN.slice(2), TSSHEAT);
  // River rows 5 to 8 and 0.3 of row 9 come from lake layer 5.
  EXPECT_NEAR(QUPCONN(5, js), 2.0 * 4.3, 1e-12);
  EXPECT_NEAR(QCELL(5, js), -2.0 * 4.3, 1e-12);
  EXPECT_NEAR(TSSHEAT(5, js), -2.0 * 4.3 * 15.0, 1e-10);
  double q = 0.0;
  for (int k = 1; k <= NLAY; ++k) q += QCELL(k, js);
  EXPECT_NEAR(q, -2.0 * (KBOT(CUS(2) - 1) - 4), 1e-12);
}

// Heat that left the river in the last step enters the lake once, whatever the number of
// rows it crossed in, before the heat and volume terms are summed; the lake's terms are
// what its cells received.
TEST(BranchConnections, ConnectionHeatIsEnteredOncePerBranchEnd) {
  const Started started(Joint::side_inflow, "connections_heat_once");
  const int js = DNJUNCSEG(1);
  DLT = 300.0;
  set_river_crossing(1, 5, 13);
  for (int k = 1; k <= NLAY; ++k) QDNFACE(k, 1) = 0.0;
  river_downstream_flows();
  TSSHEAT.fill(0.0);
  const double heat0 = HEATDHB(2), volume0 = VOLDHB(2);
  set_branch_indices(1, 1);
  heat_source_terms();
  double entered = 0.0, sent = 0.0, volume = 0.0;
  for (int k = 1; k <= NLAY; ++k) entered += TSSHEAT(k, js);
  for (int k = 5; k <= 13; ++k) {
    sent += TQDNJOIN(k, 1);
    volume += QDNJOIN(k, 1);
  }
  EXPECT_NEAR(entered * DLT, sent, 1e-13 * sent);
  EXPECT_NEAR(HEATDHB(2) - heat0, sent, 1e-13 * sent);
  EXPECT_NEAR(VOLDHB(2) - volume0, volume, 1e-13 * volume);
}

// On a sloped river the layer interfaces lie HLAY x BRCOS apart while the shares divide
// by HLAY: the shares of each row sum to the cosine of the slope, and so does the flow
// entered.
TEST(BranchConnections, SharesOnASlopedBranchSumToTheCosine) {
  test::ModelInput m = test::joined_waterbodies(Joint::side_inflow);
  m.branches[0].slope = 0.01;
  m.branches[0].segment_length = 100.0;
  ModelRun run("connections_sloped", m);
  update_junction_segments();  // as every pass does first
  ASSERT_LT(BRCOS(1), 1.0);
  const int js = DNJUNCSEG(1);
  DLT = 300.0;
  const int kb = KBOT(DSEG(1) + 1);
  set_river_crossing(1, KTSURF(1), kb);
  river_downstream_flows();
  double q = 0.0, sent = 0.0;
  for (int k = 1; k <= NLAY; ++k) q += QDNCONN(k, js);
  for (int k = KTSURF(1); k <= kb; ++k) sent += QDNJOIN(k, 1) / DLT;
  EXPECT_NEAR(q, BRCOS(1) * sent, 1e-12 * sent);
}

// The river's downstream end joins lake segment 13 in line or at right angles; its water
// (rows 5 to 8, all within the lake's surface layer 5) brings the lake's surface layer
// its momentum flux in line and only cross flow at right angles, the same when reversed.
TEST(BranchConnections, JunctionMomentumFromABranchOfAnotherWaterbody) {
  const Started started(Joint::side_inflow, "connections_momentum");
  const int js = DNJUNCSEG(1), id = DSEG(1);
  DLT = 300.0;
  KBOT(id + 1) = 8;
  double q = 0.0;
  const auto set_flows = [&](double sign) {
    q = 0.0;
    for (int k = 1; k <= NLAY; ++k) QDNJOIN(k, 1) = U(k, id) = 0.0;
    for (int k = 5; k <= 8; ++k) {
      const double area = k == 5 ? BHRKT1OLD(id) : BHFACE(k, id);
      U(k, id) = sign * 0.05 * k;
      QDNJOIN(k, 1) = U(k, id) * area * DLT;
      q += U(k, id) * area;
    }
  };
  const double flux = [&] {
    set_flows(1.0);
    return q * q / (BHRKT1OLD(js) * SEGLEN(js));
  }();
  const struct {
    const char* name;
    double angle, sign;
    double along, cross;
  } cases[] = {{"in line", 0.0, 1.0, flux, 0.0},
               {"in line, reversed", 0.0, -1.0, flux, 0.0},
               {"right angles", PI / 2.0, 1.0, 0.0, std::abs(q)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_flows(c.sign);
    for (int i = USEG(2) - 1; i <= DSEG(2) + 1; ++i) SEGORIENT(i) = 0.0;
    for (int i = USEG(1) - 1; i <= DSEG(1) + 1; ++i) SEGORIENT(i) = -c.angle;
    set_branch_indices(2, 2);
    branch_boundary_values();
    pressure_and_wind_forcing();
    EXPECT_EQ(ANGDIFF, c.angle);
    EXPECT_NEAR(JUNCMOMX(5, js), c.along, 1e-12 * flux);
    EXPECT_NEAR(JUNCQCROSS(5, js), c.cross, 1e-12 * std::abs(q));
    for (int k = 6; k <= NLAY; ++k) {
      EXPECT_EQ(JUNCMOMX(k, js), 0.0) << k;
      EXPECT_EQ(JUNCQCROSS(k, js), 0.0) << k;
    }
  }
}

}  // namespace
}  // namespace veldra
