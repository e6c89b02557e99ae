// Whole runs of closed basins with the water-quality kinetics: under ice in
// the dark the oxygen falls by what the CBOD takes; under constant light an
// algal group grows at the net rate of its control-file rates and keeps the
// phosphorus of algae, water and organic matter; the epiphyton biomass per
// area of the start comes back unchanged after the first step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kinetics/kinetics.hpp"
#include "main/whole_runs_fixture.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;
using test::OFF;
using test::ON;
using test::StepInfo;
using test::stored_mass;

constexpr double kDay = 86400.0;

// A closed basin of 4 segments of 200 m, 20 m wide, layers of 1 m with 3.9 m
// of water, `algae` algal groups, constituents on with only the positions in
// `computed`.
ModelInput closed_basin(int algae, std::initializer_list<int test::ConstituentIndex::*> computed) {
  ModelInput m = test::model_with(1, 1, 4, 7);
  m.algae.resize(static_cast<std::size_t>(algae));
  m.branches[0].segment_length = 200.0;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.water_surface = 104.9;
  wb.kinetics.sod = 0.0;
  m.constituents_word = ON;
  m.end_day = 3.0;
  m.max_steps = {600.0};
  const test::ConstituentIndex cix = test::layout_of(m).cix;
  for (auto p : computed) m.constituents[cix.*p].active = ON;
  return m;
}

// Under ice in the dark, with one CBOD group and oxygen: nothing reaerates
// and nothing else takes oxygen, so the oxygen falls by the CBOD decayed
// times its oxygen ratio.
TEST(WaterQualityRuns, UnderIceTheOxygenFallsByWhatTheCbodTakes) {
  ModelInput m = closed_basin(0, {});
  m.cbod.resize(1);
  m.cbod[0].CBODK = 0.3;
  m.cbod[0].CBODRATIO = 1.85;
  const test::ConstituentIndex cix = test::layout_of(m).cix;
  m.constituents[cix.CIXCBOD1].active = ON;
  m.constituents[cix.CIXCBOD1].initial = 6.0;
  m.constituents[cix.CIXDO].active = ON;
  m.constituents[cix.CIXDO].initial = 11.0;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.initial_temperature = 1.0;
  wb.ice = ON;
  wb.initial_ice = 0.3;
  wb.read_short_wave = ON;
  test::BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::meteorology, 1) =
      test::constant_series({0.0, 99999.0}, {-10.0, -15.0, 4.0, 0.0, 0.0, 0.0});
  ModelRun run("wq_ice_cbod", m, b);
  const double cbod0 = stored_mass(CIXCBOD1), do0 = stored_mass(CIXDO);
  bool covered = true;
  run.after_step([&](const StepInfo&) {
    for (int i = CUS(1); i <= DSEG(1); ++i) covered = covered && ICEON(i);
  });
  run.run_to_end();
  ASSERT_TRUE(covered);
  const double decayed = cbod0 - stored_mass(CIXCBOD1);
  ASSERT_GT(decayed, 0.2 * cbod0);
  EXPECT_NEAR(do0 - stored_mass(CIXDO), 1.85 * decayed, 1e-3 * 1.85 * decayed);
}

