// Whole runs of the heat transport and the balances: a closed basin keeps its
// heat; a reservoir that fills and then drains, on a flat and on a sloped
// branch, with columns of one layer coming and going, closes its water and
// heat accounts; two branches joined by a head boundary close theirs.
//
// The accounts are checked against the state itself: the heat (temperature
// times volume) and water in the active cells, and the heat and water that
// the step's flows carry, summed here from the flows and temperatures the
// hydrodynamics left. The steps are taken stage group by stage group (the
// program's own groups), so that what the layer and segment adjustment adds
// to or takes from the cells can be told apart from what the flows carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "main/step/time_loop.hpp"
#include "main/step/time_step.hpp"
#include "main/whole_runs_fixture.hpp"
#include "state/model_state.hpp"
#include "support/profile_files.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;
using test::Content;
using test::model_content;
using test::read_file;

double reference_heat() {
  double h = 0.0;
  for (int b = 1; b <= NBRAN; ++b) h += HEATREFB(b);
  return h;
}

// Heat and water that cross the outer boundaries of the model in the step
// just solved by the hydrodynamics: what enters at its own temperature, what
// leaves at the temperature of the cell it leaves (start of the step). Branch
// inflows without pumping back or continuations, outlet structures,
// tributaries, withdrawals, precipitation and evaporation.
struct Crossing {
  double heat = 0.0, heat_moved = 0.0;      // net in, and the sum of magnitudes
  double volume = 0.0, volume_moved = 0.0;  // the same for the water
  void add(double q, double t) {
    heat += q * t;
    heat_moved += std::abs(q * t);
    volume += q;
    volume_moved += std::abs(q);
  }
};

Crossing step_crossing() {
  Crossing x;
  for (int w = 1; w <= NWBOD; ++w) {
    const int kt = KTSURF(w);
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      const int iu = CUS(b), id = DSEG(b);
      if (QINON(b))
        for (int k = kt; k <= KBOT(iu); ++k) x.add(QINFRAC(k, b) * QIN(b), TIN(b));
      if (STRON(b))
        for (int k = kt; k <= KBOT(id); ++k) x.add(-QOUTLAY(k, b), TOLD(k, id));
      for (int i = iu; i <= id; ++i) {
        if (PRECIPON(w)) x.add(PR(i), PRTEMP(b));
        if (EVAPON(w)) x.add(-EV(i), TOLD(kt, i));
      }
    }
  }
  for (int n = 1; n <= NTRTOT; ++n) {
    const int i = std::max(ITR(n), CUS(TRBR(n)));
    for (int k = TRKTOP(n); k <= TRKBOT(n); ++k) {
      const double q = QTR(n) * TRQLAY(k, n);
      x.add(q, QTR(n) >= 0.0 ? TTR(n) : TOLD(k, i));
    }
  }
  for (int j = 1; j <= NWDTOT; ++j) {
    const int i = std::max(IWD(j), CUS(WDBR(j)));
    for (int k = KTW(j); k <= KBW(j); ++k) x.add(-QSW(k, j), TOLD(k, i));
  }
  return x;
}

// The sum of the boundary terms kept by the model: the heat terms without
// the reference heat, and the volume terms.
double heat_terms() {
  double h = 0.0;
  for (int b = 1; b <= NBRAN; ++b)
    h += HEATEVB(b) + HEATPRB(b) + HEATTRB(b) + HEATDTB(b) + HEATWDB(b) + HEATINB(b) +
         HEATOUTB(b) + HEATUHB(b) + HEATDHB(b) + HEATSEB(b) + HEATSWB(b) + HEATICEB(b);
  return h;
}

double volume_terms() {
  double v = 0.0;
  for (int b = 1; b <= NBRAN; ++b)
    v += VOLOUTB(b) + VOLINB(b) + VOLEV(b) + VOLPRB(b) + VOLTRB(b) + VOLDTB(b) + VOLWDB(b) +
         VOLUHB(b) + VOLDHB(b);
  return v;
}

