// The water-quality kinetics against published values and hand-computed
// cells: oxygen and carbon dioxide saturation, the carbonate constants and
// pH, the reaeration formulas and their floor, the light limit without
// extinction; and the entries on the cells of a column model: a
// nitrogen-fixing group, rising algae at the bed, the bed each cell touches,
// the exchange slot of a segment under ice, the transfer velocity of the
// carbon dioxide exchange, the light where the extinction of water is read
// from a file, and the release of phosphate and ammonium from an anoxic bed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kinetics/column_fixture.hpp"
#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

constexpr double kDay = 86400.0;

// ---------------------------------------------------------------------------
// Published values

TEST(OxygenSaturation, PublishedValuesOfFreshAndSaltWater) {
  const struct {
    double t, expected;
  } fresh[] = {{0.0, 14.62}, {10.0, 11.29}, {20.0, 9.09}, {30.0, 7.56}};
  for (const auto& c : fresh) {
    EXPECT_NEAR(oxygen_saturation(c.t, 35.0, 1.0, false), c.expected, 1e-3 * c.expected) << c.t;
    // Salt water without salt is fresh water.
    EXPECT_NEAR(oxygen_saturation(c.t, 0.0, 1.0, true), oxygen_saturation(c.t, 0.0, 1.0, false),
                1e-12);
  }
  EXPECT_NEAR(oxygen_saturation(20.0, 35.0, 1.0, true), 7.40, 2e-3 * 7.40);
  // The pressure factor scales the saturation.
  EXPECT_NEAR(oxygen_saturation(20.0, 0.0, 0.9, false),
              0.9 * oxygen_saturation(20.0, 0.0, 1.0, false), 1e-12);
}

TEST(CarbonDioxideSaturation, FallsWithAltitude) {
  EXPECT_NEAR(carbon_dioxide_saturation(20.0, 1.0), 0.153, 5e-4);
  EXPECT_NEAR(carbon_dioxide_saturation(20.0, 0.887), 0.135, 5e-4);
  // The altitude effect holds at 0 degC too, and it never rises with altitude.
  EXPECT_NEAR(carbon_dioxide_saturation(0.0, 0.887), 0.887 * 0.286, 1e-12);
  for (double t = 0.0; t <= 30.0; t += 5.0)
    EXPECT_LT(carbon_dioxide_saturation(t, 0.887), carbon_dioxide_saturation(t, 1.0));
}

TEST(Carbonate, ConstantsAndPhOfPublishedCases) {
  const CarbonateConstants c25 = carbonate_constants(25.0, 0.0);
  EXPECT_NEAR(-c25.log_k1, 6.352, 0.002);
  EXPECT_NEAR(-c25.log_k2, 10.329, 0.002);
  EXPECT_NEAR(-c25.log_kw, 14.00, 0.002);
  // The search ends within 0.01 above the root of the alkalinity balance.
  const auto ph = [](double tic, double alk, double t, double previous) {
    return carbonate_species(tic, alk, carbonate_constants(t, 0.0), previous).ph;
  };
  const double pure25 = ph(0.0, 0.0, 25.0, 7.0);
  EXPECT_GE(pure25, 7.00 - 0.005);
  EXPECT_LE(pure25, 7.00 + 0.015);
  const double pure0 = ph(0.0, 0.0, 0.0, 7.0);
  EXPECT_GE(pure0, 7.47 - 0.005);
  EXPECT_LE(pure0, 7.48 + 0.005);
  const double hard = ph(24.0, 100.0, 25.0, 7.0);
  EXPECT_GE(hard, 8.32 - 0.005);
  EXPECT_LE(hard, 8.33 + 0.005);
  // The species add up to the inorganic carbon; a cell that never had a pH
  // starts at 14 and finds the same root.
  const CarbonateSpecies s = carbonate_species(24.0, 100.0, c25, 0.0);
  EXPECT_NEAR(s.ph, hard, 1e-12);
  EXPECT_NEAR(s.co2 + s.hco3 + s.co3, 24.0, 1e-9);
  EXPECT_GT(s.hco3, 10.0 * s.co2);
}

