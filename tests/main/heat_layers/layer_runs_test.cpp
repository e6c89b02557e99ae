// Whole runs through the layer and segment adjustment: the stored volume of a
// channel with a varying inflow and an outlet structure follows the inflow
// minus the outflow step by step, with and without surface layers coming and
// going; a filling reservoir adds layers and brings its shallow upstream
// segments back, a draining one gives them up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "main/step/time_loop.hpp"
#include "main/whole_runs_fixture.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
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

// The active upstream segment that the layer test gives branch b with the
// surface in layer kt: just below the last segment with fewer than NLAYMIN
// layers.
int expected_upstream_segment(int b, int kt) {
  int cus = USEG(b);
  for (int i = USEG(b); i <= DSEG(b); ++i)
    if (KBOT(i) - kt < NLAYMIN(b) - 1) cus = i + 1;
  return cus;
}

// Largest Z over the active segments of waterbody 1.
double lowest_surface() {
  double z = -1000.0;
  for (int i = CUS(1); i <= DSEG(1); ++i) z = std::max(z, Z(i));
  return z;
}

// A 5 km flat rectangular channel of 10 segments and 12 one-metre layers
// (bottom 100 m, water at 107.5 m: surface layer 5, half a layer above its
// top) with one outlet structure of constant flow `outflow` and an inflow of
// outflow + amplitude x cos(2 pi (t - 1)), so the level swings by
// amplitude x 86400 / (2 pi x 1e5) about its start.
using Channel = test::ModelCase;

Channel channel(double outflow, double amplitude, double days) {
  Channel c;
  ModelInput& m = c.m;
  m = test::model_with(1, 1, 10, 12);
  m.start_day = 1.0;
  m.end_day = 1.0 + days;
  m.branches[0].segment_length = 500.0;
  m.branches[0].structures = {test::OutletStructure{}};
  m.waterbodies[0].water_surface = 107.5;
  m.max_steps = {600.0};
  c.b = test::quiet_boundaries(m);
  std::vector<double> d;
  for (double t = 0.0; t <= days + 0.5; t += 1.0 / 64.0) d.push_back(1.0 + t);
  d.push_back(99999.0);
  c.b(BoundaryKind::inflow, 1) = test::series_of(d, [&](int, double t) {
    const double q = outflow + amplitude * std::cos(2.0 * std::numbers::pi *
                                                    (std::min(t, 1.0 + days + 0.5) - 1.0));
    return std::vector<double>{test::round_for_field(q)};
  });
  c.b(BoundaryKind::outlet_flow, 1) = test::constant_series({0.0, 99999.0}, {outflow});
  return c;
}

struct Closure {
  double stored_change = 0.0;  // final minus initial stored volume, m^3
  double net_inflow = 0.0;     // sum over the steps of DLT x (inflow - outflow), m^3
  double throughput = 0.0;     // sum over the steps of DLT x (inflow + outflow), m^3
  int layers_added = 0, layers_removed = 0;
};

Closure run_channel(const char* name, const Channel& c) {
  Closure r;
  ModelRun run(name, c.m, c.b);
  const double v0 = stored_volume();
  int kt = KTSURF(1);
  run.after_hydrodynamics([&](const StepInfo& s) {
    const double qin = QIN(1), qout = outlet_outflow();
    r.net_inflow += s.dlt * (qin - qout);
    r.throughput += s.dlt * (std::abs(qin) + std::abs(qout));
  });
  run.after_step([&](const StepInfo&) {
    if (KTSURF(1) < kt) r.layers_added += kt - KTSURF(1);
    if (KTSURF(1) > kt) r.layers_removed += KTSURF(1) - kt;
    kt = KTSURF(1);
  });
  run.run_to_end();
  r.stored_change = stored_volume() - v0;
  run.finish();
  return r;
}

TEST(LayerRuns, VolumeClosesWithoutLayerChanges) {
  const Channel c = channel(2.0, 1.0, 1.0);  // +-0.14 m
  const Closure r = run_channel("layers_volume_fixed", c);
  EXPECT_EQ(r.layers_added, 0);
  EXPECT_EQ(r.layers_removed, 0);
  EXPECT_GT(r.throughput, 3e5);
  EXPECT_NEAR(r.stored_change, r.net_inflow, 1e-9 * r.throughput);
}

TEST(LayerRuns, VolumeClosesWithLayerChanges) {
  const Channel c = channel(4.0, 5.0, 2.0);  // +-0.69 m: across the tops of layers 4 and 5
  const Closure r = run_channel("layers_volume_moving", c);
  EXPECT_GE(r.layers_added, 2);
  EXPECT_GE(r.layers_removed, 1);
  EXPECT_GT(r.throughput, 1e6);
  EXPECT_NEAR(r.stored_change, r.net_inflow, 1e-6 * r.throughput);
}