// What a run through observed steps finds.
struct Ledger {
  Content start, end;
  Crossing crossed;              // summed over the steps, times DLT
  double transport_heat = 0.0;   // heat change of the cells by the flows of each step
  double transport_volume = 0.0; // the same for the water
  double worst_step_heat = 0.0;  // largest |heat change - crossed heat| of one step
  double grid_heat = 0.0;        // heat the layer and segment adjustment added
  double grid_volume = 0.0;      // water it added
  double reference_change = 0.0; // change of the branches' reference heat by it
  int steps = 0, layers_added = 0, layers_removed = 0;
  int segments_added = 0, segments_removed = 0;
  int one_layer_columns = 0;     // steps with an active one-layer column
  int lowered_columns = 0;       // steps with an active column below its own bottom
  double max_temperature_change = 0.0;
};

// One step from the loop head, stage group by stage group. False at the end.
bool observed_step(Ledger& l, Content& last) {
  if (!time_loop_head()) return false;
  run_hydrodynamic_step();
  const Crossing x = step_crossing();
  const double dlt = DLT;
  const int kt = KTSURF(1), cus = CUS(1);

  transport_stages();
  const Content before = model_content();
  const double ref_before = reference_heat();
  const double heat_change = before.heat - last.heat;
  l.transport_heat += heat_change;
  l.transport_volume += before.volume - last.volume;
  l.worst_step_heat = std::max(l.worst_step_heat, std::abs(heat_change - dlt * x.heat));
  l.crossed.heat += dlt * x.heat;
  l.crossed.heat_moved += dlt * x.heat_moved;
  l.crossed.volume += dlt * x.volume;
  l.crossed.volume_moved += dlt * x.volume_moved;
  for (int b = 1; b <= NBRAN; ++b) {
    bool one = false, lowered = false;
    for (int i = CUS(b); i <= DSEG(b); ++i) {
      one = one || KBOT(i) == KTSURF(1);
      lowered = lowered || KBOT(i) > KBOTORIG(i);
    }
    l.one_layer_columns += one ? 1 : 0;
    l.lowered_columns += lowered ? 1 : 0;
  }

  adjust_layers_and_segments();
  const Content after = model_content();
  l.grid_heat += after.heat - before.heat;
  l.grid_volume += after.volume - before.volume;
  l.reference_change += reference_heat() - ref_before;
  if (KTSURF(1) < kt) l.layers_added += kt - KTSURF(1);
  if (KTSURF(1) > kt) l.layers_removed += KTSURF(1) - kt;
  if (CUS(1) < cus) l.segments_added += cus - CUS(1);
  if (CUS(1) > cus) l.segments_removed += CUS(1) - cus;
  last = after;

  close_time_step();
  ++l.steps;
  return true;
}

Ledger run_observed(ModelRun& run) {
  Ledger l;
  l.start = model_content();
  std::vector<double> t0;
  for (int i = CUS(1); i <= DSEG(1); ++i)
    for (int k = KTSURF(1); k <= KBOT(i); ++k) t0.push_back(TOLD(k, i));
  const int kt0 = KTSURF(1), cus0 = CUS(1);
  Content last = l.start;
  while (observed_step(l, last)) {
  }
  l.end = model_content();
  if (KTSURF(1) == kt0 && CUS(1) == cus0) {
    std::size_t n = 0;
    for (int i = CUS(1); i <= DSEG(1); ++i)
      for (int k = KTSURF(1); k <= KBOT(i); ++k)
        l.max_temperature_change = std::max(l.max_temperature_change, std::abs(T2(k, i) - t0[n++]));
  }
  (void)run;
  return l;
}

// ---------------------------------------------------------------------------