TEST(Reaeration, PublishedValuesOfTheRiverAndLakeFormulas) {
  ReaerationInput r;
  r.uf = 0.3 * 3.2808;  // 0.3 m/s
  r.hf = 1.0 * 3.2808;  // 1 m
  EXPECT_NEAR(river_reaeration_rate(1, r), 2.164, 5e-4);
  EXPECT_NEAR(river_reaeration_rate(2, r), 1.561, 5e-4);
  EXPECT_NEAR(river_reaeration_rate(4, r), 2.377, 5e-4);
  // Equation 0 takes equation 1 for water deeper than 2 ft and slower than
  // 1.8 ft/s; the transfer velocity is the rate times the depth.
  EXPECT_EQ(river_reaeration_rate(0, r), river_reaeration_rate(1, r));
  EXPECT_NEAR(surface_transfer_velocity(Word("   RIVER"), 1, r), 2.164 * 1.0, 5e-4);
  ReaerationInput lake;
  lake.wind = 5.0;
  EXPECT_NEAR(lake_transfer_velocity(1, lake), 4.320, 5e-4);
  EXPECT_NEAR(lake_transfer_velocity(3, lake), 0.973, 5e-4);
  EXPECT_NEAR(lake_transfer_velocity(4, lake), 1.381, 5e-4);
  // Lake equation 5: large values near its pole, held at 11 m/s above it.
  lake.wind = 10.0;
  EXPECT_NEAR(lake_transfer_velocity(5, lake), 17.2, 0.05);
  lake.wind = 11.0;
  EXPECT_NEAR(lake_transfer_velocity(5, lake), 175.8, 0.05);
  const double at11 = lake_transfer_velocity(5, lake);
  lake.wind = 15.0;
  EXPECT_EQ(lake_transfer_velocity(5, lake), at11);
}

// The floor of 0.6 m/day: for a slow formula, a dry or zero-width face, a
// word or equation number that lists no formula, and a formula without a
// finite value.
TEST(Reaeration, FloorWhereNoFormulaGivesMore) {
  ReaerationInput calm;  // no wind
  EXPECT_EQ(surface_transfer_velocity(Word("    LAKE"), 1, calm), kMinimumTransfer);
  ReaerationInput dry;
  dry.uf = 1.0;
  dry.slope = 0.001;
  for (int eqn : {0, 1, 2, 4, 5, 10})
    EXPECT_EQ(surface_transfer_velocity(Word("   RIVER"), eqn, dry), kMinimumTransfer) << eqn;
  EXPECT_EQ(surface_transfer_velocity(Word(" ESTUARY"), 1, dry), kMinimumTransfer);
  ReaerationInput flow;
  flow.hf = 3.0;
  flow.uf = 2.0;
  flow.wind = 8.0;
  for (const auto& [word, eqn] :
       {std::pair{"   RIVER", 11}, std::pair{"   RIVER", -1}, std::pair{"    LAKE", 0},
        std::pair{"    LAKE", 15}, std::pair{" ESTUARY", 2}, std::pair{"   river", 1},
        std::pair{"        ", 1}}) {
    EXPECT_FALSE(reaeration_equation_listed(Word(word), eqn)) << word << eqn;
    EXPECT_EQ(surface_transfer_velocity(Word(word), eqn, flow), kMinimumTransfer) << word << eqn;
  }
  // River equation 9 with a negative exponent of a zero velocity.
  ReaerationInput still = flow;
  still.uf = 0.0;
  still.a = 1.0;
  still.b = -0.5;
  EXPECT_TRUE(std::isinf(river_reaeration_rate(9, still)));
  EXPECT_EQ(surface_transfer_velocity(Word("   RIVER"), 9, still), kMinimumTransfer);
  EXPECT_GT(surface_transfer_velocity(Word("    LAKE"), 1, flow), kMinimumTransfer);
  EXPECT_GT(surface_transfer_velocity(Word(" ESTUARY"), 1, flow), kMinimumTransfer);
}