// A flat reservoir of 10 segments of 1 km and 14 one-metre layers (bottom
// 100 m) whose three upstream segments are shallow: their bottoms lie at
// 109, 108 and 107 m (bottom layers 5, 6 and 7); the others reach layer 13.
// A segment stays active while it holds NLAYMIN = 2 layers.
ModelInput reservoir(double surface) {
  ModelInput m = test::model_with(1, 1, 10, 14);
  m.start_day = 1.0;
  m.end_day = 2.0;
  m.branches[0].min_layers = 2;
  m.waterbodies[0].water_surface = surface;
  m.waterbodies[0].cross_section.width_at = [](int segment, int layer) {
    const int s = std::max(segment, 2);
    const int kb = s == 2 ? 5 : s == 3 ? 6 : s == 4 ? 7 : 13;
    return layer >= 2 && layer <= kb ? 20.0 : 0.0;
  };
  m.max_steps = {600.0};
  return m;
}

struct GridHistory {
  int kt_first = 0, kt_last = 0, kt_min = 100, kt_max = 0;
  int cus_first = 0, cus_last = 0;
  int steps = 0;
  int cells_first = 0;  // active cells at the start
  int ncellact = 0, ncellmax = 0, ncellmin = 0;  // the run's count and extremes at the end
};

// Runs to the end; after every step the active upstream segment must be the
// one the layer test gives for the surface layer, neither the add nor the
// subtract test may still hold for the lowest water surface, and the heat in
// the active cells must equal the branch's heat account, whose reference heat
// follows the segments that come and go.
GridHistory run_reservoir(const char* name, const ModelInput& m, const BoundaryInput& b) {
  GridHistory h;
  ModelRun run(name, m, b);
  h.kt_first = h.kt_last = KTSURF(1);
  h.cus_first = h.cus_last = CUS(1);
  for (int i = CUS(1); i <= DSEG(1); ++i) h.cells_first += std::max(0, KBOT(i) - KTSURF(1) + 1);
  run.after_step([&](const StepInfo& s) {
    const int kt = KTSURF(1);
    SCOPED_TRACE(::testing::Message() << "step " << s.step << " day " << JDAY << " KT " << kt);
    ASSERT_EQ(CUS(1), expected_upstream_segment(1, kt));
    const double zlow = lowest_surface();
    ASSERT_TRUE(std::isfinite(zlow));
    if (kt != 2) {
      EXPECT_GE(zlow, -0.85 * HLAY(kt - 1, 1));
    }
    EXPECT_LE(zlow, 0.6 * HLAY(kt, 1));
    EXPECT_NEAR(ESBR(1), ETBR(1), 1e-8 * ESBR(1));
    h.kt_min = std::min(h.kt_min, kt);
    h.kt_max = std::max(h.kt_max, kt);
    h.kt_last = kt;
    h.cus_last = CUS(1);
    ++h.steps;
  });
  run.run_to_end();
  h.ncellact = NCELLACT;
  h.ncellmax = NCELLMAX;
  h.ncellmin = NCELLMIN;
  run.finish();
  return h;
}

TEST(LayerRuns, FillingReservoirAddsLayersAndSegments) {
  const ModelInput m = reservoir(107.5);  // surface layer 7, segments 5 to 11 active
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {6.0});
  b(BoundaryKind::inflow_temperature, 1) = test::constant_series({0.0, 99999.0}, {20.0});
  const GridHistory h = run_reservoir("layers_filling", m, b);
  EXPECT_GT(h.steps, 0);
  EXPECT_EQ(h.kt_first, 7);
  EXPECT_EQ(h.cus_first, 5);
  EXPECT_LE(h.kt_last, 5);   // at least two layers added ...
  EXPECT_LE(h.cus_last, 3);  // ... and two segments back
  EXPECT_EQ(h.kt_max, h.kt_first);  // the water only rose
  // Every added layer adds one surface cell per active segment.
  EXPECT_EQ(h.ncellmin, h.cells_first);
  EXPECT_GT(h.ncellact, h.cells_first);
  EXPECT_EQ(h.ncellmax, h.ncellact);
}