// A closed trapezoidal basin of 10 segments of 500 m and 12 layers of 1 m,
// water about 109.5 m (surface layer 3) but tilted by 10 cm from end to end,
// stratified from 24 degC at the surface to 6 degC at the bottom by its
// vertical profile file; no surface heat exchange, wind, evaporation,
// precipitation, inflow or outflow. The surface swings and the stratified
// water moves with it.
TEST(HeatBalanceRuns, ClosedBasinKeepsItsHeat) {
  ModelInput m = test::model_with(1, 1, 10, 12);
  m.start_day = 1.0;
  m.end_day = 3.0;
  m.max_steps = {300.0};
  m.branches[0].segment_length = 500.0;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.cross_section.bottom_width = 20.0;
  wb.cross_section.side_slope = 2.0;
  wb.water_surface = 109.5;
  for (int i = 2; i <= 11; ++i)
    wb.water_surface_at[i] = test::round_for_field(109.5 + 0.1 * (i - 6.5) / 4.5);
  wb.initial_temperature = -1.0;  // the vertical profile file
  wb.radiation_input = test::OFF;
  const std::filesystem::path profiles = test::scratch_directory("heat_closed_basin_profile");
  test::ProfileFile v;
  v.block("temperature", {24.0, 21.0, 17.0, 13.0, 10.0, 8.0, 7.0, 6.5, 6.0});  // layers 3 to 11
  v.file().save(profiles / "vpr.npt");
  wb.vprofile_file = "../heat_closed_basin_profile/vpr.npt";

  ModelRun run("heat_closed_basin", m);
  ASSERT_EQ(KTSURF(1), 3);
  ASSERT_DOUBLE_EQ(TOLD(3, 5), 24.0);
  ASSERT_DOUBLE_EQ(TOLD(11, 5), 6.0);
  const double h0 = model_content().heat;
  ASSERT_NEAR(HEATREFB(1), h0, 1e-12 * h0);

  const Ledger l = run_observed(run);
  EXPECT_GT(l.steps, 500);
  EXPECT_EQ(l.layers_added + l.layers_removed, 0);
  // The stratification moves ...
  EXPECT_GT(l.max_temperature_change, 0.05);
  // ... and the heat stays.
  EXPECT_NEAR(l.end.heat, h0, 1e-10 * h0);
  EXPECT_DOUBLE_EQ(ESR(1), l.end.heat);
  EXPECT_NEAR(ETR(1), h0, 1e-10 * h0);
  EXPECT_EQ(heat_terms(), 0.0);
  EXPECT_EQ(volume_terms(), 0.0);
  EXPECT_NEAR(VOLSR(1), 0.0, 1e-9 * l.start.volume);
  testing::internal::CaptureStdout();
  run.finish();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "vd.wrn"));
}

// A reservoir of 10 segments of 1 km (2..11) and 14 layers of 1 m whose
// three upstream segments are shallow (their bottoms in layers 6, 7 and 8),
// 20 m wide; a segment stays active while it holds one layer (NLAYMIN 1), so
// one-layer columns come and go. Water at 106.5 m. For 1.4 days the inflow
// (20 degC) and a tributary (4 degC) exceed the outlet outflow, a withdrawal
// and the evaporation, and the water rises by about 2 m, bringing the
// upstream segments back; then the inflow falls, the tributary turns
// negative and the reservoir drains, until `refill_day`, when the filling
// flows return.
using Reservoir = test::ModelCase;

