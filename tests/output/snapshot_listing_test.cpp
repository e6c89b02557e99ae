// The snapshot listing of whole runs: a small fixed case compared byte for
// byte with its expected file, the time block written from its layout, a
// case with values too wide for their fields, a page break and the layer
// messages, and the days on which the scheduled outputs fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "core/units.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "main/outputs/output_files.hpp"
#include "main/outputs/snapshot_listing.hpp"
#include "main/step/time_loop.hpp"
#include "output/snapshot_tables.hpp"
#include "state/model_state.hpp"
#include "main/whole_runs_fixture.hpp"
#include "support/allocation_counter.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

#include "output_case.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;
using test::StepInfo;
using test::lines_of;
using test::read_file;
using output_case::expected_dir;
using output_case::two_branch_boundaries;

// The two branches in series, 2 m^3/s of warmer water in at the head of
// branch 1 and out through the structure at the end of branch 2;
// velocities and temperatures printed. Snapshots at the first step and at
// the first step at or after day 1.1. No bed friction: the explicit
// friction of the bottom cells would keep the steps below the hour of the
// first step that the time block shows.
ModelInput small_case() {
  ModelInput m = output_case::two_branches_in_series();
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.friction_word = "    CHEZ";
  wb.friction = 0.0;
  wb.snapshot.word = test::ON;
  wb.snapshot.freqs = {0.1};
  // The balance errors are round-off: their lines are checked from their
  // layouts with chosen values below.
  wb.volume_balance = test::OFF;
  wb.heat_balance = test::OFF;
  m.hydro[2].word = test::ON;
  m.hydro[4].word = test::ON;
  m.end_day = 1.125;
  return m;
}

// Runs a model to its normal end with the clocks fixed; returns its
// snapshot listing. The hooks see every step.
std::string listing_of(const char* name, const ModelInput& m, const BoundaryInput& b,
                       test::StepHook after_hydro = {}, test::StepHook after_step = {}) {
  return read_file(output_case::run_with_fixed_clocks(name, m, b, std::move(after_hydro),
                                                      std::move(after_step)) /
                   "snp_wb1.opt");
}

TEST(SnapshotListing, SmallCaseAsExpected) {
  const ModelInput m = small_case();
  const std::string got = listing_of("snapshot_small_case", m, two_branch_boundaries(m));
  const fs::path expected = expected_dir() / "snapshot_small_case.opt";
  EXPECT_EQ(got, read_file(expected)) << "compare " << expected << " with the listing in scratch/snapshot_small_case";
}

// The time block of the first snapshot (the first step of 3600 s, nothing
// repeated), written here from its layout.
TEST(SnapshotListing, TimeBlockOfTheFirstStep) {
  const ModelInput m = small_case();
  int steps = 0;
  double dlthead = 0.0, dltav = 0.0;
  int kloc = -1, iloc = -1;
  const std::string got = listing_of("snapshot_time_block", m, two_branch_boundaries(m), {},
                                     [&](const StepInfo&) {
                                       if (++steps != 1) return;
                                       dlthead = DLTHEAD;
                                       dltav = DLTAV;
                                       kloc = KLOC;
                                       iloc = ILOC;
                                     });
  // The values the block shows, as the first step leaves them.
  ASSERT_EQ(dlthead, 3600.0);
  ASSERT_EQ(dltav, 3600.0);
  ASSERT_EQ(kloc, 1);
  ASSERT_EQ(iloc, 1);
  const std::vector<std::string> expected = {
      "VELDRA V3.1",
      " Veldra test model" + std::string(55, ' '),
  };
  const std::vector<std::string> lines = lines_of(got);
  ASSERT_GT(lines.size(), 30u);
  EXPECT_EQ(lines[0], expected[0]);
  EXPECT_EQ(lines[1], expected[1]);
  EXPECT_EQ(lines[11], " Model run at 03:04:05 on 01/02/26" + std::string(39, ' '));
  const std::vector<std::string> block = {
      "",
      " Time Parameters",
      "   Gregorian date      [GDAY] =            January 1, 2001",
      "   Julian date         [JDAY] =         1 days  1.00 hours",
      "   Elapsed time      [ELTMJD] =         0 days  1.00 hours",
      "   Timestep             [DLT] =      3600 sec",
      "     at location  [KLOC,ILOC] = (1,1)",
      "   Minimum timestep  [MINDLT] =      3600 sec ",
      "     at Julian day    [JDMIN] =         0 days  0.00 hours",
      "     at location  [KMIN,IMIN] = (0,0)",
      "   Average timestep   [DLTAV] =      3600 sec",
      "   Number of iterations [NIT] =         1",
      "   Number of violations  [NV] =         0",
      "",
      " Meteorological Parameters",
  };
  for (std::size_t j = 0; j < block.size(); ++j) EXPECT_EQ(lines[12 + j], block[j]) << "line " << 13 + j;
}