TEST(LayerRuns, DrainingReservoirRemovesLayersAndSegments) {
  ModelInput m = reservoir(110.5);  // surface layer 4, every segment active
  m.branches[0].structures = {test::OutletStructure{}};
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::outlet_flow, 1) = test::constant_series({0.0, 99999.0}, {6.0});
  const GridHistory h = run_reservoir("layers_draining", m, b);
  EXPECT_GT(h.steps, 0);
  EXPECT_EQ(h.kt_first, 4);
  EXPECT_EQ(h.cus_first, 2);
  EXPECT_GE(h.kt_last, 6);   // at least two layers given up ...
  EXPECT_GE(h.cus_last, 4);  // ... and two segments left
  EXPECT_EQ(h.kt_min, h.kt_first);  // the water only fell
  // Every subtracted layer removes one surface cell per remaining segment.
  EXPECT_EQ(h.ncellmax, h.cells_first);
  EXPECT_LT(h.ncellact, h.cells_first);
  EXPECT_GT(h.ncellact, 0);
  EXPECT_EQ(h.ncellmin, h.ncellact);
}

// The reservoir above at 107.5 m (surface layer 7, segments 5 to 11 active) at 10 degC,
// without surface heat exchange, filled for 1.2 days by a river of 4 degC to about 110.6 m
// (surface layer 4, every segment back), then drained through its outlet to about 106.7 m
// (surface layer 8, three segments gone): the cold river sinks under the warm water, so the
// vertical flow is downward and far faster than the mixing. Every temperature stays within
// [4, 10], for either scheme and any implicit weight, and the water held equals the
// reference volume plus what crossed the boundaries, also as segments come and go.
TEST(LayerRuns, FillingAndDrainingKeepsTemperaturesInRangeAndTheVolumeOnItsReference) {
  ModelInput m = reservoir(107.5);
  m.end_day = 4.0;
  m.branches[0].structures = {test::OutletStructure{}};
  m.waterbodies[0].radiation_input = test::OFF;
  BoundaryInput b = test::quiet_boundaries(m);
  auto ramp = [](double filling, double draining) {
    return test::series_of({0.0, 2.2, 2.3, 99999.0}, [=](int r, double) {
      return std::vector<double>{r < 2 ? filling : draining};
    });
  };
  b(BoundaryKind::inflow, 1) = ramp(6.0, 2.0);
  b(BoundaryKind::inflow_temperature, 1) = test::constant_series({0.0, 99999.0}, {4.0});
  b(BoundaryKind::outlet_flow, 1) = ramp(0.0, 8.0);
  const double lo = 4.0, hi = 10.0;
  const struct {
    const char* scheme;
    double theta;
  } cases[] = {{"  UPWIND", 0.0}, {"  UPWIND", 0.55}, {"  UPWIND", 1.0},
               {"ULTIMATE", 0.0}, {"ULTIMATE", 0.55}, {"ULTIMATE", 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scheme << " theta " << c.theta);
    m.waterbodies[0].scheme = c.scheme;
    m.waterbodies[0].implicit_weight = c.theta;
    ModelRun run("layers_fill_drain_bounds", m, b);
    const double reference0 = VOLREFB(1);
    ASSERT_NEAR(reference0, stored_volume(), 1e-12 * reference0);
    double throughput = 0.0, excursion = 0.0, volume_error = 0.0;
    int kt_min = KTSURF(1), kt_max = KTSURF(1), cus_min = CUS(1), cus_max = CUS(1);
    int cus_last = CUS(1);
    bool returned = false, left = false;
    run.after_hydrodynamics([&](const StepInfo& s) {
      throughput += s.dlt * (std::abs(QIN(1)) + std::abs(outlet_outflow()));
    });
    run.after_step([&](const StepInfo&) {
      const int kt = KTSURF(1);
      for (int i = CUS(1); i <= DSEG(1); ++i)
        for (int k = kt; k <= KBOT(i); ++k)
          excursion = std::max({excursion, T2(k, i) - hi, lo - T2(k, i)});
      volume_error = std::max(volume_error, std::abs(stored_volume() - VOLREFB(1) - VOLTBR(1)));
      kt_min = std::min(kt_min, kt);
      kt_max = std::max(kt_max, kt);
      cus_min = std::min(cus_min, CUS(1));
      cus_max = std::max(cus_max, CUS(1));
      returned = returned || CUS(1) < cus_last;
      left = left || CUS(1) > cus_last;
      cus_last = CUS(1);
    });
    run.run_to_end();
    // The run passes through what it is meant to: layers and segments come and go.
    EXPECT_LE(kt_min, 4);
    EXPECT_GE(kt_max, 8);
    EXPECT_EQ(cus_min, 2);
    EXPECT_GE(cus_max, 5);
    EXPECT_TRUE(returned && left);
    EXPECT_GT(std::abs(VOLREFB(1) - reference0), 1e4);  // the grid changes moved water
    EXPECT_GT(throughput, 1e6);
    EXPECT_LE(excursion, 1e-12 * (hi - lo));
    EXPECT_LE(volume_error, 1e-6 * throughput);
    EXPECT_NEAR(VOLSBR(1), VOLTBR(1), 1e-6 * throughput);  // the listed volume error
    testing::internal::CaptureStdout();
    run.finish();
    testing::internal::GetCapturedStdout();
  }
}

