// The kinetic-flux file of whole runs: the formatted tables parsed by
// column (a flux that stays constant over an interval prints its daily rate
// in kg/day, the title page heads the first table and every page, cells below
// a segment's bottom are blank) and the unformatted records (JDAY, then each
// selected flux in g/day over the active cells, layers fastest, framed by
// their length).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "state/model_state.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;
using test::StepInfo;

constexpr double kDay = 86400.0;

// A still column of three segments and 14 layers of 1 m, suspended solids
// settling at 1 m/day; the kinetics are updated only in the first step, so
// every flux stays as that step formed it. Fluxes 1 and 2 (inorganic
// settling in and out) and 16 (nitrification, which does not run) are
// written every half day from day 1.
ModelInput flux_model(const char* word) {
  ModelInput m = test::model_with(1, 1, 3, 14);
  m.start_day = 1.0;
  m.end_day = 2.0;
  m.max_steps = {3600.0};
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.radiation_input = test::OFF;
  wb.water_surface = 112.0;
  wb.flux.word = word;
  wb.flux.freqs = {0.5};
  m.kinetics_frequency = 1000;
  m.constituents_word = test::ON;
  m.solids.resize(1);
  m.solids[0].SSSETV = 1.0;
  m.constituents[2].active = test::ON;
  m.constituents[2].initial = 10.0;
  for (int f : {1, 2, 16}) m.fluxes[f].word = test::ON;
  return m;
}

// The rates of the three fluxes in every active cell after the first
// step, g/day, and the days of the outputs.
struct Expected {
  std::filesystem::path file;
  std::vector<double> days;
  int kt = 0;
  double rate[3][15][6] = {};  // flux (1, 2, 16), layer, segment
};

Expected run_flux_model(const char* name, const ModelInput& m) {
  const test::FixedClocks clocks;
  Expected e;
  ModelRun run(name, m);
  e.kt = KTSURF(1);
  bool first = true;
  run.after_step([&](const StepInfo&) {
    if (first) {
      for (int i = CUS(1); i <= DSEG(1); ++i)
        for (int k = KTSURF(1); k <= KBOT(i); ++k) {
          const double v = k == KTSURF(1) ? VOLKTSEG(i) : VOLCELL(k, i);
          e.rate[0][k][i] = FLX01(k, i) * v * kDay;
          e.rate[1][k][i] = FLX02(k, i) * v * kDay;
          e.rate[2][k][i] = FLX16(k, i) * v * kDay;
        }
      first = false;
    }
    if (FLUXELTSEC(1) == 0.0) e.days.push_back(JDAY);  // an output cleared the interval
  });
  run.run_to_end();
  run.finish();
  e.file = run.dir() / "flx_wb1.opt";
  return e;
}

// A cell of E10.3: " 0.ddd" and a signed two-digit exponent, within half a
// unit of its last digit of x.
void expect_e10_3(const std::string& cell, double x, const std::string& where) {
  ASSERT_EQ(cell.size(), 10u) << where;
  EXPECT_EQ(cell.substr(0, 3), x < 0.0 ? "-0." : " 0.") << where << ": " << cell;
  EXPECT_TRUE(cell[6] == 'E' && (cell[7] == '+' || cell[7] == '-')) << where << ": " << cell;
  EXPECT_NEAR(std::stod(cell), x, 5e-4 * std::fabs(x)) << where << ": " << cell;
}

