// The kinetics entries on the cells of a model set up through the start-up:
// the temperature multipliers (published curve values, the limits of a steep
// curve, only the curves of the processes that run), the shared rates (the
// oxygen switches, the sediment oxygen demand and the settling of particles
// through the bottom area each cell touches), the generic and suspended-solids
// sources of a column, and every entry setting the loop indices back.
#include "kinetics/kinetics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kinetics/column_fixture.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

constexpr double kDay = 86400.0;

TEST(TemperatureCurves, PublishedValuesOfATwoLimbCurve) {
  // (T1, T2, K1, K2) = (5, 18, 0.1, 0.98) and (T3, T4, K3, K4) = (20, 35, 0.98, 0.1).
  auto ka = [](double t) { return rising_limb(t, 5.0, 18.0, 0.1, 0.98); };
  auto kb = [](double t) { return falling_limb(t, 20.0, 35.0, 0.98, 0.1); };
  EXPECT_NEAR(ka(10.0), 0.5361, 5e-5);
  EXPECT_NEAR(kb(30.0), 0.4582, 5e-5);
  EXPECT_NEAR(ka(25.0) * kb(25.0), 0.8649, 5e-5);
  // The curve passes through its own points.
  EXPECT_NEAR(ka(5.0), 0.1, 1e-15);
  EXPECT_NEAR(ka(18.0), 0.98, 1e-15);
  EXPECT_NEAR(kb(20.0), 0.98, 1e-15);
  EXPECT_NEAR(kb(35.0), 0.1, 1e-15);
  // Far out on either side: 0, and between T2 and T3 at least K2 x K3.
  EXPECT_LT(ka(-60.0) * kb(-60.0), 1e-12);
  EXPECT_LT(ka(120.0) * kb(120.0), 1e-12);
  for (double t = 18.0; t <= 20.0; t += 0.25) EXPECT_GE(ka(t) * kb(t), 0.98 * 0.98 - 1e-12);
}

TEST(TemperatureCurves, ASteepCurveStaysFiniteBetweenZeroAndOne) {
  const double k1 = 1e-6, k2 = 1.0 - 1e-6;
  double last_rise = 0.0, last_fall = 1.0;
  for (double t = -200.0; t <= 200.0; t += 0.05) {
    const double a = rising_limb(t, 10.0, 10.5, k1, k2);
    const double b = falling_limb(t, 10.0, 10.5, k2, k1);
    for (double v : {a, b}) {
      ASSERT_TRUE(std::isfinite(v)) << t;
      ASSERT_GE(v, 0.0) << t;
      ASSERT_LE(v, 1.0) << t;
    }
    EXPECT_GE(a, last_rise) << t;
    EXPECT_LE(b, last_fall) << t;
    last_rise = a;
    last_fall = b;
  }
  EXPECT_EQ(rising_limb(200.0, 10.0, 10.5, k1, k2), 1.0);
  EXPECT_EQ(rising_limb(-200.0, 10.0, 10.5, k1, k2), 0.0);
}

// The column model with constituents on: one generic constituent, one
// suspended-solids group and ammonium, one algal group and dissolved oxygen
// computed.
ModelInput column_model() {
  ModelInput m = kinetics_test::column_geometry();
  m.constituents_word = test::ON;
  m.generics.resize(1);
  m.solids.resize(1);
  m.algae.resize(1);
  m.generics[0] = {.GENTHETA = 1.05, .GENK0 = 0.5, .GENK1 = 0.1, .GENSETV = 2.0};
  m.solids[0].SSSETV = 3.0;
  m.waterbodies[0].kinetics.sod = 1.0;
  const test::ConstituentIndex cix = test::layout_of(m).cix;
  for (int p : {2, cix.CIXSS1, cix.CIXNH4, cix.CIXALG1, cix.CIXDO}) m.constituents[p].active = test::ON;
  return m;
}

// The indices of branch 1 with a segment index that the entries must not
// leave changed.
void set_column_indices() {
  LWB = 1;
  LBR = 1;
  KT = KTSURF(1);
  SEGUP = CUS(1);
  SEGDN = DSEG(1);
  LSG = 77;
  LCN = 5;
}

