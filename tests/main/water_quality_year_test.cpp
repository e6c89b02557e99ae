// A year of the sample reservoir with the whole water-quality model on
// (support/sample_reservoir.hpp, add_sample_water_quality): no transported
// field is ever not a number, the kinetics never take more than a cell holds,
// and the derived quantities stay in their physical ranges; the surface supersaturates in an algal
// bloom and its pH rises with the photosynthesis, the hypolimnion loses its oxygen over the summer,
// the euphotic zone is stripped of its nutrients while the anoxic bed releases phosphate and
// ammonium; every constituent and derived quantity is written in the outputs and the selected
// fluxes in the flux file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "state/model_state.hpp"
#include "support/run_harness.hpp"
#include "support/sample_reservoir.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

// What the year showed at the dam (the last segment of the main stem).
struct YearRecord {
  bool finite = true, kinetics_hold = true, derived_in_range = true;
  double first_bad_day = 0.0;
  // Largest undershoot below zero of each constituent over its largest value.
  std::vector<double> undershoot, largest;
  double winter_bottom_oxygen = 0.0;   // lowest bottom oxygen of the first 60 days
  double summer_bottom_oxygen = 99.0;  // lowest bottom oxygen of days 150 to 250
  double winter_surface_ph = 0.0;      // highest surface pH of the first 60 days
  double highest_saturation = 0.0;     // surface oxygen, percent of saturation
  double ph_at_highest_saturation = 0.0;
  double highest_surface_ph = 0.0;
  double stripped_phosphate = 0.0;  // largest bottom minus surface phosphate
  double anoxic_release = 0.0;      // largest phosphate released from an anoxic bed, g/m^3/s
  double summer_bottom_ammonium = 0.0, winter_bottom_ammonium = 99.0;
};

// The kinetics of a step: CONC as they saw it, the surface layer and the
// first active segment of each branch then.
struct Seen {
  std::vector<double> conc;
  int kt = 0;
  std::vector<int> cus;
};

// After a step of time step dlt whose kinetics saw `seen`.
void check_fields(YearRecord& r, const Seen& seen, double dlt) {
  r.undershoot.resize(static_cast<std::size_t>(NCONST) + 1, 0.0);
  r.largest.resize(static_cast<std::size_t>(NCONST) + 1, 0.0);
  const double horizon = std::max(KINFREQ, 1) * dlt;
  for (int w = 1; w <= NWBOD; ++w)
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
      for (int i = CUS(b); i <= DSEG(b); ++i)
        for (int k = KTSURF(w); k <= KBOT(i); ++k) {
          for (int j = 1; j <= NACTIVE; ++j) {
            const int n = CNLIST(j);
            const double c = CONCOLD(k, i, n);
            if (!std::isfinite(c) || !std::isfinite(CKINSRC(k, i, n))) r.finite = false;
            const auto at = static_cast<std::size_t>(n);
            r.largest[at] = std::max(r.largest[at], c);
            r.undershoot[at] = std::max(r.undershoot[at], -c);
            // What the kinetics of the last update take over the steps it
            // serves is never more than the cell held.
            // Cells that the layer adjustment brought in after the kinetics
            // took the rates of their source cells.
            const bool computed = k >= seen.kt && i >= seen.cus[static_cast<std::size_t>(b)];
            const double held = seen.conc[static_cast<std::size_t>(&CONC(k, i, n) - CONC.data())];
            if (computed && held + horizon * CKINSRC(k, i, n) < -1e-12 * std::max(1.0, held))
              r.kinetics_hold = false;
          }
          const double sat = DQO2SAT(k, i), ph = DQPH(k, i);
          if (!(sat >= 0.0 && sat <= 200.0 && ph >= 4.0 && ph <= 11.0 && DQCHLA(k, i) >= 0.0))
            r.derived_in_range = false;
          for (int d = 1; d <= NDERIV; ++d)
            if (!std::isfinite(DRVQTY(k, i, d))) r.derived_in_range = false;
          if (FLX13(k, i) > 0.0 && CDO(k, i) <= DOANOX)
            r.anoxic_release = std::max(r.anoxic_release, FLX13(k, i));
        }
  if (!(r.finite && r.kinetics_hold && r.derived_in_range) && r.first_bad_day == 0.0)
    r.first_bad_day = JDAY;
}

void record_dam(YearRecord& r) {
  const int dam = DSEG(1), kt = KTSURF(1), kb = KBOT(dam);
  const double day = JDAY;
  const double bottom_oxygen = CDO(kb, dam), surface_ph = DQPH(kt, dam);
  if (day < 60.0) {
    r.winter_bottom_oxygen = std::max(r.winter_bottom_oxygen, bottom_oxygen);
    r.winter_surface_ph = std::max(r.winter_surface_ph, surface_ph);
    r.winter_bottom_ammonium = std::min(r.winter_bottom_ammonium, CNH4(kb, dam));
  }
  if (day >= 150.0 && day <= 250.0) {
    r.summer_bottom_oxygen = std::min(r.summer_bottom_oxygen, bottom_oxygen);
    r.summer_bottom_ammonium = std::max(r.summer_bottom_ammonium, CNH4(kb, dam));
    r.stripped_phosphate = std::max(r.stripped_phosphate, CPO4(kb, dam) - CPO4(kt, dam));
  }
  if (DQO2SAT(kt, dam) > r.highest_saturation) {
    r.highest_saturation = DQO2SAT(kt, dam);
    r.ph_at_highest_saturation = surface_ph;
  }
  r.highest_surface_ph = std::max(r.highest_surface_ph, surface_ph);
}