TEST(KineticFluxFile, FormattedTablesPrintDailyRatesInKilograms) {
  const ModelInput m = flux_model("   ASCII");
  const Expected e = run_flux_model("flux_file_ascii", m);
  const std::vector<std::string> lines = test::lines_of(test::read_file(e.file));
  ASSERT_EQ(e.days.size(), 3u);  // after the first step, at 1.5 and at 2.0
  const char* names[3] = {"TISS settling in - source, kg/day", "TISS settling out - sink, kg/day",
                          "NH4 nitrification - sink, kg/day"};
  std::size_t l = 0;
  int table = 0;
  while (l < lines.size()) {
    // A new page: a blank line and the 11 title lines, before tables 1, 4 and 7.
    if (table % 3 == 0) {
      ASSERT_EQ(lines[l], "") << "table " << table;
      EXPECT_EQ(lines[l + 1].rfind("Veldra test model   ", 0), 0u);
      l += 12;
    }
    const double day = e.days[static_cast<std::size_t>(table / 3)];
    const int f = table % 3;
    ASSERT_LT(l + 3, lines.size());
    EXPECT_EQ(lines[l], "") << "table " << table;
    const long whole = static_cast<long>(day);
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.2f", (day - static_cast<double>(whole)) * 24.0);
    const char* h = hours[0] == '0' ? hours + 1 : hours;  // F0.2 writes no leading zero
    char title[200];
    std::snprintf(title, sizeof title, "  January %ld, 2001   Julian Date = %ld days %s hours%11s%s",
                  whole, whole, h, "", names[f]);
    EXPECT_EQ(lines[l + 1].rfind(std::string(title), 0), 0u) << lines[l + 1];
    EXPECT_EQ(lines[l + 2], "");
    EXPECT_EQ(lines[l + 3], "            2         3         4");
    l += 4;
    for (int k = e.kt; k <= 13; ++k, ++l) {
      ASSERT_LT(l, lines.size());
      const std::string& row = lines[l];
      ASSERT_EQ(row.substr(0, 3), k < 10 ? "  " + std::to_string(k) : " " + std::to_string(k)) << row;
      for (int i = 2; i <= 4; ++i) {
        const std::string cell = row.substr(static_cast<std::size_t>(3 + 10 * (i - 2)), 10);
        if (f == 0 && k == e.kt) {
          EXPECT_EQ(cell, " 0.000E+00");  // nothing settles into the surface cell
          continue;
        }
        expect_e10_3(cell, e.rate[f][k][i] * 0.001,
                     "table " + std::to_string(table) + " layer " + std::to_string(k) +
                         " segment " + std::to_string(i));
      }
    }
    // Layer 14 lies below every bottom: no row (the rows end at the deepest bottom).
    ++table;
  }
  EXPECT_EQ(table, 9);
}

TEST(KineticFluxFile, UnformattedRecordsHoldEverySelectedFluxOverTheActiveCells) {
  const ModelInput m = flux_model("  BINARY");
  const Expected e = run_flux_model("flux_file_binary", m);
  const std::string bytes = test::read_file(e.file);
  const int cells = 3 * (13 - e.kt + 1);  // segments 2 to 4, layers KT to 13
  const std::int32_t length = 8 + 3 * cells * 8;
  ASSERT_EQ(bytes.size(), e.days.size() * static_cast<std::size_t>(length + 8));
  std::size_t p = 0;
  auto take = [&](auto& v) {
    std::memcpy(&v, bytes.data() + p, sizeof v);
    p += sizeof v;
  };
  for (double day : e.days) {
    std::int32_t head = 0, tail = 0;
    double jday = 0.0;
    take(head);
    EXPECT_EQ(head, length);
    take(jday);
    EXPECT_EQ(jday, day);
    for (int f = 0; f < 3; ++f)
      for (int i = 2; i <= 4; ++i)
        for (int k = e.kt; k <= 13; ++k) {
          double v = 0.0;
          take(v);
          const double x = e.rate[f][k][i];
          EXPECT_NEAR(v, x, 1e-12 * std::fabs(x)) << "flux " << f << " layer " << k << " segment " << i;
        }
    take(tail);
    EXPECT_EQ(tail, length);
  }
  // The settling flux in a cell below the surface is not zero (the test sees
  // real values), the nitrification is.
  EXPECT_GT(e.rate[1][5][3], 0.0);
  EXPECT_EQ(e.rate[2][5][3], 0.0);
}

}  // namespace
}  // namespace veldra