// A snapshot of waterbody w written now, into a file of its own in the run's directory,
// from the state as the test has set it; returns the file's text.
std::string snapshot_of_waterbody(const ModelRun& run, int w) {
  LWB = w;
  const int u = SNAPUNIT(w);
  const std::string file = "wb" + std::to_string(w) + ".opt";
  close_unit(u);
  open_unit(u, file, OpenMode::write, OpenStatus::unknown);
  write_snapshot_file();
  close_unit(u);
  return read_file(run.dir() / file);
}

// The blocks of a report whose values are set by hand, in the listing of
// the second of two waterbodies: its own meteorology, a tributary and a
// withdrawal without flow, the surface fluxes and balance lines whose
// divisors are zero.
TEST(SnapshotListing, BlocksWrittenFromTheirLayouts) {
  ModelInput m = test::model_with(2, 1, 3, 6);
  for (test::WaterbodyInput& wb : m.waterbodies) {
    wb.snapshot.word = test::ON;
    wb.evaporation = test::ON;
    wb.precipitation = test::ON;
    wb.cross_section.bottom_width = 20.0;
  }
  m.withdrawals = {test::Withdrawal{}};
  m.tributaries = {test::Tributary{}};
  ModelRun run("snapshot_blocks", m);
  ASSERT_EQ(BRFIRST(2), 2);
  ASSERT_EQ(USEG(2), 7);
  ASSERT_EQ(DSEG(2), 9);
  ET(DSEG(1)) = 1.11;
  CSHE(DSEG(1)) = 1.0e-6;
  ET(9) = 2.22;  // the waterbody's own surface: the downstream segment of its first branch
  CSHE(9) = 5.0e-7;
  TAIR(2) = 12.5;
  TDEW(2) = -3.25;
  PHI(2) = 1.5;
  CLOUD(2) = 7.0;
  SRON(2) = 250.0;
  NTRTOT = 1;
  ITR(1) = 2;
  TRKTOP(1) = 2;
  TRKBOT(1) = 5;
  QTR(1) = 1.5;
  TTR(1) = 12.0;
  NWDTOT = 1;
  QWD(1) = 0.0;
  // The branch's surface is 3 segments of 1000 m by 20 m.
  BREVAP(2) = 1200.0;
  VOLEV(2) = 123.456;
  PRFLOWBR(2) = 0.25;
  VOLSR(2) = 100.0;
  VOLTR(2) = 101.0;
  VOLPCTERR(2) = 1.0;
  VOLSBR(2) = 0.0;
  VOLTBR(2) = 5.0;
  ESR(2) = 0.0;
  ETR(2) = 1.0;
  ESBR(2) = 2.0;
  ETBR(2) = 1.0;

  const std::string got = snapshot_of_waterbody(run, 2);
  const std::string degrees = "\xF8" "C";
  const std::vector<std::string> blocks = {
      " Meteorological Parameters\n"
      "   Input\n"
      "     Air temperature          [TAIR] =    12.50 " + degrees + "\n"
      "     Dewpoint temperature     [TDEW] =    -3.25 " + degrees + "\n"
      "     Wind direction            [PHI] =     1.50 rad\n"
      "     Cloud cover             [CLOUD] =     7.00\n"
      "     Calculated\n"
      "       Equilibrium temperature    [ET] =     2.22 " + degrees + "\n"
      "       Surface heat exchange    [CSHE] = 0.50E-06 m/sec\n"
      "       Net short wave radiation [SRON] = 0.25E+03 " + degrees + " W/m^2\n"
      "\n",
      "\n"
      "   Tributaries\n"
      "     Segment     [ITR] =       2\n"
      "     Layer      [KTWB] =   2-  5\n"
      "     Inflow      [QTR] =    1.50\n"
      "     Temperature [TTR] =   12.00\n",
      "     Withdrawals\n"
      "       Segment            [IWD] =      4\n"
      "       Outflow (m^3/sec)  [QWD] =   0.00\n"
      "       Layer              [KWD] =\n"
      "       Outflow (m^3/sec)  [QSW] =   0.00\n",
      "\n"
      "Surface calculations\n"
      "   Evaporation rate [EV]\n"
      "     Branch 2 =.0200 m/s\n"
      "   Cumulative evaporation [VOLEV]\n"
      "     Branch 2 = 123.46 m^3\n"
      "   Precipitation [PR]\n"
      "     Branch 2 =    0.25\n"
      "\n",
      "\n"
      "Water Balance\n"
      "   Waterbody 2\n"
      "     Spatial change  [VOLSR]  =  0.10000000E+03 m^3\n"
      "     Temporal change [VOLTR]  =  0.10100000E+03 m^3\n"
      "     Volume error             =  0.10000000E+01 m^3\n"
      "     Percent error            =  0.10000000E+01 %\n"
      "   Branch 2\n"
      "     Spatial change  [VOLSBR] =  0.00000000E+00 m^3\n"
      "     Temporal change [VOLTBR] =  0.50000000E+01 m^3\n"
      "     Volume error             =  0.50000000E+01 m^3\n"
      "     Percent error            =  0.00000000E+00 %\n"
      "\n"
      " Energy Balance\n"
      "\n"
      "   Waterbody 2\n"
      "     Spatially integrated energy   [ESR] =  0.00000000E+00 kJ\n"
      "     Temporally integrated energy  [ETR] =  0.41840000E+04 kJ\n"
      "     Energy error                        = -0.41840000E+04 kJ\n"
      "     Percent error                       =  0.00000000E+00 %\n"
      "   Branch 2\n"
      "     Spatially integrated energy  [ESBR] =  0.83680000E+04 kJ\n"
      "     Temporally integrated energy [ETBR] =  0.41840000E+04 kJ\n"
      "     Energy error                        =  0.41840000E+04 kJ\n"
      "     Percent error                       =  0.50000000E+02 %\n"
      "\n"
      " Geometry\n",
  };
  for (const std::string& b : blocks) EXPECT_NE(got.find(b), std::string::npos) << b << "\nin\n" << got;
}