void expect_indices_kept(const char* entry) {
  EXPECT_EQ(LWB, 1) << entry;
  EXPECT_EQ(LBR, 1) << entry;
  EXPECT_EQ(KT, KTSURF(1)) << entry;
  EXPECT_EQ(SEGUP, CUS(1)) << entry;
  EXPECT_EQ(SEGDN, DSEG(1)) << entry;
  EXPECT_EQ(LSG, 77) << entry;
  EXPECT_EQ(LCN, 5) << entry;
}

TEST(KineticsEntries, MultipliersOfTheProcessesThatRun) {
  ModelRun run("kinetics_multipliers", column_model());
  ASSERT_TRUE(NITRIFRUN && OMDECAYRUN && SEDDECAYRUN);
  ASSERT_FALSE(DENITRUN);  // nitrate is not computed
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) {
      T2(k, i) = 4.0 + 0.5 * k + i;
      DNTTMULT(k, i) = -1.0;
    }
  set_column_indices();
  thermal_rate_factors();
  expect_indices_kept("thermal_rate_factors");
  for (int i = CUS(1); i <= DSEG(1); ++i)
    for (int k = KTSURF(1); k <= KBOT(i); ++k) {
      const double t = T2(k, i);
      EXPECT_DOUBLE_EQ(NITTMULT(k, i), rising_limb(t, NITTC1(1), NITTC2(1), NITKC1(1), NITKC2(1)));
      EXPECT_DOUBLE_EQ(SEDTMULT(k, i), rising_limb(t, SEDTC1(1), SEDTC2(1), SEDKC1(1), SEDKC2(1)));
      EXPECT_DOUBLE_EQ(ATMULT(k, i, 1), ATMRISE(k, i, 1) * ATMFALL(k, i, 1));
      EXPECT_DOUBLE_EQ(ATMFALL(k, i, 1), falling_limb(t, ALGTC3(1), ALGTC4(1), ALGKC3(1), ALGKC4(1)));
      EXPECT_EQ(DNTTMULT(k, i), -1.0);  // denitrification does not run: left as it was
    }
}

TEST(KineticsEntries, SharedRatesThroughTheBottomAreaEachCellTouches) {
  ModelRun run("kinetics_shared_rates", column_model());
  const int kt = KTSURF(1);
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) {
      T2(k, i) = 12.0;
      CONC(k, i, CIXSS1) = 4.0 + 0.1 * k;
      CONC(k, i, CIXDO) = k == kt + 1 ? DOANOX : (k == kt + 2 ? 0.0 : 8.0);
    }
  set_column_indices();
  thermal_rate_factors();
  process_rates();
  expect_indices_kept("process_rates");
  const double v = SSSETV(1);
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    const int kb = KBOT(i);
    // Oxygen switches: at DOANOX both oxic and anoxic; without oxygen none present.
    EXPECT_EQ(OXICSW(kt + 1, i), 1.0);
    EXPECT_EQ(ANOXSW(kt + 1, i), 1.0);
    EXPECT_EQ(DOPOSSW(kt + 2, i), 0.0);
    EXPECT_EQ(OXICSW(kt, i) + ANOXSW(kt, i), 1.0);
    // Sediment oxygen demand: the bed each cell touches, never negative.
    const double s = SODSEG(i);
    EXPECT_NEAR(FLX78(kb, i), s * SEDTMULT(kb, i) * BWIDTH(kb, i) / BH(kb, i), 1e-18);
    for (int k = kt + 1; k < kb; ++k) {
      const double bed = std::max(0.0, BWIDTH(k, i) - BWIDTH(k + 1, i));
      EXPECT_GE(FLX78(k, i), 0.0);
      EXPECT_NEAR(FLX78(k, i), s * SEDTMULT(k, i) * bed / BH(k, i), 1e-18);
    }
    // Settling: what a cell receives is what leaves the cell above through
    // the width the two share; per length of segment.
    for (int k = kt + 1; k <= kb; ++k) {
      const double above = k == kt + 1 ? BWIDTH(KTSEG(i), i) : BWIDTH(k - 1, i);
      const double out_above = v * CONC(k - 1, i, CIXSS1) * above;
      EXPECT_NEAR(FLX01(k, i) * BH(k, i), out_above * std::min(1.0, BWIDTH(k, i) / above),
                  1e-12 * out_above);
      EXPECT_NEAR(FLX02(k, i) * BH(k, i), v * CONC(k, i, CIXSS1) * BWIDTH(k, i), 1e-15);
      EXPECT_EQ(DQTISS(k, i), CONC(k, i, CIXSS1));
    }
    EXPECT_EQ(FLX01(kt, i), 0.0);
    for (int k = kb + 1; k <= NLAY; ++k) EXPECT_EQ(FLX02(k, i), 0.0);
  }
}