// The sanitizer build runs the first 40 days only (a year there takes more
// than ten minutes): every check of the fields and the outputs, none of the
// seasons.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSeasons = false;
#else
constexpr bool kSeasons = true;
#endif

TEST(WaterQualityYear, TheSampleReservoirThroughAYear) {
  test::SampleModel s = test::sample_reservoir(kSeasons ? 365.0 : 40.0);
  test::add_sample_water_quality(s);
  s.model.waterbodies[0].screen.word = test::OFF;
  test::ModelRun run("water_quality_year", s.model, s.boundaries);
  YearRecord r;
  double next_check = JDAY;
  Seen seen;
  seen.conc.resize(static_cast<std::size_t>(CONC.size()));
  seen.cus.resize(static_cast<std::size_t>(NBRAN) + 1);
  bool updated = false;
  run.after_hydrodynamics([&](const test::StepInfo&) {
    updated = KINUPD;
    if (!updated) return;
    std::copy(CONC.begin(), CONC.end(), seen.conc.begin());
    seen.kt = KTSURF(1);
    for (int b = 1; b <= NBRAN; ++b) seen.cus[static_cast<std::size_t>(b)] = CUS(b);
  });
  run.after_step([&](const test::StepInfo& step) {
    // Every kinetics update; the dam four times a day, noon and midnight
    // included.
    if (updated) check_fields(r, seen, step.dlt);
    if (JDAY < next_check) return;
    next_check += 0.25;
    record_dam(r);
  });
  run.run_to_end();
  run.finish();

  EXPECT_TRUE(r.finite) << r.first_bad_day;
  EXPECT_TRUE(r.kinetics_hold) << r.first_bad_day;
  EXPECT_TRUE(r.derived_in_range) << r.first_bad_day;
  // The transport itself undershoots a little next to the inflows, where
  // water of another concentration enters a cell and leaves it through its
  // faces in the same step; never by more than 1/10000 of a field's range
  // (the year gives about 1e-9 of the tracer's and 2e-5 of ammonium's).
  for (int c = 1; c <= NCONST; ++c) {
    const auto at = static_cast<std::size_t>(c);
    EXPECT_LE(r.undershoot[at], 1e-4 * r.largest[at]) << c;
  }
  if (kSeasons) {
    // A bloom supersaturates the surface and raises its pH.
    EXPECT_GT(r.highest_saturation, 110.0);
    EXPECT_GT(r.ph_at_highest_saturation, r.winter_surface_ph + 0.5);
    EXPECT_GT(r.highest_surface_ph, 8.8);
    // The hypolimnion loses its oxygen over the summer; the anoxic bed
    // releases phosphate and ammonium, while the algae strip the surface.
    EXPECT_GT(r.winter_bottom_oxygen, 10.0);
    EXPECT_LT(r.summer_bottom_oxygen, 0.5);
    EXPECT_GT(r.anoxic_release, 0.0);
    EXPECT_GT(r.summer_bottom_ammonium, 2.0 * r.winter_bottom_ammonium);
    EXPECT_GT(r.stripped_phosphate, 0.02);
  }

  // Every constituent and derived quantity in the spreadsheet, the epiphyton,
  // sediment and limiting factors in the snapshot, the fluxes in their file.
  const std::string spreadsheet = test::read_file(run.dir() / "spr_wb1.opt");
  for (int c = 1; c <= NCONST; ++c)
    EXPECT_NE(spreadsheet.find("\n" + std::string(CONTITLE(c).trimmed())), std::string::npos) << c;
  for (int d = 1; d <= NDERIV; ++d)
    EXPECT_NE(spreadsheet.find("\n" + std::string(DRVTITLE(d).trimmed())), std::string::npos) << d;
  const std::string snapshot = test::read_file(run.dir() / "snp_wb1.opt");
  for (const char* table :
       {" hours     Epiphyton, g/m^2", " hours     Sediment, g/m^3",
        " hours    Algal group 3 limiting factor", " hours    Epiphyton group 1 limiting factor"})
    EXPECT_NE(snapshot.find(table), std::string::npos) << table;
  const std::string fluxes = test::read_file(run.dir() / "flx_wb1.opt");
  for (int f = 1; f <= NFLUXK; ++f) {
    if (FLUXWBSW(f, 1) != "      ON") continue;
    EXPECT_NE(fluxes.find(FLUXNAME(f).trimmed()), std::string::npos) << f;
  }
}

}  // namespace
}  // namespace veldra