TEST(Light, LimitWithoutExtinctionIsTheLimitOfTheAverage) {
  double xb = 0.0;
  for (double x : {0.1, 1.0, 3.0}) {
    const double zero = steele_light_average(x, 0.0, 1.5, 1.5, xb);
    EXPECT_TRUE(std::isfinite(zero));
    EXPECT_NEAR(zero, std::min(1.0, 2.718282 * x * std::exp(-x)), 1e-15);
    EXPECT_EQ(xb, x);
    // A faint extinction comes near it.
    EXPECT_NEAR(steele_light_average(x, 1e-7, 1.5, 1.5, xb), zero, 1e-6);
  }
  // At the saturating light throughout the cell the limit is 1, never more.
  EXPECT_EQ(steele_light_average(1.0, 0.0, 1.0, 1.0, xb), 1.0);
  for (double x = 0.9; x <= 1.1; x += 0.001)
    EXPECT_LE(steele_light_average(x, 1e-3, 1.0, 1.0, xb), 1.0);
}

// ---------------------------------------------------------------------------
// Entries on the cells of a column model

// The column model with every constituent computed, one algal, CBOD and
// epiphyton group.
ModelInput column_model() {
  ModelInput m = kinetics_test::column_geometry();
  test::WaterbodyInput& wb = m.waterbodies[0];
  m.algae.resize(1);
  m.cbod.resize(1);
  m.epiphyton.resize(1);
  test::compute_all_water_quality(m);
  wb.kinetics.sod = 1.0;
  wb.kinetics.NO3SEDK = 0.5;
  return m;
}

void set_branch() {
  LWB = 1;
  LBR = 1;
  KT = KTSURF(1);
  SEGUP = CUS(1);
  SEGDN = DSEG(1);
}

void fill_cells(int c, double v) {
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) CONC(k, i, c) = v;
}

TEST(WaterQualityEntries, ANitrogenFixerGrowsWithoutDissolvedNitrogen) {
  ModelInput m = column_model();
  m.algae.resize(2);
  m.algae[1].ALGKSN = 0.0;
  test::compute_all_water_quality(m);
  ModelRun run("wq_nitrogen_fixer", m);
  fill_cells(CIXNH4, 0.0);
  fill_cells(CIXNO3, 0.0);
  fill_cells(CIXPO4, 0.5);
  fill_cells(CIXALG1, 1.0);
  fill_cells(CIXALG1 + 1, 1.0);
  SRON(1) = 300.0;
  set_branch();
  thermal_rate_factors();
  process_rates();
  ammonium_kinetics();
  nitrate_kinetics();
  const int kt = KTSURF(1);
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    // The fixer grows as light, phosphorus and temperature allow.
    const double f = std::min(ALGLIMLT(kt, i, 2), ALGLIMP(kt, i, 2));
    EXPECT_GT(AGROW(kt, i, 2), 0.0);
    EXPECT_DOUBLE_EQ(AGROW(kt, i, 2), ATMULT(kt, i, 2) * ALGGMAX(2) * f);
    // The other group takes nitrogen it does not find.
    EXPECT_EQ(AGROW(kt, i, 1), 0.0);
    // Neither takes up ammonium or nitrate.
    EXPECT_EQ(FLX18(kt, i), 0.0);
    EXPECT_EQ(FLX30(kt, i), 0.0);
  }
}

TEST(WaterQualityEntries, RisingAlgaeFindNoWaterBelowTheBed) {
  ModelInput m = column_model();
  m.algae[0].ALGSETV = -0.5;
  ModelRun run("wq_rising_algae", m);
  fill_cells(CIXALG1, 2.0);
  for (int i = 1; i <= NSEG; ++i) CONC(KBOT(i) + 1, i, CIXALG1) = 100.0;  // padding below the bed
  set_branch();
  thermal_rate_factors();
  process_rates();
  const double v = 0.5 / kDay;
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    const int kb = KBOT(i);
    // The bottom cell only loses what rises out of it.
    EXPECT_NEAR(ASETTLE(kb, i, 1), -v * 2.0 / HLAY(kb, 1), 1e-15);
    // The column keeps its mass: what leaves a cell enters the one above.
    double mass = 0.0;
    for (int k = KTSURF(1); k <= kb; ++k)
      mass += ASETTLE(k, i, 1) * (k == KTSURF(1) ? VOLKTSEG(i) : VOLCELL(k, i));
    EXPECT_NEAR(mass, 0.0, 1e-12 * v * 2.0 * VOLKTSEG(i));
  }
}