Reservoir filling_and_draining(double slope, double refill_day, double end_day) {
  Reservoir r;
  ModelInput& m = r.m;
  m = test::model_with(1, 1, 10, 14);
  m.start_day = 1.0;
  m.end_day = end_day;
  m.max_steps = {600.0};
  test::BranchInput& br = m.branches[0];
  br.min_layers = 1;
  br.slope = slope;
  br.structures = {test::OutletStructure{}};
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.water_surface = 106.5;
  wb.initial_temperature = 10.0;
  wb.radiation_input = test::OFF;
  wb.evaporation = test::ON;
  wb.precipitation = test::ON;
  wb.cross_section.width_at = [](int segment, int layer) {
    const int s = std::max(segment, 2);
    const int kb = s == 2 ? 6 : s == 3 ? 7 : s == 4 ? 8 : 13;
    return layer >= 2 && layer <= kb ? 20.0 : 0.0;
  };
  test::Tributary t;
  t.segment = 6;
  m.tributaries = {t};
  test::Withdrawal w;
  w.segment = 9;
  w.elevation = 103.5;
  m.withdrawals = {w};

  BoundaryInput& b = r.b;
  b = test::quiet_boundaries(m);
  auto ramp = [=](double filling, double draining) {
    return test::series_of({0.0, 2.4, 2.6, refill_day, refill_day + 0.1, 99999.0},
                           [=](int r, double) {
                             return std::vector<double>{r < 2 || r > 3 ? filling : draining};
                           });
  };
  b(BoundaryKind::inflow, 1) = ramp(5.0, 1.0);
  b(BoundaryKind::inflow_temperature, 1) = test::constant_series({0.0, 99999.0}, {20.0});
  b(BoundaryKind::outlet_flow, 1) = ramp(1.5, 5.5);
  b(BoundaryKind::tributary_flow, 1) = ramp(1.0, -0.5);
  b(BoundaryKind::tributary_temperature, 1) = test::constant_series({0.0, 99999.0}, {4.0});
  b(BoundaryKind::group_flow, 1) = test::constant_series({0.0, 99999.0}, {0.4});
  b(BoundaryKind::precipitation, 1) = test::constant_series({0.0, 99999.0}, {1e-6});
  b(BoundaryKind::precipitation_temperature, 1) = test::constant_series({0.0, 99999.0}, {15.0});
  b(BoundaryKind::meteorology, 1) = test::constant_series({0.0, 99999.0}, {25.0, 2.0, 4.0, 0.0, 0.0});
  return r;
}