// The mass-balance lines of two constituents set by hand: the percent error is 100 x the
// mass error over the spatial mass, and 0 when the spatial mass is 0 (nothing to divide by).
TEST(SnapshotListing, MassBalancePercentOfZeroSpatialMass) {
  ModelInput m = test::model_with(1, 1, 3, 6);
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.snapshot.word = test::ON;
  wb.mass_balance = test::ON;
  m.constituents_word = test::ON;
  m.generics.resize(1);
  m.constituents[1].active = test::ON;
  m.constituents[2].active = test::ON;
  ModelRun run("snapshot_mass_balance", m);
  ASSERT_EQ(NACTIVE, 2);
  CMBRS(CNLIST(1), 1) = 0.0;
  CMBRT(CNLIST(1), 1) = 2.5;
  CMBRS(CNLIST(2), 1) = 4.0;
  CMBRT(CNLIST(2), 1) = 5.0;
  const std::vector<std::string> lines = lines_of(snapshot_of_waterbody(run, 1));
  std::vector<std::string> percents;
  bool mass = false;
  for (const std::string& l : lines) {
    if (l == " Mass Balance") mass = true;
    if (mass && l.find("Percent error") != std::string::npos) percents.push_back(l);
  }
  const std::vector<std::string> expected = {
      "       Percent error                      =  0.00000000E+00 %",
      "       Percent error                      =  0.25000000E+02 %"};
  EXPECT_EQ(percents, expected);
}