// Under constant light at the saturating light, at a fixed temperature and
// with ample nutrients, one algal group without self-shading grows at
// ATMULT (GMAX - RMAX) - (rise - fall + 1) MMAX, step by step; its
// phosphorus, that of the water and that of the organic matter it dies into
// stay together.
TEST(WaterQualityRuns, AlgaeGrowAtTheirNetRateAndKeepTheirPhosphorus) {
  using C = test::ConstituentIndex;
  ModelInput m = closed_basin(1, {&C::CIXPO4, &C::CIXNH4, &C::CIXNO3, &C::CIXLDOM, &C::CIXRDOM,
                                  &C::CIXLPOM, &C::CIXRPOM, &C::CIXDO, &C::CIXALG1});
  m.end_day = 5.0;
  test::AlgalGroup& a = m.algae[0];
  a.ALGEXT = 0.0;
  a.ALGSETV = 0.0;
  a.ALGKSP = a.ALGKSN = a.ALGKSSI = 0.0;
  a.ALGISAT = 100.0;
  a.ALGPFR = 0.005;
  const test::ConstituentIndex cix = test::layout_of(m).cix;
  m.constituents[cix.CIXALG1].initial = 0.2;
  m.constituents[cix.CIXPO4].initial = 0.01;
  m.constituents[cix.CIXNH4].initial = 1.0;
  m.constituents[cix.CIXNO3].initial = 1.0;
  m.constituents[cix.CIXDO].initial = 9.0;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.initial_temperature = 20.0;
  wb.radiation_input = OFF;  // no surface heat exchange: the temperature stays
  test::WaterbodyKinetics& k = wb.kinetics;
  k.EXTWATER = k.EXTISS = k.EXTORG = 0.0;
  k.SWSURFFR = 0.5;
  k.OMPFR = 0.005;
  k.POMSETV = 0.0;
  k.PO4PART = 0.0;
  ModelRun run("wq_algal_growth", m);
  // 200 W/m^2 in every step, half of it below the surface: the saturating
  // light (without the surface heat exchange no short-wave is read).
  run.after_hydrodynamics([](const StepInfo&) { SRON(1) = 200.0; });
  const double t = 20.0;
  const double rise = rising_limb(t, a.ALGTC1, a.ALGTC2, a.ALGKC1, a.ALGKC2);
  const double fall = falling_limb(t, a.ALGTC3, a.ALGTC4, a.ALGKC3, a.ALGKC4);
  const double rate =
      (rise * fall * (a.ALGGMAX - a.ALGRMAX) - (rise - fall + 1.0) * a.ALGMMAX) / kDay;
  const auto phosphorus = [&] {
    return stored_mass(CIXPO4) +
           0.005 * (stored_mass(CIXALG1) + stored_mass(CIXLDOM) + stored_mass(CIXRDOM) +
                    stored_mass(CIXLPOM) + stored_mass(CIXRPOM));
  };
  const double p0 = phosphorus();
  double expected = stored_mass(CIXALG1), worst_growth = 0.0, worst_phosphorus = 0.0;
  bool limited = false;
  run.after_step([&](const StepInfo& s) {
    if (!limited) {
      expected *= 1.0 + rate * s.dlt;
      worst_growth = std::max(worst_growth, std::fabs(stored_mass(CIXALG1) / expected - 1.0));
      // Growth until the phosphate of one step runs short.
      limited = CPO4(KTSURF(1), CUS(1)) < 0.2 * 0.01;
    }
    worst_phosphorus = std::max(worst_phosphorus, std::fabs(phosphorus() / p0 - 1.0));
  });
  run.run_to_end();
  EXPECT_TRUE(limited);
  EXPECT_GT(expected, 2.0 * 0.2 * test::stored_volume());
  EXPECT_LE(worst_growth, 1e-9);
  EXPECT_LE(worst_phosphorus, 1e-9);
}

// A flat branch (100 m wide, layers of 1.5 m) whose epiphyton starts at 5
// g/m^2 everywhere: the biomass per area that the first step derives from the
// biomass per volume of the start is 5 again in every cell, the bottom cell's
// bed included.
TEST(WaterQualityRuns, EpiphytonPerAreaOfTheStartComesBack) {
  ModelInput m = test::model_with(1, 1, 4, 8);
  m.constituents_word = ON;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.layer_height = 1.5;
  wb.cross_section.bottom_width = 100.0;
  m.epiphyton.resize(1);
  m.epiphyton[0].compute = ON;
  m.epiphyton[0].output = ON;
  m.epiphyton[0].initial = 5.0;
  ModelRun run("wq_epiphyton_start", m);
  ASSERT_TRUE(EPIONWB(1, 1));
  ASSERT_EQ(run.steps(1), 1);
  const int kt = KTSURF(1);
  int cells = 0;
  for (int i = CUS(1); i <= DSEG(1); ++i)
    for (int k = kt; k <= KBOT(i); ++k, ++cells)
      EXPECT_NEAR(EPIBIO(k, i, 1), 5.0, 1e-12) << k << " " << i;
  EXPECT_GT(cells, 8);
}

}  // namespace
}  // namespace veldra