TEST(HeatBalanceRuns, FillingAndDrainingReservoirClosesItsAccounts) {
  // The flat branch drains by about 5 m, and its shallow segments leave one
  // after the other. On the sloped branch a lowered column keeps its water
  // above a bottom only 0.01 m wide, which a falling level soon empties: it
  // drains until its first upstream segment has been lowered, then fills
  // again, and the lowered bottom layers are raised back.
  const struct {
    const char* name;
    double slope, refill_day, end_day;
    int layers_removed, segments_removed;
  } cases[] = {{"flat", 0.0, 99999.0, 4.6, 3, 2}, {"sloped", 0.0001, 3.15, 3.8, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reservoir r = filling_and_draining(c.slope, c.refill_day, c.end_day);
    ModelRun run(std::string("heat_balance_reservoir_") + c.name, r.m, r.b);
    const double ref0 = reference_heat();
    ASSERT_NEAR(ref0, model_content().heat, 1e-12 * ref0);
    const Ledger l = run_observed(run);

    // The run passes through what it is meant to.
    EXPECT_GE(l.layers_added, 2);
    EXPECT_GE(l.layers_removed, c.layers_removed);
    EXPECT_GE(l.segments_added, 1);
    EXPECT_GE(l.segments_removed, c.segments_removed);
    EXPECT_GT(l.one_layer_columns, 0);
    EXPECT_EQ(l.lowered_columns > 0, c.slope > 0.0);
    const double heat_scale = l.crossed.heat_moved;
    const double water_scale = l.crossed.volume_moved;
    EXPECT_GT(water_scale, 1e6);

    // The cells change by what the flows carry, step by step and in total.
    EXPECT_NEAR(l.transport_volume, l.crossed.volume, 1e-6 * water_scale);
    EXPECT_NEAR(l.transport_heat, l.crossed.heat, 1e-6 * heat_scale);
    EXPECT_LT(l.worst_step_heat, 1e-8 * heat_scale);
    // The model's boundary terms hold the same.
    EXPECT_NEAR(volume_terms(), l.crossed.volume, 1e-6 * water_scale);
    EXPECT_NEAR(heat_terms(), l.crossed.heat, 1e-6 * heat_scale);
    // What the grid changes add or take is what the reference heat follows.
    EXPECT_NEAR(l.reference_change, l.grid_heat, 1e-6 * heat_scale);
    EXPECT_NEAR(reference_heat() - ref0, l.grid_heat, 1e-6 * heat_scale);
    EXPECT_NE(l.grid_heat, 0.0);
    // The balances: spatial and temporal accounts agree.
    EXPECT_DOUBLE_EQ(ESR(1), l.end.heat);
    EXPECT_NEAR(ESR(1), ETR(1), 1e-6 * heat_scale);
    EXPECT_NEAR(VOLSR(1), VOLTR(1), 1e-6 * water_scale);
    EXPECT_NEAR(VOLTR(1), l.crossed.volume, 1e-6 * water_scale);
    EXPECT_NEAR(l.end.heat - l.start.heat, l.crossed.heat + l.grid_heat, 1e-6 * heat_scale);
    EXPECT_NEAR(l.end.volume - l.start.volume, l.crossed.volume + l.grid_volume, 1e-6 * water_scale);
    testing::internal::CaptureStdout();
    run.finish();
    testing::internal::GetCapturedStdout();
    // The lowered bottom layers of the sloped branch are raised back as it
    // fills again; no volume warning.
    const std::string warnings = read_file(run.dir() / "vd.wrn");
    EXPECT_EQ(warnings.find("Raising bottom layer at segment        2") != std::string::npos,
              c.slope > 0.0);
    EXPECT_EQ(warnings.find("spatial change"), std::string::npos);
  }
}

// A side branch (2: segments 14..17) whose downstream end joins segment 5 of
// the main branch (1: segments 2..11) with a head boundary. The side branch
// brings warm water, the main branch cold water; the main branch ends at an
// outlet structure. Each branch's heat account closes; the heat that leaves
// the side branch through its downstream face reaches the junction segment
// one step later.
TEST(HeatBalanceRuns, HeadBoundaryJunctionCarriesHeatIntoTheJoinedBranch) {
  ModelInput m = test::head_boundary_junction();
  m.waterbodies[0].radiation_input = test::OFF;
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {2.0});
  b(BoundaryKind::inflow_temperature, 1) = test::constant_series({0.0, 99999.0}, {5.0});
  b(BoundaryKind::inflow, 2) = test::constant_series({0.0, 99999.0}, {1.5});
  b(BoundaryKind::inflow_temperature, 2) = test::constant_series({0.0, 99999.0}, {25.0});
  b(BoundaryKind::outlet_flow, 1) = test::constant_series({0.0, 99999.0}, {3.5});

  ModelRun run("heat_balance_junction", m, b);
  ASSERT_TRUE(DHEAD(2));
  ASSERT_EQ(DNJOINBR(2), 1);
  const Ledger l = run_observed(run);
  double pending_heat = 0.0, pending_volume = 0.0;
  for (int k = 1; k <= NLAY; ++k) {
    pending_heat += TQDNJOIN(k, 2);
    pending_volume += QDNJOIN(k, 2);
  }
  const double heat_scale = l.crossed.heat_moved;
  EXPECT_GT(pending_heat, 0.0);
  EXPECT_GT(HEATDHB(1), 1e5);             // the main branch received heat from the arm
  EXPECT_NEAR(HEATDHB(1) + HEATDHB(2), -pending_heat, 1e-9 * heat_scale);
  EXPECT_NEAR(VOLDHB(1) + VOLDHB(2), -pending_volume, 1e-9 * l.crossed.volume_moved);
  for (int br = 1; br <= 2; ++br) {
    SCOPED_TRACE(br);
    EXPECT_NEAR(ESBR(br), ETBR(br), 1e-8 * heat_scale);
    EXPECT_NEAR(VOLSBR(br), VOLTBR(br), 1e-8 * l.crossed.volume_moved);
  }
  EXPECT_NEAR(l.transport_heat + pending_heat, l.crossed.heat, 1e-8 * heat_scale);
  EXPECT_NEAR(l.end.heat - l.start.heat + pending_heat, l.crossed.heat, 1e-8 * heat_scale);
  // The warm arm water is found in the main branch below the junction.
  EXPECT_GT(T2(KTSURF(1), 6), 5.5);
  testing::internal::CaptureStdout();
  run.finish();
  testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace veldra