// The bed a cell touches is never negative: in the widening segments only the
// bottom cell touches it, and the epiphyton still has its walls.
TEST(WaterQualityEntries, BedAreasNeverNegative) {
  ModelRun run("wq_bed_areas", column_model());
  fill_cells(CIXNO3, 1.0);
  fill_cells(CIXLPOM, 1.0);
  fill_cells(CIXALG1, 1.0);
  fill_cells(CIXZOO, 1.0);
  ZOOACTIVE = true;
  SETLVEL = 0.2 / kDay;
  set_branch();
  thermal_rate_factors();
  process_rates();
  nitrate_kinetics();
  sediment_kinetics();
  const int kt = KTSURF(1);
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    const bool widening = i != 2;
    for (int k = kt; k <= KBOT(i); ++k) {
      for (const Array<double, 2>* f : {&FLX78, &FLX32, &FLX75, &FLX76, &FLX79})
        EXPECT_GE((*f)(k, i), 0.0) << k << " " << i;
      const bool interior = k > kt && k < KBOT(i);
      if (widening && interior) {
        EXPECT_EQ(FLX78(k, i), 0.0);
        EXPECT_EQ(FLX32(k, i), 0.0);
        EXPECT_EQ(FLX76(k, i), 0.0);
      } else if (k > kt) {
        EXPECT_GT(FLX78(k, i), 0.0);
      }
      const double h = k == kt ? HKTSEG(i) : HLAY(k, 1);
      EXPECT_GE(epiphyton_perimeter_per_area(1, k, i) * (k == kt ? BHKT1OLD(i) : BH(k, i)),
                2.0 * h);
    }
    // The bottom cell's whole width.
    const int kb = KBOT(i);
    EXPECT_NEAR(FLX78(kb, i), SODSEG(i) * SEDTMULT(kb, i) * BWIDTH(kb, i) / BH(kb, i), 1e-18);
  }
}

// The exchange slot is cleared over the whole column in every update: a
// segment under ice has none, a segment in the open only at its surface cell.
TEST(WaterQualityEntries, ReaerationSlotOfIcedSegmentsAndFormerSurfaceCells) {
  ModelRun run("wq_reaeration_slot", column_model());
  fill_cells(CIXDO, 5.0);
  FLX68.fill(99.0);
  const int iced = CUS(1);
  ICEON.fill(false);
  ICEON(iced) = true;
  set_branch();
  ALTFAC = 1.0;
  thermal_rate_factors();
  process_rates();
  dissolved_oxygen_kinetics();
  const int kt = KTSURF(1);
  for (int i = CUS(1); i <= DSEG(1); ++i)
    for (int k = 1; k <= NLAY; ++k) {
      if (i != iced && k == kt) {
        const double sat = oxygen_saturation(T2(kt, i), CDSOL(kt, i), 1.0, false);
        EXPECT_NEAR(FLX68(k, i), (sat - 5.0) * REAVEL(i) * BWIDTH(KTSEG(i), i) / BHKT1OLD(i),
                    1e-15);
        EXPECT_GT(FLX68(k, i), 0.0);
      } else {
        EXPECT_EQ(FLX68(k, i), 0.0) << k << " " << i;
      }
    }
}

// Without dissolved oxygen the carbon dioxide exchange computes its own
// transfer velocity in every update; with it, it takes the one of the oxygen
// entry of the same update.
TEST(WaterQualityEntries, CarbonDioxideTransferVelocityOfEveryUpdate) {
  ModelInput m = column_model();
  m.constituents[test::layout_of(m).cix.CIXDO].active = test::OFF;
  ModelRun run("wq_co2_transfer", m);
  ASSERT_FALSE(DOACTIVE);
  ASSERT_TRUE(CARBONWB(1));
  ICEON.fill(false);
  set_branch();
  ALTFAC = 1.0;
  const int i = CUS(1);
  for (double wind : {2.0, 6.0, 9.0}) {
    WINDSEG(i) = wind;
    inorganic_carbon_kinetics();
    const double kl = 0.5 + 0.05 * wind * wind;  // lake equation 6 of the builder's card 125
    EXPECT_NEAR(REAVEL(i), kl * std::pow(1.024, T2(KTSURF(1), i) - 20.0) / kDay, 1e-15) << wind;
  }
  DOACTIVE = true;
  REAVEL(i) = 1e-5;
  inorganic_carbon_kinetics();
  EXPECT_EQ(REAVEL(i), 1e-5);
}