TEST(KineticsEntries, GenericAndSolidsSourcesOfAColumn) {
  ModelRun run("kinetics_generic_solids", column_model());
  const int kt = KTSURF(1);
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) {
      T2(k, i) = 14.0;
      CONC(k, i, 2) = k == kt + 3 ? 0.0 : 2.0 + 0.2 * k;
      CONC(k, i, CIXSS1) = 5.0;
    }
  set_column_indices();
  int one = 1;
  generic_constituent_kinetics(one);
  expect_indices_kept("generic_constituent_kinetics");
  suspended_solids_kinetics(one);
  expect_indices_kept("suspended_solids_kinetics");
  const double k0 = 0.5 / kDay, k1 = 0.1 / kDay * std::pow(1.05, 14.0 - 20.0);
  const double vg = 2.0 / kDay, vs = 3.0 / kDay;
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    double ss_mass = 0.0;
    for (int k = kt; k <= KBOT(i); ++k) {
      const double c = CONC(k, i, 2);
      // The zero-order decay takes at most what the cell holds in one step.
      const double zero = std::min(k0, c / (KINFREQ * DLT));
      double settling = -vg * c / (k == kt ? BHKT1OLD(i) / BWIDTH(KTSEG(i), i) : HLAY(k, 1));
      if (k > kt) {
        const double above = k == kt + 1 ? BWIDTH(KTSEG(i), i) : BWIDTH(k - 1, i);
        settling += vg * CONC(k - 1, i, 2) * std::min(1.0, above / BWIDTH(k, i)) / HLAY(k, 1);
      }
      EXPECT_NEAR(SGEN(k, i, 1), -zero - k1 * c + settling, 1e-18) << k << " " << i;
      ss_mass += SSS(k, i, 1) * (k == kt ? BHKT1OLD(i) : BH(k, i));
    }
    // Suspended solids: the column loses only what leaves its bottom cell
    // (segment 2 narrows with depth: also what lands on its steps).
    const int kb = KBOT(i);
    const double bottom = vs * 5.0 * BWIDTH(kb, i);
    if (i == 2) {
      EXPECT_LT(ss_mass, -bottom);
      EXPECT_NEAR(ss_mass, -vs * 5.0 * BWIDTH(KTSEG(i), i), 1e-12 * bottom);
    } else {
      EXPECT_NEAR(ss_mass, -bottom, 1e-12 * bottom);
    }
  }
}

// Two branches in series; branch 2 has given up its first segment. Every
// flux rate is 1 g/m^3/s everywhere, slots 2 and 16 are selected.
TEST(KineticsEntries, FluxesIntegrateOverTheActiveSegmentsOfEachBranch) {
  ModelInput m = test::model_with(1, 2, 4, 6);
  m.constituents_word = test::ON;
  m.generics.resize(1);
  m.constituents[2].active = test::ON;
  m.waterbodies[0].flux.word = "   ASCII";
  for (int f : {2, 16}) m.fluxes[f].word = test::ON;
  ModelRun run("kinetics_flux_integration", m);
  ASSERT_TRUE(FLUXINTON(1));
  CUS(2) += 1;
  KINFLUX.fill(1.0);
  KINFLUXSUM.fill(0.0);
  DLT = 10.0;
  set_column_indices();
  integrate_kinetic_fluxes();
  expect_indices_kept("integrate_kinetic_fluxes");
  const int kt = KTSURF(1);
  for (int i = 1; i <= NSEG; ++i) {
    const bool active = (i >= CUS(1) && i <= DSEG(1)) || (i >= CUS(2) && i <= DSEG(2));
    for (int k = 1; k <= NLAY; ++k) {
      const bool cell = active && k >= kt && k <= KBOT(i);
      const double v = k == kt ? VOLKTSEG(i) : VOLCELL(k, i);
      for (int f : {2, 16})
        EXPECT_EQ(KINFLUXSUM(k, i, f), cell ? v * 10.0 : 0.0) << "flux " << f << " cell " << k << " " << i;
      EXPECT_EQ(KINFLUXSUM(k, i, 1), 0.0);
    }
  }
}

}  // namespace
}  // namespace veldra