// With constituents: the inflow concentration page, the constituent tables
// (values times their multiplier) after the hydrodynamic ones, and the mass
// balance.
TEST(SnapshotListing, ConstituentPagesAndTables) {
  ModelInput m = small_case();
  m.constituents_word = test::ON;
  m.generics.resize(1);
  test::ConstituentInput& tds = m.constituents[1];
  tds.active = test::ON;
  tds.output = test::ON;
  tds.initial = 120.0;
  tds.inflow = test::ON;
  test::ConstituentInput& gen = m.constituents[2];
  gen.active = test::ON;
  gen.output = test::ON;
  gen.initial = 5.0;
  gen.multiplier = 2.0;
  m.waterbodies[0].mass_balance = test::ON;
  const std::vector<std::string> lines = lines_of(listing_of("snapshot_constituents", m, two_branch_boundaries(m)));
  auto find = [&](const std::string& text, std::size_t from = 0) {
    for (std::size_t j = from; j < lines.size(); ++j)
      if (lines[j] == text) return j;
    return lines.size();
  };
  const std::size_t page = find("1Constituent Inflow Concentrations");
  ASSERT_LT(page, lines.size());
  EXPECT_EQ(lines[page - 1], "");
  EXPECT_EQ(lines[page + 1], "   Branch 1 [CIN]");
  EXPECT_EQ(lines[page + 2], "     Total dissolved so =    0.000 g/m^3 ");
  const std::size_t mass = find(" Mass Balance", page);
  ASSERT_LT(mass, lines.size());
  EXPECT_EQ(lines[mass + 1], "");
  EXPECT_EQ(lines[mass + 2], "   Branch 1");
  EXPECT_EQ(lines[mass + 3], "     Total dissolved sol");
  EXPECT_EQ(lines[mass + 4].rfind("       Spatially integrated mass  [CMBRS] = ", 0), 0u) << lines[mass + 4];
  // The tables: temperature (a hydrodynamic table) before the constituents.
  const std::string title = "   January 1, 2001    Julian Date  1 days 1.00 hours   ";
  const std::size_t t_table = find(std::string("   January 1, 2001    Julian day =  1 days 1.00 hours   ") +
                                   "Temperature, C" + std::string(29, ' '));
  const std::size_t tds_table = find(title + "Total dissolved solids, mg/l" + std::string(15, ' '));
  const std::size_t gen_table = find(title + "Generic constituent 1, mg/l" + std::string(16, ' '));
  ASSERT_LT(gen_table, lines.size());
  EXPECT_LT(t_table, tds_table);
  EXPECT_LT(tds_table, gen_table);
  // Far from the inflow the generic constituent is still 5 g/m^3, printed
  // times 2.
  const std::string& row = lines[gen_table + 3];
  EXPECT_EQ(row.rfind("    4    0.75", 0), 0u) << row;
  EXPECT_EQ(row.substr(row.size() - 10), "     10.00") << row;
}

// The limiting-factor tables of every printed algal and epiphyton group, last
// of the cell tables: in each cell the letter of the smallest of the four
// limits (ties to P, then N, then S, then L) and that limit in F8.4.
TEST(SnapshotListing, LimitingFactorTables) {
  ModelInput m = small_case();
  m.algae.resize(2);
  m.epiphyton.resize(1);
  test::compute_all_water_quality(m);
  const test::ConstituentIndex cix = test::layout_of(m).cix;
  m.constituents[cix.CIXALG1 + 1].active = test::OFF;  // not computed: no table
  ModelRun run("snapshot_limiting_factors", m, two_branch_boundaries(m));
  // Per layer one case: light, silica, nitrogen, phosphorus and the cell.
  const struct {
    double lt, si, n, p;
    const char* cell;
  } cases[] = {{0.9, 0.5, 0.3, 0.3, " P  0.3000"}, {0.2, 0.5, 0.3, 0.4, " L  0.2000"},
               {0.9, 0.5, 0.25, 0.4, " N  0.2500"}, {0.6, 0.125, 0.5, 0.4, " S  0.1250"},
               {0.7, 0.7, 0.7, 0.8, " N  0.7000"}, {0.05, 0.05, 0.9, 1.0, " S  0.0500"}};
  const int ncases = static_cast<int>(std::size(cases));
  const auto case_of = [&](int k, int i, int shift) { return cases[(k + i + shift) % ncases]; };
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) {
      const auto a = case_of(k, i, 0);
      ALGLIMLT(k, i, 1) = a.lt;
      ALGLIMSI(k, i, 1) = a.si;
      ALGLIMN(k, i, 1) = a.n;
      ALGLIMP(k, i, 1) = a.p;
      const auto e = case_of(k, i, 1);
      EPILIMLT(k, i, 1) = e.lt;
      EPILIMSI(k, i, 1) = e.si;
      EPILIMN(k, i, 1) = e.n;
      EPILIMP(k, i, 1) = e.p;
    }
  LWB = 1;
  KT = KTSURF(1);
  int first = 1, ninact = 0;
  snapshot_cell_tables(JDAY, first, SNAPNSEG(1), SNAPKBOTMAX(1), SNAPSEG, SNAPSKIP.slice(1),
                       ninact);
  unit(SNAPUNIT(1)).flush();
  const std::vector<std::string> lines = lines_of(read_file(run.dir() / "snp_wb1.opt"));
  const auto table = [&](const std::string& label) {
    for (std::size_t j = 0; j < lines.size(); ++j)
      if (lines[j].size() >= label.size() &&
          lines[j].compare(lines[j].size() - label.size(), label.size(), label) == 0)
        return j;
    return lines.size();
  };
  const std::size_t algae = table(" hours    Algal group 1 limiting factor");
  const std::size_t epiphyton = table(" hours    Epiphyton group 1 limiting factor");
  ASSERT_LT(algae, lines.size());
  ASSERT_LT(epiphyton, lines.size());
  EXPECT_LT(algae, epiphyton);
  EXPECT_EQ(table(" hours    Algal group 2 limiting factor"), lines.size());
  EXPECT_NE(lines[algae].find(", 2001    Julian Date 1 days "), std::string::npos) << lines[algae];
  for (const auto& [title, shift] : {std::pair{algae, 0}, std::pair{epiphyton, 1}}) {
    // An empty line, the header of the segments, then a row per layer.
    EXPECT_EQ(lines[title + 1], "");
    EXPECT_EQ(lines[title + 2].rfind(" Layer  Depth", 0), 0u) << lines[title + 2];
    int rows = 0;
    for (int k = KTSURF(1); k <= SNAPKBOTMAX(1); ++k, ++rows) {
      const std::string& row = lines[title + 3 + static_cast<std::size_t>(rows)];
      std::string expected = row.substr(0, 13);
      EXPECT_EQ(std::stoi(expected.substr(1, 4)), k);
      for (int p = 1; p <= SNAPNSEG(1); ++p) {
        const int i = SNAPSEG(p, 1);
        expected += k <= KBOT(i) ? case_of(k, i, shift).cell : std::string(10, ' ');
      }
      EXPECT_EQ(row, expected);
    }
    EXPECT_GE(rows, 2);
  }
}