// A dry face gives the floor, with the temperature correction.
TEST(WaterQualityEntries, ADryFaceHasTheMinimumTransferVelocity) {
  ModelInput m = column_model();
  m.waterbodies[0].kinetics.REAWORD = "   RIVER";
  m.waterbodies[0].kinetics.REAEQN = 1;
  ModelRun run("wq_dry_face", m);
  set_branch();
  const int i = CUS(1);
  for (int k = 1; k <= NLAY; ++k) BWFACE(k, i) = 0.0;
  LSG = i;
  reaeration_coefficient();
  EXPECT_NEAR(REAVEL(i), 0.6 * std::pow(1.024, T2(KTSURF(1), i) - 20.0) / kDay, 1e-18);
  EXPECT_TRUE(std::isfinite(REAVEL(i)));
}

// Where the extinction of water comes from a file, organic particles and
// zooplankton still shade the water; solids and algae do not.
TEST(WaterQualityEntries, OrganicParticlesShadeWhereTheExtinctionIsRead) {
  ModelInput m = column_model();
  m.solids.resize(1);
  test::compute_all_water_quality(m);
  m.waterbodies[0].kinetics.WBK87SW = test::ON;
  ModelRun run("wq_extinction_file", m);
  ASSERT_TRUE(WBCON(1));
  fill_cells(CIXLPOM, 1.0);
  fill_cells(CIXRPOM, 2.0);
  fill_cells(CIXZOO, 0.5);
  fill_cells(CIXSS1, 10.0);
  fill_cells(CIXALG1, 3.0);
  set_branch();
  const int k = KTSURF(1) + 1, i = CUS(1);
  EXPECT_NEAR(light_extinction(k, i), EXTWATER(1) + 3.5 * EXTORG(1), 1e-15);
  EXPECT_GT(EXTORG(1), 0.0);
}

// A bottom layer without oxygen releases phosphate and ammonium from the
// sediment oxygen demand at the release rates of the control file; the oxic
// cells above it release none.
TEST(WaterQualityEntries, AnAnoxicBedReleasesPhosphateAndAmmonium) {
  ModelInput m = column_model();
  m.waterbodies[0].kinetics.PO4SODFR = 0.02;
  m.waterbodies[0].kinetics.NH4SODFR = 0.1;
  for (int p : {test::layout_of(m).cix.CIXLDOM, test::layout_of(m).cix.CIXRDOM,
                test::layout_of(m).cix.CIXLPOM, test::layout_of(m).cix.CIXRPOM,
                test::layout_of(m).cix.CIXALG1, test::layout_of(m).cix.CIXCBOD1,
                test::layout_of(m).cix.CIXZOO})
    m.constituents[p].initial = 0.0;
  m.epiphyton[0].initial = 0.0;
  ModelRun run("wq_anoxic_release", m);
  fill_cells(CIXNH4, 0.0);
  fill_cells(CIXFE, 0.0);
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) CONC(k, i, CIXDO) = k >= KBOT(i) ? 0.0 : 8.0;
  set_branch();
  thermal_rate_factors();
  process_rates();
  phosphate_kinetics();
  ammonium_kinetics();
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    const int kb = KBOT(i);
    const double sod = SODSEG(i) * SEDTMULT(kb, i) * BWIDTH(kb, i) / BH(kb, i);
    EXPECT_NEAR(FLX13(kb, i), 0.02 * sod, 1e-18);
    EXPECT_NEAR(FLX27(kb, i), 0.1 * sod, 1e-18);
    EXPECT_NEAR(SPO4(kb, i), 0.02 * sod, 1e-18);
    EXPECT_NEAR(SNH4(kb, i), 0.1 * sod, 1e-18);
    for (int k = KTSURF(1); k < kb; ++k) {
      EXPECT_EQ(FLX13(k, i), 0.0);
      EXPECT_EQ(FLX27(k, i), 0.0);
    }
  }
}

}  // namespace
}  // namespace veldra
