// Whole runs with constituents: a conservative tracer keeps its mass through
// inflow, outflow and layer and segment changes and a uniform one stays
// uniform; decay follows its law; suspended solids settle out of a still
// column at their velocity; a pulse travels down a channel at the flow
// speed; the age of still water grows by a day a day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "main/heat_layers/heat_stages.hpp"
#include "main/whole_runs_fixture.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"
#include "support/sample_reservoir.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;
using test::StepInfo;

constexpr double kDay = 86400.0;

// Largest and smallest CONCOLD of constituent c over the active cells.
std::pair<double, double> active_range(int c) {
  double lo = 1e300, hi = -1e300;
  for (int w = 1; w <= NWBOD; ++w)
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
      for (int i = CUS(b); i <= DSEG(b); ++i)
        for (int k = KTSURF(w); k <= KBOT(i); ++k) {
          lo = std::min(lo, CONCOLD(k, i, c));
          hi = std::max(hi, CONCOLD(k, i, c));
        }
  return {lo, hi};
}

// Constituents on, with `generics` generic constituents, every one computed
// and written; the inflow carries those listed in `inflow`.
void with_generics(ModelInput& m, int generics, const std::vector<int>& inflow = {}) {
  m.constituents_word = test::ON;
  m.generics.resize(static_cast<std::size_t>(generics));
  for (int j = 1; j <= generics; ++j) {
    test::ConstituentInput& c = m.constituents[1 + j];
    c.active = test::ON;
    c.output = test::ON;
    c.initial = 0.0;
  }
  for (int p : inflow) m.constituents[p].inflow = test::ON;
}

// ---------------------------------------------------------------------------
// A reservoir that fills through several layers and brings its shallow
// upstream segments back, then drains and gives them up again; the inflow
// carries two tracers: one at 10 g/m^3 into water at 5, one at the
// concentration of the water it enters.

test::ModelCase filling_and_draining() {
  test::ModelCase c;
  ModelInput& m = c.m;
  // Narrowing with depth; surface layer 7, segments 5 to 11 active.
  m = test::shallow_headed_reservoir(5.0, [](int layer) { return 20.0 + 2.0 * (13 - layer); });
  m.waterbodies[0].mass_balance = test::ON;
  m.branches[0].structures = {test::OutletStructure{}};
  m.max_steps = {600.0};
  with_generics(m, 2, {2, 3});
  m.constituents[2].initial = 5.0;
  m.constituents[3].initial = 7.0;
  c.b = test::quiet_boundaries(m);
  c.b(BoundaryKind::inflow, 1) =
      test::scalar_series({0.0, 2.5, 2.501, 99999.0}, {8.0, 8.0, 0.0, 0.0});
  c.b(BoundaryKind::inflow_concentration, 1) = test::constant_series({0.0, 99999.0}, {10.0, 7.0});
  c.b(BoundaryKind::outlet_flow, 1) =
      test::scalar_series({0.0, 2.5, 2.501, 99999.0}, {1.0, 1.0, 6.0, 6.0});
  return c;
}

TEST(ConstituentRuns, TracerMassClosesThroughLayerAndSegmentChanges) {
  const test::ModelCase c = filling_and_draining();
  ModelRun run("constituents_fill_and_drain", c.m, c.b);
  double throughput = 0.0, worst = 0.0, spread = 0.0;
  int kt_min = KTSURF(1), kt_max = KTSURF(1), cus_min = CUS(1);
  run.after_step([&](const StepInfo& s) {
    throughput += s.dlt * (QIN(1) * 10.0 + test::outlet_outflow() * CONCOLD(KTSURF(1), DSEG(1), 2));
    worst = std::max(worst, std::fabs(CMBRS(2, 1) - CMBRT(2, 1)));
    kt_min = std::min(kt_min, KTSURF(1));
    kt_max = std::max(kt_max, KTSURF(1));
    cus_min = std::min(cus_min, CUS(1));
    const auto [lo, hi] = active_range(3);
    spread = std::max({spread, hi - 7.0, 7.0 - lo});
  });
  run.run_to_end();
  // Layers and segments came and went.
  EXPECT_LE(kt_min, 4);
  EXPECT_GE(kt_max, 8);
  EXPECT_LE(cus_min, 2);
  EXPECT_GE(CUS(1), 5);
  // Uniform to the roundoff of the volume continuity of the steps.
  EXPECT_LE(spread, 1e-10 * 7.0);
  EXPECT_GT(throughput, 1e6);
  EXPECT_LE(worst, 1e-9 * throughput);
  EXPECT_NEAR(CMBRS(2, 1), test::stored_mass(2), 1e-9 * throughput);
}