// ---------------------------------------------------------------------------
// A reservoir that fills and then drains: layers and upstream segments come
// and go, the density is printed through a format too narrow for it, five
// quantities page the cell tables, and the printer type II writes its
// control records.

ModelInput fill_and_drain() {
  // Surface layer 7, segments 5 to 11 active.
  ModelInput m = test::shallow_headed_reservoir(3.0, [](int) { return 20.0; });
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.snapshot.word = test::ON;
  wb.snapshot.freqs = {0.25};
  m.branches[0].structures = {test::OutletStructure{}};
  for (int q = 1; q <= 5; ++q) m.hydro[q].word = test::ON;
  m.hydro[5].format = "(F6.3)";  // densities near 1000 need 7 columns
  m.printer = "      II";
  m.max_steps = {600.0};
  return m;
}

BoundaryInput fill_and_drain_boundaries(const ModelInput& m) {
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::inflow, 1) = test::scalar_series({0.0, 2.0, 2.001, 99999.0}, {6.0, 6.0, 0.0, 0.0});
  b(BoundaryKind::outlet_flow, 1) =
      test::scalar_series({0.0, 2.0, 2.001, 99999.0}, {0.0, 0.0, 12.0, 12.0});
  return b;
}

std::string f0_3(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

TEST(SnapshotListing, LayerMessagesTooWideValuesAndPages) {
  const ModelInput m = fill_and_drain();
  // The grid-change lines the layer stages must have written, from the
  // grid before and after every step and the day and iteration at which it
  // changed.
  std::vector<std::string> changes;
  double day = 0.0;
  int nit = 0, kt = 0, cus = 0;
  const std::string stars(13, '*');
  const std::string got = listing_of(
      "snapshot_fill_and_drain", m, fill_and_drain_boundaries(m),
      [&](const StepInfo&) {
        day = JDAY;
        nit = NIT;
        kt = KTSURF(1);
        cus = CUS(1);
      },
      [&](const StepInfo&) {
        for (int k = kt - 1; k >= KTSURF(1); --k)
          changes.push_back(" " + stars + "   Add layer " + std::to_string(k) + " at Julian day = " +
                            f0_3(day) + "    NIT = " + std::to_string(nit) + stars);
        for (int k = kt; k < KTSURF(1); ++k)
          changes.push_back(" " + stars + "Subtract layer " + std::to_string(k) +
                            " at Julian day = " + f0_3(day) + " NIT = " + std::to_string(nit));
        if (CUS(1) < cus)
          changes.push_back(std::string(17, ' ') + " Add segments " + std::to_string(CUS(1)) +
                            " through " + std::to_string(cus - 1));
        if (CUS(1) > cus)
          changes.push_back(std::string(17, ' ') + " Subtract segments " + std::to_string(cus) +
                            " through " + std::to_string(CUS(1) - 1));
      });
  const std::vector<std::string> lines = lines_of(got);

  // The grid changes, each after an empty line, in the order they happened.
  std::vector<std::string> logged;
  for (std::size_t j = 1; j < lines.size(); ++j)
    if (lines[j].rfind(" " + stars, 0) == 0 || lines[j].rfind(std::string(17, ' ') + " Add segments ", 0) == 0 ||
        lines[j].rfind(std::string(17, ' ') + " Subtract segments ", 0) == 0) {
      EXPECT_EQ(lines[j - 1], "") << lines[j];
      logged.push_back(lines[j]);
    }
  int added = 0, subtracted = 0, segments_in = 0, segments_out = 0;
  for (const std::string& c : changes) {
    added += c.find("Add layer") != std::string::npos;
    subtracted += c.find("Subtract layer") != std::string::npos;
    segments_in += c.find("Add segments") != std::string::npos;
    segments_out += c.find("Subtract segments") != std::string::npos;
  }
  EXPECT_GE(added, 2);
  EXPECT_GE(subtracted, 2);
  EXPECT_GE(segments_in, 1);
  EXPECT_GE(segments_out, 1);
  EXPECT_EQ(logged, changes);

  // Printer type II: the set-up record when the file was made, then per
  // snapshot the table set-up before the tables and the reset after them.
  const std::string esc = "\x1b";
  const std::string reset = esc + "E" + esc + "(s16.66H" + esc + "(10U" + esc + "&a8L" + esc + "&l7E";
  const std::string tables = esc + "&l1o4.8C" + esc + "&a8L";
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "+" + reset);
  EXPECT_EQ(reset.size(), 26u);
  EXPECT_EQ(tables.size(), 14u);

  // Per snapshot: its surface layer, the page headers of its cell tables
  // and the densities, every one too wide for F6.3.
  struct Snapshot {
    int kt = 0;
    std::vector<int> pages;  // table numbers (1..5) that start a page
    int tables = 0;
    int density_rows = 0;
    bool setup = false, reset_after = false;
  };
  std::vector<Snapshot> snaps;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    const std::string& l = lines[j];
    if (l == "VELDRA V3.1") snaps.emplace_back();
    if (snaps.empty()) continue;
    Snapshot& s = snaps.back();
    if (l.rfind("   Surface layer [KT] = ", 0) == 0) s.kt = std::stoi(l.substr(24));
    if (l == tables) s.setup = true;
    if (l == reset && s.tables == 5) s.reset_after = true;
    if (l.rfind("1Veldra test model", 0) == 0) s.pages.push_back(s.tables + 1);
    if (l.find("Julian day = ") != std::string::npos && l.find(" hours   ") != std::string::npos) ++s.tables;
    if (s.tables == 5 && l.size() > 14 && l.rfind(" Layer", 0) != 0 && l[0] == ' ' && std::isdigit(static_cast<unsigned char>(l[4]))) {
      ++s.density_rows;
      // Every printed cell of the row is six asterisks left in its 10 columns.
      for (std::size_t c = 13; c + 10 <= l.size(); c += 10) {
        const std::string cell = l.substr(c, 10);
        EXPECT_TRUE(cell == "******    " || cell == std::string(10, ' ')) << "[" << l << "]";
      }
      EXPECT_NE(l.find("******"), std::string::npos) << l;
    }
  }
  ASSERT_GE(snaps.size(), 8u);
  bool some_break = false;
  for (const Snapshot& s : snaps) {
    EXPECT_TRUE(s.setup);
    EXPECT_TRUE(s.reset_after);
    EXPECT_EQ(s.tables, 5);
    // The first table starts a page; a table that leaves more than 72 lines
    // on its page makes the next one start a new page.
    std::vector<int> pages;
    int count = 0;
    bool new_page = true;
    for (int t = 1; t <= 5; ++t) {
      if (new_page) {
        pages.push_back(t);
        count = (14 - s.kt) + 14;
      }
      count += 14 - s.kt + 6;
      new_page = count > 72;
    }
    EXPECT_EQ(s.pages, pages) << "surface layer " << s.kt;
    some_break = some_break || pages.size() > 1;
    EXPECT_EQ(s.density_rows, 13 - s.kt + 1) << "rows KT to the deepest bottom layer, 13";
  }
  EXPECT_TRUE(some_break);
}

}  // namespace
}  // namespace veldra