// Segments leave the sloping branch as it drains and return as it fills. A returning
// segment, and the new boundary segment upstream of it, take the water-surface elevation
// of the old upstream segment, not its Z on the tilted grid; segments never return while
// the water falls nor leave while it rises. With NLAYMIN = 1 a column lowered below its
// bottom leaves once its water has fallen below that bottom, and the run ends normally.
TEST(LayerRuns, SlopedBranchDrainsAndFillsWithoutWaterSteps) {
  const double refill = 3.0;
  for (const int nlaymin : {2, 1}) {
    SCOPED_TRACE(testing::Message() << "NLAYMIN " << nlaymin);
    const test::ModelCase c = test::sloped_reservoir(nlaymin, refill);
    ModelRun run("layers_sloped_drain_fill", c.m, c.b);
    int cus = CUS(1), returns = 0, departures = 0, lowered_steps = 0;
    double worst_step = 0.0, volume_error = 0.0, throughput = 0.0;
    run.after_hydrodynamics([&](const StepInfo& s) {
      throughput += s.dlt * (std::abs(QIN(1)) + std::abs(outlet_outflow()));
    });
    // The first step settles the initial grid: a level surface on the tilted layers.
    ASSERT_TRUE(run.step());
    cus = CUS(1);
    run.after_step([&](const StepInfo& s) {
      SCOPED_TRACE(testing::Message() << "day " << JDAY);
      const int kt = KTSURF(1);
      auto level = [&](int i) { return ELTOP(kt, i) - Z(i) * BRCOS(1); };
      if (CUS(1) < cus) {
        ++returns;
        EXPECT_GT(s.day_start, refill) << "a segment returned while the water fell";
        for (int i = CUS(1) - 1; i < cus; ++i)
          worst_step = std::max(worst_step, std::abs(level(i) - level(cus)));
      }
      if (CUS(1) > cus) {
        ++departures;
        EXPECT_LT(s.day_start, refill) << "a segment left while the water rose";
      }
      cus = CUS(1);
      for (int i = CUS(1); i <= DSEG(1); ++i)
        if (KBOT(i) > KBOTORIG(i)) {
          ++lowered_steps;
          break;
        }
      volume_error = std::max(volume_error, std::abs(stored_volume() - VOLREFB(1) - VOLTBR(1)));
    });
    run.run_to_end();
    EXPECT_GE(departures, 2);
    EXPECT_GE(returns, 2);
    EXPECT_LE(returns, departures + 1);
    EXPECT_LT(worst_step, 1e-9);
    EXPECT_EQ(lowered_steps > 0, nlaymin == 1);
    EXPECT_LE(volume_error, 1e-6 * throughput);
    testing::internal::CaptureStdout();
    run.finish();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Normal termination"), std::string::npos);
  }
}

// The grid-change lines of the snapshot listing and the bottom-change warnings are written
// from the time loop; with the listing on, layers and segments that come and go allocate
// nothing after the first step.
TEST(LayerRuns, LayerChangesAllocateNothing) {
  for (const bool filling : {true, false}) {
    ModelInput m = reservoir(filling ? 107.5 : 110.5);
    m.waterbodies[0].snapshot.word = test::ON;
    m.waterbodies[0].snapshot.freqs = {10.0};
    if (!filling) m.branches[0].structures = {test::OutletStructure{}};
    BoundaryInput b = test::quiet_boundaries(m);
    if (filling) {
      b(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {6.0});
      b(BoundaryKind::inflow_temperature, 1) = test::constant_series({0.0, 99999.0}, {20.0});
    } else {
      b(BoundaryKind::outlet_flow, 1) = test::constant_series({0.0, 99999.0}, {6.0});
    }
    ModelRun run(filling ? "layers_filling_alloc" : "layers_draining_alloc", m, b);
    ASSERT_TRUE(run_one_step());
    const int kt0 = KTSURF(1);
    long allocations = 0;
    {
      test::AllocationCounter counter;
      while (run_one_step()) {
      }
      allocations = counter.count();
    }
    EXPECT_NE(KTSURF(1), kt0) << (filling ? "filling" : "draining");
    EXPECT_EQ(allocations, 0) << (filling ? "filling" : "draining");
    run.finish();
  }
}

}  // namespace
}  // namespace veldra