// The same reservoir with its carbonate system and epiphyton: the cells that
// the layers and segments bring into the grid take the derived quantities of
// the water they hold, so the pH of every active cell is a pH after every
// step, as the surface cells split and merge.
TEST(ConstituentRuns, CellsAddedToTheGridTakeTheDerivedQuantitiesOfTheirWater) {
  test::ModelCase c = filling_and_draining();
  ModelInput& m = c.m;
  m.epiphyton.resize(1);
  m.epiphyton[0].compute = test::ON;
  m.epiphyton[0].initial = 3.0;
  const test::ConstituentIndex cix = test::layout_of(m).cix;
  for (int p : {cix.CIXTIC, cix.CIXALK}) m.constituents[p].active = test::ON;
  m.constituents[cix.CIXTIC].initial = 15.0;
  m.constituents[cix.CIXALK].initial = 60.0;
  m.derived[20].word = test::ON;
  c.b = test::quiet_boundaries(m);
  c.b(BoundaryKind::inflow, 1) =
      test::scalar_series({0.0, 2.5, 2.501, 99999.0}, {8.0, 8.0, 0.0, 0.0});
  c.b(BoundaryKind::outlet_flow, 1) =
      test::scalar_series({0.0, 2.5, 2.501, 99999.0}, {1.0, 1.0, 6.0, 6.0});
  ModelRun run("constituents_layers_derived", m, c.b);
  ASSERT_TRUE(CARBONWB(1));
  int kt_min = KTSURF(1), kt_max = KTSURF(1);
  double lowest = 99.0, highest = 0.0;
  run.after_step([&](const StepInfo&) {
    kt_min = std::min(kt_min, KTSURF(1));
    kt_max = std::max(kt_max, KTSURF(1));
    for (int i = CUS(1); i <= DSEG(1); ++i)
      for (int k = KTSURF(1); k <= KBOT(i); ++k) {
        lowest = std::min(lowest, DQPH(k, i));
        highest = std::max(highest, DQPH(k, i));
      }
  });
  run.run_to_end();
  EXPECT_LE(kt_min, 4);
  EXPECT_GE(kt_max, 8);
  // The inflow brings neither carbon nor alkalinity: its water turns acid.
  EXPECT_GT(lowest, 4.0);
  EXPECT_LT(highest, 9.0);
}

// ---------------------------------------------------------------------------
// A closed basin of water at 5 g/m^3 that one source feeds or drains: the
// mass of the tracer changes by the source's flow times the concentration
// of its file (or, for a withdrawal, of the water), and its balance closes.

enum class Source { inflow, tributary, distributed, precipitation, withdrawal };

struct SourceCase {
  const char* name;
  Source source;
};

class SingleSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SingleSource, BringsItsFlowTimesItsConcentration) {
  const Source source = GetParam().source;
  ModelInput m = test::model_with(1, 1, 5, 10);
  m.start_day = 1.0;
  m.end_day = 1.5;
  m.max_steps = {600.0};
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.radiation_input = test::OFF;
  wb.mass_balance = test::ON;
  wb.precipitation = source == Source::precipitation ? test::ON : test::OFF;
  m.branches[0].distributed_tributary = source == Source::distributed ? test::ON : test::OFF;
  if (source == Source::tributary) m.tributaries.resize(1);
  if (source == Source::withdrawal) m.withdrawals.resize(1);
  with_generics(m, 1);
  test::ConstituentInput& c = m.constituents[2];
  c.initial = 5.0;
  c.inflow = source == Source::inflow ? test::ON : test::OFF;
  c.tributary = source == Source::tributary ? test::ON : test::OFF;
  c.distributed = source == Source::distributed ? test::ON : test::OFF;
  c.precipitation = source == Source::precipitation ? test::ON : test::OFF;
  BoundaryInput b = test::quiet_boundaries(m);
  const std::vector<double> days{0.0, 99999.0};
  switch (source) {
    case Source::inflow:
      b(BoundaryKind::inflow, 1) = test::constant_series(days, {3.0});
      b(BoundaryKind::inflow_concentration, 1) = test::constant_series(days, {40.0});
      break;
    case Source::tributary:
      b(BoundaryKind::tributary_flow, 1) = test::constant_series(days, {3.0});
      b(BoundaryKind::tributary_concentration, 1) = test::constant_series(days, {40.0});
      break;
    case Source::distributed:
      b(BoundaryKind::distributed_flow, 1) = test::constant_series(days, {3.0});
      b(BoundaryKind::distributed_concentration, 1) = test::constant_series(days, {40.0});
      break;
    case Source::precipitation:
      b(BoundaryKind::precipitation, 1) = test::constant_series(days, {1e-5});
      b(BoundaryKind::precipitation_concentration, 1) = test::constant_series(days, {40.0});
      break;
    case Source::withdrawal:
      break;
  }
  if (source == Source::withdrawal) b(BoundaryKind::group_flow) = test::constant_series(days, {3.0});
  ModelRun run(std::string("constituents_source_") + GetParam().name, m, b);
  const double m0 = test::stored_mass(2);
  double expected = 0.0, flow = 0.0;
  run.after_hydrodynamics([&](const StepInfo& s) {
    double q = 0.0;
    switch (source) {
      case Source::inflow: q = QIN(1); break;
      case Source::tributary: q = QTR(1); break;
      case Source::distributed: q = QDTR(1); break;
      case Source::precipitation:
        for (int i = CUS(1); i <= DSEG(1); ++i) q += PR(i);
        break;
      case Source::withdrawal: q = -QWD(1); break;
    }
    flow += q * s.dlt;
    expected += q * s.dlt * (source == Source::withdrawal ? 5.0 : 40.0);
  });
  run.run_to_end();
  EXPECT_GT(std::fabs(flow), 1e4);
  EXPECT_NEAR(test::stored_mass(2) - m0, expected, 1e-9 * 40.0 * std::fabs(flow));
  EXPECT_NEAR(CMBRS(2, 1), CMBRT(2, 1), 1e-9 * 40.0 * std::fabs(flow));
  if (source == Source::withdrawal) {
    const auto [lo, hi] = active_range(2);
    EXPECT_NEAR(lo, 5.0, 1e-9);
    EXPECT_NEAR(hi, 5.0, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, SingleSource,
                         ::testing::Values(SourceCase{"inflow", Source::inflow},
                                           SourceCase{"tributary", Source::tributary},
                                           SourceCase{"distributed", Source::distributed},
                                           SourceCase{"precipitation", Source::precipitation},
                                           SourceCase{"withdrawal", Source::withdrawal}),
                         [](const ::testing::TestParamInfo<SourceCase>& i) {
                           return std::string(i.param.name);
                         });

// A side branch whose end joins the main branch through a head boundary: the
// tracer of its inflow crosses into the main branch one step late and leaves
// through the main branch's outlet; every branch's balance closes, and the
// mass of the model with what is in transit at the junction follows what
// entered and left.
TEST(ConstituentRuns, TracerCrossesAHeadBoundaryJunction) {
  ModelInput m = test::head_boundary_junction();
  m.waterbodies[0].mass_balance = test::ON;
  with_generics(m, 1, {2});
  m.constituents[2].initial = 2.0;
  m.constituents[2].inflow_by_branch = {test::OFF, test::ON};
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {2.0});
  b(BoundaryKind::inflow, 2) = test::constant_series({0.0, 99999.0}, {1.0});
  b(BoundaryKind::inflow_concentration, 2) = test::constant_series({0.0, 99999.0}, {30.0});
  b(BoundaryKind::outlet_flow, 1) = test::constant_series({0.0, 99999.0}, {3.0});
  ModelRun run("constituents_junction", m, b);
  ASSERT_TRUE(DHEAD(2));
  const double m0 = test::stored_mass(2);
  double in = 0.0, out = 0.0, worst = 0.0;
  run.after_hydrodynamics([&](const StepInfo& s) {
    in += s.dlt * QIN(2) * 30.0;
    for (int k = KTSURF(1); k <= KBOT(DSEG(1)); ++k)
      out += s.dlt * QOUTLAY(k, 1) * CONCOLD(k, DSEG(1), 2);
  });
  run.after_step([&](const StepInfo&) {
    for (int br : {1, 2}) worst = std::max(worst, std::fabs(CMBRS(2, br) - CMBRT(2, br)));
  });
  run.run_to_end();
  double transit = 0.0;
  for (int k = 1; k <= NLAY; ++k) transit += CQDNJOIN(k, 2, 2);
  EXPECT_GT(in, 1e6);
  EXPECT_GT(out, 1e5);
  EXPECT_LE(worst, 1e-9 * (in + out));
  EXPECT_NEAR(test::stored_mass(2) + transit - m0, in - out, 1e-9 * (in + out));
}

// ---------------------------------------------------------------------------
// A closed still basin at 15 degC (no surface heat exchange): first-order
// decay with a temperature coefficient, a zero-order decay that empties the
// water (an inflow with the constituent then starts at day 2.0), and water
// age (a zero-order source of one unit a day).

ModelInput still_basin() {
  ModelInput m = test::model_with(1, 1, 4, 8);
  m.start_day = 1.0;
  m.end_day = 2.5;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.initial_temperature = 15.0;
  wb.radiation_input = test::OFF;
  m.max_steps = {600.0};
  with_generics(m, 3, {3});
  m.generics[0].GENK1 = 0.2;
  m.generics[0].GENTHETA = 1.047;
  m.constituents[2].initial = 8.0;
  m.generics[1].GENK0 = 2.0;
  m.constituents[3].initial = 1.0;
  m.generics[2].GENK0 = -1.0;
  return m;
}

TEST(ConstituentRuns, DecayAndAgeInAStillBasin) {
  const ModelInput m = still_basin();
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = test::scalar_series({0.0, 2.0, 2.0001, 99999.0}, {0.0, 0.0, 1.0, 1.0});
  b(BoundaryKind::inflow_concentration, 1) = test::constant_series({0.0, 99999.0}, {3.0});
  ModelRun run("constituents_still_basin", m, b);
  const int i0 = CUS(1);
  const int kt = KTSURF(1);
  const double k = 0.2 / kDay * std::pow(1.047, 15.0 - 20.0);
  bool emptied = false, refilled = false;
  run.after_step([&](const StepInfo& s) {
    const double t = (JDAY - 1.0) * kDay;
    const double days = JDAY - 1.0;
    if (JDAY <= 2.0) {
      // First order: C0 exp(-k theta^(T - 20) t) in every cell.
      const auto [lo, hi] = active_range(2);
      EXPECT_NEAR(lo / (8.0 * std::exp(-k * t)), 1.0, 1e-3) << "day " << JDAY;
      EXPECT_NEAR(hi / (8.0 * std::exp(-k * t)), 1.0, 1e-3) << "day " << JDAY;
      // Age.
      const auto [alo, ahi] = active_range(4);
      EXPECT_NEAR(alo, days, 1e-9) << "day " << JDAY;
      EXPECT_NEAR(ahi, days, 1e-9) << "day " << JDAY;
    }
    // Zero order: 2 a day takes the 1 g/m^3 in half a day; the water then
    // holds nothing and stays at zero.
    const auto [zlo, zhi] = active_range(3);
    if (JDAY <= 2.0) {
      EXPECT_GE(zlo, -1e-12) << "day " << JDAY;
    }
    if (JDAY < 1.5 - 600.0 / kDay) {
      EXPECT_NEAR(zhi, 1.0 - 2.0 * days, 1e-9) << "day " << JDAY;
    }
    if (JDAY > 1.5 && JDAY <= 2.0) {
      EXPECT_LE(zhi, 1e-12) << "day " << JDAY;
      emptied = true;
    }
    // The first step of the inflow brings the constituent into the first
    // segment, emptied or not.
    if (!refilled && s.day_start >= 2.0 && QIN(1) > 0.0) {
      EXPECT_GT(CONCOLD(kt, i0, 3), 0.0) << "day " << JDAY;
      refilled = true;
    }
  });
  run.run_to_end();
  EXPECT_TRUE(emptied);
  EXPECT_TRUE(refilled);
}

// ---------------------------------------------------------------------------
// Suspended solids settling out of a still column of 1 m layers (settling
// velocity 1 m/day), rectangular or wider at depth.

ModelInput settling_column(bool widening) {
  ModelInput m = test::model_with(1, 1, 3, 14);
  m.start_day = 1.0;
  m.end_day = 5.0;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.radiation_input = test::OFF;
  wb.water_surface = 112.0;  // the top of layer 2: a surface cell of one full layer
  if (widening)
    wb.cross_section.width_at = [](int, int layer) {
      return layer >= 2 && layer <= 13 ? 20.0 + 3.0 * layer : 0.0;
    };
  m.max_steps = {900.0};
  m.constituents_word = test::ON;
  m.solids.resize(1);
  m.solids[0].SSSETV = 1.0;
  test::ConstituentInput& ss = m.constituents[2];
  ss.active = test::ON;
  ss.initial = 10.0;
  return m;
}

class SettlingColumn : public ::testing::TestWithParam<bool> {};

TEST_P(SettlingColumn, LosesTheSettlingFluxOfItsBottomCellsAndClearsFromTheTop) {
  const bool widening = GetParam();
  const ModelInput m = settling_column(widening);
  ModelRun run(widening ? "constituents_settling_wide" : "constituents_settling", m);
  const int c = CIXSS1;
  const double v = 1.0 / kDay;
  double before = test::stored_mass(c), bottom_flux = 0.0;
  run.after_hydrodynamics([&](const StepInfo&) {
    // What settles out of the bottom cells in this step, at the
    // concentrations the kinetics read.
    bottom_flux = 0.0;
    for (int i = CUS(1); i <= DSEG(1); ++i)
      bottom_flux += v * CONC(KBOT(i), i, c) * BWIDTH(KBOT(i), i) * SEGLEN(i) * DLT;
  });
  run.after_step([&](const StepInfo&) {
    const double after = test::stored_mass(c);
    EXPECT_NEAR(before - after, bottom_flux, 1e-9 * bottom_flux) << "day " << JDAY;
    before = after;
  });
  run.run_to(3.0);
  // Two days at 1 m/day: the half-concentration level is 2 m below the
  // surface.
  const int i = CUS(1) + 1, kt = KTSURF(1);
  double depth = -1.0;
  for (int k = kt; k < KBOT(i); ++k) {
    const double a = CONCOLD(k, i, c), b = CONCOLD(k + 1, i, c);
    if (a < 5.0 && b >= 5.0) depth = (k - kt + 0.5) + (5.0 - a) / (b - a);
  }
  EXPECT_NEAR(depth, 2.0, 0.25);
  // Far below the front the water of a rectangular column still holds what
  // it held.
  if (!widening) {
    EXPECT_NEAR(CONCOLD(KBOT(i), i, c), 10.0, 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, SettlingColumn, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "WiderAtDepth" : "Rectangular";
                         });

// ---------------------------------------------------------------------------
// A tracer pulse down a uniform channel of 20 segments of 500 m carrying
// 20 m^3/s from its head (spread over its depth) to a downstream head
// boundary: the pulse arrives whole after the channel's volume over the
// flow, and the third-order scheme spreads it less than upwind.

struct Arrival {
  double in = 0.0, out = 0.0;      // mass in and out, g
  double t_in = 0.0, t_out = 0.0;  // centroids of the mass in and out, s
  double spread_out = 0.0;         // variance of the arrival times, s^2
  double residence = 0.0;          // volume / flow while the pulse enters, s
};

Arrival pulse_through_channel(const char* scheme) {
  ModelInput m = test::model_with(1, 1, 20, 8);
  m.start_day = 1.0;
  m.end_day = 6.0;
  m.branches[0].segment_length = 500.0;
  m.branches[0].downstream = -1;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.radiation_input = test::OFF;
  wb.inflow_density = test::OFF;
  wb.scheme = scheme;
  wb.friction = 0.002;
  m.max_steps = {300.0};
  with_generics(m, 1, {2});
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {20.0});
  b(BoundaryKind::inflow_concentration, 1) = test::scalar_series(
      {0.0, 1.5, 1.50001, 1.54, 1.54001, 99999.0}, {0.0, 0.0, 100.0, 100.0, 0.0, 0.0});
  ModelRun run(std::string("constituents_pulse_") + scheme, m, b);
  Arrival a;
  double out2 = 0.0;
  run.after_hydrodynamics([&](const StepInfo& s) {
    const double t = s.day_start * kDay + 0.5 * s.dlt;
    const int kt = KTSURF(1), iu = CUS(1), id = DSEG(1);
    double in = 0.0, out = 0.0;
    for (int k = kt; k <= KBOT(iu); ++k) in += QINFRAC(k, 1) * QIN(1) * CIN(2, 1);
    for (int k = kt; k <= std::min(KBOT(id), KBOT(id + 1)); ++k) {
      const double q = QDNFACE(k, 1);
      out += q * (q >= 0.0 ? CONCOLD(k, id, 2) : CONCOLD(k, id + 1, 2));
    }
    a.in += in * s.dlt;
    a.t_in += in * s.dlt * t;
    a.out += out * s.dlt;
    a.t_out += out * s.dlt * t;
    out2 += out * s.dlt * t * t;
    if (in > 0.0) a.residence = test::stored_volume() / QIN(1);
  });
  run.run_to_end();
  a.t_in /= a.in;
  a.t_out /= a.out;
  a.spread_out = out2 / a.out - a.t_out * a.t_out;
  return a;
}

TEST(ConstituentRuns, PulseTravelsAtTheFlowSpeedAndArrivesWhole) {
  const Arrival upwind = pulse_through_channel("  UPWIND");
  const Arrival third = pulse_through_channel("ULTIMATE");
  for (const Arrival& a : {upwind, third}) {
    // 100 g/m^3 from day 1.50001 to 1.54, with the ramps of the interpolation.
    EXPECT_NEAR(a.in, 20.0 * 100.0 * (0.04 - 0.00001) * kDay, 1e-9 * a.in);
    EXPECT_NEAR(a.out, a.in, 1e-9 * a.in);
    EXPECT_NEAR((a.t_out - a.t_in) / a.residence, 1.0, 0.01);
  }
  EXPECT_LT(third.spread_out, upwind.spread_out);
}

// ---------------------------------------------------------------------------
// A tracer that starts and enters as the temperature does, in the sample
// reservoir without surface heat exchange (inflows, a dam with two outlets,
// two arms joining through head boundaries, layers coming and going): its
// field is the temperature field, to the last bit, every step: each
// constituent goes through the heat's transport with the heat's vertical
// coefficients.
TEST(ConstituentRuns, ATracerDrivenLikeTheTemperatureFollowsIt) {
  test::SampleModel s = test::sample_reservoir(6.0);
  s.model.waterbodies[0].screen.word = test::OFF;
  s.model.waterbodies[0].radiation_input = test::OFF;
  test::add_sample_constituents(s);
  s.model.constituents[2].initial = s.model.waterbodies[0].initial_temperature;
  for (int br = 1; br <= 3; ++br) {
    test::BoundarySeries& c = s.boundaries(BoundaryKind::inflow_concentration, br);
    const test::BoundarySeries& t = s.boundaries(BoundaryKind::inflow_temperature, br);
    for (int r = 0; r < c.records(); ++r)
      c.values[static_cast<std::size_t>(r)][1] = t.values[static_cast<std::size_t>(r)][0];
  }
  ModelRun run("constituents_like_temperature", s.model, s.boundaries);
  long cells = 0, differing = 0;
  run.after_step([&](const StepInfo&) {
    for (int b = 1; b <= NBRAN; ++b)
      for (int i = CUS(b); i <= DSEG(b); ++i)
        for (int k = KTSURF(1); k <= KBOT(i); ++k) {
          ++cells;
          if (CONCOLD(k, i, 2) != TOLD(k, i)) ++differing;
        }
  });
  run.run_to_end();
  EXPECT_GT(cells, 100000);
  EXPECT_EQ(differing, 0);
}

// ---------------------------------------------------------------------------
// The stage as a whole sets every shared loop index back, and water pumped
// back out of a branch's first segment leaves with the concentrations of its
// own cells (as it leaves with their temperature), not with the inflow's.

TEST(ConstituentRuns, TheStageKeepsTheLoopIndicesAndPumpedBackWaterItsCells) {
  ModelInput m = test::model_with(1, 2, 4, 8);
  with_generics(m, 2, {2});
  m.constituents[2].initial = 3.0;
  m.constituents[3].initial = 4.0;
  ModelRun run("constituents_indices_pump_back", m);
  run.steps(1);
  LWB = 1;
  LBR = 2;
  LCN = 3;
  LSG = 7;
  KT = KTSURF(1);
  SEGUP = 4;
  SEGDN = 5;
  constituent_transport();
  EXPECT_EQ(LWB, 1);
  EXPECT_EQ(LBR, 2);
  EXPECT_EQ(LCN, 3);
  EXPECT_EQ(LSG, 7);
  EXPECT_EQ(KT, KTSURF(1));
  EXPECT_EQ(SEGUP, 4);
  EXPECT_EQ(SEGDN, 5);

  // Branch 1 as the source of pumped-back water: 2 m^3/s out of its first
  // segment's cells.
  const int b = 1, iu = CUS(1), kt = KTSURF(1), kb = KBOT(iu);
  QINON(b) = true;
  UPFLOWJOIN(b) = false;
  PBACKSRC(b) = true;
  QIN(b) = -2.0;
  CIN(2, b) = 99.0;
  for (int k = kt; k <= kb; ++k) {
    QINFRAC(k, b) = 1.0 / (kb - kt + 1);
    CONCOLD(k, iu, 2) = 1.0 + k;
  }
  CEXTSRC.fill(0.0);
  LWB = 1;
  LBR = b;
  SEGUP = iu;
  SEGDN = DSEG(b);
  constituent_source_terms();
  for (int k = kt; k <= kb; ++k)
    EXPECT_DOUBLE_EQ(CEXTSRC(k, iu, 2), QINFRAC(k, b) * -2.0 * (1.0 + k)) << "layer " << k;
}

}  // namespace
}  // namespace veldra
