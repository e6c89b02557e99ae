// A whole run with tributaries, a withdrawal and an outlet structure: the lateral
// flows of every step are those of the tributaries less the withdrawal, and the stored
// volume follows the inflow minus the outflow summed step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "main/whole_runs_fixture.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;
using test::StepInfo;
using test::outlet_outflow;
using test::stored_volume;

// Days 1 to 2.5 every 1/32 day, and 99999.
std::vector<double> wave_days() {
  std::vector<double> days;
  for (double t = 0.0; t <= 1.5; t += 1.0 / 32.0) days.push_back(1.0 + t);
  days.push_back(99999.0);
  return days;
}

// A flow of mean + amplitude x sin(2 pi (t - 1) + phase) on those days.
test::BoundarySeries wave(double mean, double amplitude, double phase) {
  return test::series_of(wave_days(), [=](int, double t) {
    const double q =
        mean + amplitude * std::sin(2.0 * std::numbers::pi * (std::min(t, 2.5) - 1.0) + phase);
    return std::vector<double>{test::round_for_field(q)};
  });
}

TEST(SourcesRuns, VolumeClosesWithTributariesWithdrawalsAndStructures) {
  // A 5 km flat channel of 10 segments (2..11) and 12 one-metre layers, water at 107.5 m.
  ModelInput m = test::model_with(1, 1, 10, 12);
  m.start_day = 1.0;
  m.end_day = 2.0;
  m.branches[0].segment_length = 500.0;
  m.branches[0].structures = {test::OutletStructure{}};
  m.waterbodies[0].water_surface = 107.5;
  m.max_steps = {600.0};
  test::Tributary by_density;
  by_density.segment = 4;
  test::Tributary by_elevation;
  by_elevation.placement = " SPECIFY";
  by_elevation.segment = 7;
  by_elevation.etop = 106.0;
  by_elevation.ebot = 103.0;
  m.tributaries = {by_density, by_elevation};
  test::Withdrawal w;
  w.segment = 6;
  w.elevation = 103.5;
  m.withdrawals = {w};

  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = wave(2.0, 0.5, 0.0);
  b(BoundaryKind::tributary_flow, 1) = wave(0.5, 0.3, 1.0);
  b(BoundaryKind::tributary_flow, 2) = wave(0.3, 0.2, 2.0);
  b(BoundaryKind::tributary_temperature, 1) = test::constant_series({0.0, 99999.0}, {4.0});
  b(BoundaryKind::tributary_temperature, 2) = test::constant_series({0.0, 99999.0}, {18.0});
  b(BoundaryKind::group_flow, 1) = test::constant_series({0.0, 99999.0}, {0.6});
  b(BoundaryKind::outlet_flow, 1) = test::constant_series({0.0, 99999.0}, {2.2});

  ModelRun run("sources_volume", m, b);
  const double v0 = stored_volume();
  double net = 0.0, throughput = 0.0, tributaries = 0.0, withdrawn = 0.0, elapsed = 0.0;
  long mismatches = 0;
  run.after_hydrodynamics([&](const StepInfo& s) {
    double qtr = 0.0, qwd = 0.0, lateral = 0.0;
    for (int n = 1; n <= NTRTOT; ++n) qtr += QTR(n);
    for (int j = 1; j <= NWDRAW; ++j) qwd += QWD(j);
    const double qout = outlet_outflow();
    for (int i = CUS(1); i <= DSEG(1); ++i)
      for (int k = KTSURF(1); k <= KBOT(i); ++k) lateral += QCELL(k, i);
    if (std::abs(lateral - (qtr - qwd)) > 1e-12 * (qtr + qwd)) ++mismatches;
    net += s.dlt * (QIN(1) + qtr - qout - qwd);
    throughput += s.dlt * (std::abs(QIN(1)) + qtr + qout + qwd);
    tributaries += s.dlt * qtr;
    withdrawn += s.dlt * qwd;
    elapsed += s.dlt;
  });
  run.run_to_end();
  const double change = stored_volume() - v0;
  run.finish();

  EXPECT_EQ(mismatches, 0);
  EXPECT_NEAR(elapsed, 86400.0, 2.0);
  EXPECT_NEAR(tributaries, 0.8 * elapsed, 0.01 * 0.8 * elapsed);
  EXPECT_NEAR(withdrawn, 0.6 * elapsed, 1e-12 * 0.6 * elapsed);
  EXPECT_GT(throughput, 4e5);
  EXPECT_NEAR(change, net, 1e-9 * throughput);
}

// A side branch (2: segments 14..17) whose downstream end joins segment 5 of the main
// branch (1: segments 2..11) with a head boundary; both have inflows, the main branch an
// outlet structure. What leaves the side branch through its downstream face in one step
// enters the junction segment in the next, so at the end the volume of the last step is
// still on its way.
TEST(SourcesRuns, VolumeClosesAcrossAHeadBoundaryJunction) {
  ModelInput m = test::head_boundary_junction();
  test::Tributary t;
  t.segment = 8;
  m.tributaries = {t};

  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = wave(2.0, 0.5, 0.0);
  b(BoundaryKind::inflow, 2) = wave(1.0, 0.4, 1.5);
  b(BoundaryKind::tributary_flow, 1) = wave(0.4, 0.2, 0.5);
  b(BoundaryKind::outlet_flow, 1) = test::constant_series({0.0, 99999.0}, {3.4});

  ModelRun run("sources_junction_volume", m, b);
  ASSERT_TRUE(DHEAD(2));
  ASSERT_EQ(DNJOINBR(2), 1);
  const double v0 = stored_volume();
  double net = 0.0, throughput = 0.0;
  run.after_hydrodynamics([&](const StepInfo& s) {
    const double qout = outlet_outflow();
    const double qin = QIN(1) + QIN(2) + QTR(1);
    net += s.dlt * (qin - qout);
    throughput += s.dlt * (qin + qout);
  });
  run.run_to_end();
  double pending = 0.0;
  for (int k = 1; k <= NLAY; ++k) pending += QDNJOIN(k, 2);
  const double change = stored_volume() - v0;
  run.finish();

  EXPECT_EQ(DNJUNCSEG(2), 5);
  EXPECT_GT(throughput, 5e5);
  EXPECT_NEAR(change + pending, net, 1e-9 * throughput);
}

}  // namespace
}  // namespace veldra
