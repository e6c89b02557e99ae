// The withdrawal outputs of whole runs: the headers and lines of the files of
// a segment with one withdrawal, of a segment with two (each with files of
// its own) and of the segment of an outlet structure, read column by column
// and compared with the flows, flow-weighted temperatures, concentrations
// and derived quantities of each step; the blending-ratio file; the gas
// columns of a withdrawal below a spillway or gate; the writers allocate
// nothing once running.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/units.hpp"
#include "main/outputs/output_files.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"
#include "structures/dissolved_gas.hpp"
#include "support/allocation_counter.hpp"
#include "support/profile_files.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;

// Derived quantity 12 (total phosphorus) is the one the files carry.
constexpr int kTP = 12;

// A reservoir of one branch (segments 2..6, 1 km each, DSEG 6), 12 layers of
// 1 m (layer k spans 111 - k to 112 - k m), water at 109.5 m, stratified
// from 24 degC at the surface to 6 degC at the bottom; dissolved solids and
// total phosphorus computed. Withdrawal 1 draws from segment 3 (group 1),
// withdrawals 2 (warm) and 3 (cold) from segment 4, blended in group 2 to
// 12 degC every six hours; the branch's outlet structure releases at
// segment 6. The outputs of segments 3, 4 and 6 are written at every step,
// withdrawals 2 and 3 with files of their own.
ModelInput outflow_reservoir(const std::string& name) {
  ModelInput m = test::model_with(1, 1, 5, 12);
  m.start_day = 1.0;
  m.end_day = 1.55;
  m.max_steps = {900.0};
  m.branches[0].segment_length = 1000.0;
  m.branches[0].structures = {test::OutletStructure{}};
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.water_surface = 109.5;
  wb.initial_temperature = -1.0;
  wb.radiation_input = test::OFF;
  const fs::path dir = test::scratch_directory(name + "_profile");
  test::ProfileFile v;
  v.block("temperature", {24.0, 21.0, 17.0, 13.0, 10.0, 8.0, 7.0, 6.5, 6.0});
  v.block("TDS", {10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 80.0, 90.0});
  v.file().save(dir / "vpr.npt");
  wb.vprofile_file = "../" + name + "_profile/vpr.npt";
  m.constituents_word = test::ON;
  m.constituents[1].active = test::ON;
  m.constituents[1].initial = -1.0;  // from the profile file
  m.derived[kTP].word = test::ON;

  auto withdrawal = [](int segment, double elevation, int group) {
    test::Withdrawal w;
    w.segment = segment;
    w.elevation = elevation;
    w.group = group;
    return w;
  };
  m.withdrawals = {withdrawal(3, 104.5, 1), withdrawal(4, 107.5, 2), withdrawal(4, 101.5, 2)};
  m.blend_times = {0.0, 0.25, 0.5, 0.75};
  m.withdrawal_output.word = test::ON;
  m.withdrawal_output.freqs = {0.0};
  m.withdrawal_output.segments = {3, 4, 6};
  m.withdrawal_output.per_withdrawal = test::ON;
  m.withdrawal_output.blending = test::ON;
  return m;
}

BoundaryInput outflow_boundaries(const ModelInput& m) {
  BoundaryInput b = test::quiet_boundaries(m);
  const std::vector<double> days{0.0, 99999.0};
  b(BoundaryKind::group_flow) = test::constant_series(days, {0.4, 1.2});
  b(BoundaryKind::group_temperature) = test::constant_series(days, {10.0, 12.0});
  b(BoundaryKind::outlet_flow, 1) = test::constant_series(days, {0.6});
  b(BoundaryKind::inflow, 1) = test::constant_series(days, {2.2});
  b(BoundaryKind::inflow_temperature, 1) = test::constant_series(days, {12.0});
  return b;
}

// Total phosphorus of every cell: a field that the step does not touch.
void set_phosphorus() {
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) DRVQTY(k, i, kTP) = 0.01 * k + 0.002 * i;
}

// What one output line of a file should show.
struct Expected {
  double day = 0.0;
  double q = 0.0, t = 0.0, tds = 0.0, tp = 0.0;
  int ktw = 0, kbw = 0;
  std::vector<double> layers;
};

// The flow-weighted means of withdrawal slot jw at segment i.
Expected withdrawal_values(int jw, int i) {
  Expected e;
  e.day = JDAY;
  double qt = 0.0, qc = 0.0, qp = 0.0;
  for (int k = KTW(jw); k <= KBW(jw); ++k) {
    const double q = QSW(k, jw);
    e.q += q;
    qt += q * TOLD(k, i);
    qc += q * CONC(k, i, 1);
    qp += q * DRVQTY(k, i, kTP);
    e.layers.push_back(q);
  }
  e.t = qt / e.q;
  e.tds = qc / e.q;
  e.tp = qp / e.q;
  e.ktw = KTW(jw);
  e.kbw = KBW(jw);
  return e;
}

// The lines of a file after its three heading lines.
std::vector<std::string> data_lines(const fs::path& f) {
  std::vector<std::string> l = test::lines_of(test::read_file(f));
  if (l.size() < 3) return {};
  return std::vector<std::string>(l.begin() + 3, l.end());
}

std::vector<std::string> heading(const fs::path& f) {
  std::vector<std::string> l = test::lines_of(test::read_file(f));
  l.resize(std::min<std::size_t>(l.size(), 3));
  return l;
}

double field(const std::string& line, std::size_t from, std::size_t width) {
  return std::stod(line.substr(from, width));
}

// Three significant digits as G8.3 prints them.
void expect_g83(const std::string& line, std::size_t from, double value) {
  const std::string cell = line.substr(from, 8);
  EXPECT_NE(cell.back(), ' ') << "\"" << cell << "\" is not right-adjusted";
  EXPECT_NEAR(std::stod(cell), value, 0.005 * std::abs(value) + 1e-12) << "\"" << cell << "\"";
}

TEST(WithdrawalOutputs, FilesOfASegmentOfWithdrawalsAndOfAnOutletStructure) {
  ModelInput m = outflow_reservoir("withdrawal_files");
  ModelRun run("withdrawal_files", m, outflow_boundaries(m));
  set_phosphorus();
  ASSERT_TRUE(WDFILEON(2));
  ASSERT_TRUE(WDFILEON(3));
  ASSERT_FALSE(WDFILEON(1));

  std::vector<Expected> seg3, w2, w3, seg4, seg6;
  run.after_hydrodynamics([](const test::StepInfo&) { set_phosphorus(); });
  run.after_step([&](const test::StepInfo&) {
    ASSERT_EQ(WDLIST2(1) + WDLIST2(2) + WDLIST2(3), 0);
    seg3.push_back(withdrawal_values(1, 3));
    w2.push_back(withdrawal_values(2, 4));
    w3.push_back(withdrawal_values(3, 4));
    Expected s4;
    const Expected& a = w2.back();
    const Expected& b = w3.back();
    s4.q = a.q + b.q;
    s4.t = (a.q * a.t + b.q * b.t) / s4.q;
    s4.tds = (a.q * a.tds + b.q * b.tds) / s4.q;
    s4.tp = (a.q * a.tp + b.q * b.tp) / s4.q;
    seg4.push_back(s4);
    // The outlet structure: its flow and flow-weighted temperature and
    // concentration of the step, and the derived quantity weighted by its
    // layer flows.
    Expected s6;
    s6.q = QOUT(1);
    s6.t = BRSINKAUX(1);
    s6.tds = CBRWORK2(1, 1);
    double qp = 0.0, q = 0.0;
    for (int k = KTSURF(1); k <= KBOT(6); ++k) {
      qp += DRVQTY(k, 6, kTP) * QOUTLAY(k, 1);
      q += QOUTLAY(k, 1);
    }
    EXPECT_NEAR(q, 0.6, 1e-12);
    s6.tp = qp / QOUT(1);
    seg6.push_back(s6);
    EXPECT_NEAR(QWD(1), 0.4, 1e-12);
    EXPECT_NEAR(QWD(2) + QWD(3), 1.2, 1e-12);
  });
  run.run_to_end();
  testing::internal::CaptureStdout();
  run.finish();
  testing::internal::GetCapturedStdout();
  close_all_units();  // the withdrawal files stay open until the program exits
  const fs::path d = run.dir();
  const std::size_t steps = seg3.size();
  ASSERT_GT(steps, 40u);

  // Headings.
  using V = std::vector<std::string>;
  EXPECT_EQ(heading(d / "qwo_3.opt"), (V{"Flow file for segment 3", "", "    JDAY     QWD"}));
  EXPECT_EQ(heading(d / "two_6.opt"),
            (V{"Temperature file for segment 6", "", "    JDAY       T"}));
  EXPECT_EQ(heading(d / "cwo_4.opt"),
            (V{"Concentration file for segment 4", "", "    JDAY     TDS"}));
  EXPECT_EQ(heading(d / "dwo_4.opt"),
            (V{"Derived constituent file for segment 4", "", "    JDAY      TP"}));
  EXPECT_EQ(heading(d / "qwo_4_2.opt"),
            (V{"Flow file for withdrawal 2 in segment 4", "",
               "    JDAY     QWD  KTW  KBW     QSW     QSW     QSW     QSW     QSW-->"}));
  EXPECT_EQ(heading(d / "two_4_3.opt"),
            (V{"Temperature file for withdrawal 3 in segment 4", "", "    JDAY       T"}));
  EXPECT_EQ(heading(d / "cwo_4_3.opt"),
            (V{"Concentration file for withdrawal 3 in segment 4", "", "    JDAY     TDS"}));
  EXPECT_EQ(heading(d / "dwo_4_2.opt"),
            (V{"Derived constituent file for withdrawal 2 in segment 4", "", "    JDAY      TP"}));
  // A withdrawal alone at its output segment has no files of its own.
  EXPECT_FALSE(fs::exists(d / "qwo_3_1.opt"));

  // Segment lines: (F8.3,F8.2) for the flow and temperature, G8.3 texts.
  struct SegmentFiles {
    int segment;
    const std::vector<Expected>* expected;
  };
  for (const SegmentFiles& s :
       {SegmentFiles{3, &seg3}, SegmentFiles{4, &seg4}, SegmentFiles{6, &seg6}}) {
    SCOPED_TRACE(s.segment);
    const std::string n = std::to_string(s.segment);
    const V q = data_lines(d / ("qwo_" + n + ".opt")), t = data_lines(d / ("two_" + n + ".opt"));
    const V c = data_lines(d / ("cwo_" + n + ".opt")), p = data_lines(d / ("dwo_" + n + ".opt"));
    ASSERT_EQ(q.size(), steps);
    ASSERT_EQ(t.size(), steps);
    ASSERT_EQ(c.size(), steps);
    ASSERT_EQ(p.size(), steps);
    for (std::size_t r = 0; r < steps; ++r) {
      const Expected& e = (*s.expected)[r];
      EXPECT_EQ(q[r].size(), 16u);
      EXPECT_NEAR(field(q[r], 0, 8), seg3[r].day, 0.0005);
      EXPECT_NEAR(field(q[r], 8, 8), e.q, 0.005);
      EXPECT_NEAR(field(t[r], 8, 8), e.t, 0.005) << r;
      EXPECT_EQ(c[r].size(), 16u);
      expect_g83(c[r], 8, e.tds);
      expect_g83(p[r], 8, e.tp);
    }
  }
  // The blended group meets its target closely.
  for (const Expected& e : seg4) EXPECT_NEAR(e.t, 12.0, 0.3);

  // Lines of the withdrawals' own files: flow (2F8.3,2I5,999F8.3) with the
  // layer flows, temperature (F8.3,F8.2).
  for (const int jw : {2, 3}) {
    SCOPED_TRACE(jw);
    const std::vector<Expected>& ex = jw == 2 ? w2 : w3;
    const std::string n = "4_" + std::to_string(jw);
    const V q = data_lines(d / ("qwo_" + n + ".opt")), t = data_lines(d / ("two_" + n + ".opt"));
    const V c = data_lines(d / ("cwo_" + n + ".opt")), p = data_lines(d / ("dwo_" + n + ".opt"));
    ASSERT_EQ(q.size(), steps);
    ASSERT_EQ(t.size(), steps);
    for (std::size_t r = 0; r < steps; ++r) {
      const Expected& e = ex[r];
      ASSERT_EQ(q[r].size(), 26u + 8u * e.layers.size()) << q[r];
      EXPECT_NEAR(field(q[r], 8, 8), e.q, 0.0005);
      EXPECT_EQ(std::stoi(q[r].substr(16, 5)), e.ktw);
      EXPECT_EQ(std::stoi(q[r].substr(21, 5)), e.kbw);
      double sum = 0.0;
      for (std::size_t k = 0; k < e.layers.size(); ++k) {
        const double layer = field(q[r], 26 + 8 * k, 8);
        EXPECT_NEAR(layer, e.layers[k], 0.0005);
        sum += layer;
      }
      EXPECT_NEAR(sum, e.q, 0.0005 * (e.layers.size() + 1));
      EXPECT_NEAR(field(t[r], 8, 8), e.t, 0.005);
      expect_g83(c[r], 8, e.tds);
      expect_g83(p[r], 8, e.tp);
    }
  }

  // The blending-ratio file: one line per control (days 1.0, 1.25 and 1.5),
  // QWD, RATIO and EWD of each withdrawal in 24 columns.
  const V blend = test::lines_of(test::read_file(d / "blend_ratios.opt"));
  ASSERT_EQ(blend.size(), 6u);
  EXPECT_EQ(blend[0], "Blend ratios and withdrawal elevations for all withdrawals");
  EXPECT_EQ(blend[1], "");
  EXPECT_EQ(blend[2],
            "    JDAY   QWD_1 RATIO_1   EWD_1   QWD_2 RATIO_2   EWD_2   QWD_3 RATIO_3   EWD_3");
  for (std::size_t r = 3; r < blend.size(); ++r) {
    const std::string& l = blend[r];
    ASSERT_EQ(l.size(), 8u + 3u * 24u) << l;
    EXPECT_NEAR(field(l, 0, 8), 1.0 + 0.25 * (r - 3), 0.0106);  // the first step at or after
    EXPECT_NEAR(field(l, 8, 8), 0.4, 0.0005);
    EXPECT_EQ(l.substr(16, 8), "  1.0000");
    EXPECT_NEAR(field(l, 24, 8), 104.5, 0.0005);
    EXPECT_NEAR(field(l, 40, 8) + field(l, 64, 8), 1.0, 0.0002);
    EXPECT_NEAR(field(l, 32, 8) + field(l, 56, 8), 1.2, 0.002);
  }
}

TEST(WithdrawalOutputs, DatesBeforeTheStartAreRaisedToIt) {
  // A first date long before the start: the lines follow the frequency from
  // the start day, not one at every step while the schedule catches up.
  ModelInput m = outflow_reservoir("withdrawal_dates");
  m.withdrawal_output.dates = {0.2};
  m.withdrawal_output.freqs = {0.125};
  ModelRun run("withdrawal_dates", m, outflow_boundaries(m));
  EXPECT_EQ(NXTWDDAY, 1.0);
  run.run_to_end();
  testing::internal::CaptureStdout();
  run.finish();
  testing::internal::GetCapturedStdout();
  close_all_units();
  const std::vector<std::string> q = data_lines(run.dir() / "qwo_3.opt");
  ASSERT_EQ(q.size(), 5u);
  for (std::size_t r = 0; r < q.size(); ++r)
    EXPECT_NEAR(field(q[r], 0, 8), 1.0 + 0.125 * r, 0.0106);
}

// A withdrawal slot at segment 4 drawing layers 5 and 6 with 1 m^3/s each,
// set by hand, with the dissolved oxygen of its layers.
void slot_at_segment_4(int s) {
  NWDTOT = std::max(NWDTOT, s);
  IWD(s) = 4;
  WDBR(s) = 1;
  QWD(s) = 2.0;
  KTW(s) = 5;
  KBW(s) = 6;
  for (int k = 1; k <= NLAY; ++k) QSW(k, s) = 0.0;
  QSW(5, s) = 1.0;
  QSW(6, s) = 1.0;
  WDLIST2(s) = 0;
}

TEST(WithdrawalOutputs, OxygenOfAWithdrawalBelowASpillwayOrGate) {
  // Dissolved oxygen and its percent of saturation (derived quantity 16);
  // a spillway and a gate from segment 4 to 5 with gas of the deficit form,
  // which works from the oxygen of the water that arrives.
  ModelInput m = test::model_with(1, 1, 5, 12);
  m.waterbodies[0].water_surface = 109.5;
  m.constituents_word = test::ON;
  const int cdo = test::layout_of(m).cix.CIXDO;
  m.constituents[cdo].active = test::ON;
  m.derived[16].word = test::ON;
  test::Spillway sp;
  sp.useg = 4;
  sp.dseg = 5;
  sp.gas = {test::ON, 0, 1.5, 0.8, 3.0};
  m.spillways = {sp};
  test::Gate g;
  g.useg = 4;
  g.dseg = 5;
  g.gas = {test::ON, 0, 1.0, 0.6, 2.0};
  m.gates = {g};
  m.withdrawal_output.word = test::ON;
  m.withdrawal_output.segments = {4};
  ModelRun run("withdrawal_gas", m);
  ASSERT_TRUE(DOACTIVE);
  const int s = NWDRAW + 1;
  slot_at_segment_4(s);
  for (int k = 1; k <= NLAY; ++k) TOLD(k, 4) = 4.0 + k;
  CONC(5, 4, cdo) = 4.0;
  CONC(6, 4, cdo) = 8.0;
  SPILLFLOW(1) = 3.0;
  GATEFLOW(1) = 2.0;

  struct Case {
    const char* name;
    bool spillway, gate;
    int kind;  // -1: no gas
  };
  for (const Case c : {Case{"spillway", true, false, 0}, Case{"gate", false, true, 1},
                       Case{"both", true, true, 0}, Case{"none", false, false, -1}}) {
    SCOPED_TRACE(c.name);
    SPILLWDSW(s, 1) = c.spillway;
    GATEWDSW(s, 1) = c.gate;
    write_withdrawal_files();
    // The expected means of the two layers.
    ALTFAC = altitude_pressure_factor(ELTOP(KTSURF(1), 4) - Z(4));
    double o2 = 0.0, sat = 0.0;
    for (int k = 5; k <= 6; ++k) {
      double t = TOLD(k, 4);
      double conc = CONC(k, 4, cdo);
      if (c.kind >= 0) {
        int kind = c.kind, one = 1;
        dissolved_gas_below_structure(kind, one, t, conc);
        sat += 100.0 * conc / (oxygen_saturation(t, 0.0, ALTFAC, false)) / 2.0;
      } else {
        sat += 0.0;  // from DRVQTY, zero here
      }
      o2 += conc / 2.0;
    }
    unit(WDOSEGUNIT(1, 3)).flush();
    unit(WDOSEGUNIT(1, 4)).flush();
    const std::string cl = data_lines(run.dir() / "cwo_4.opt").back();
    const std::string dl = data_lines(run.dir() / "dwo_4.opt").back();
    expect_g83(cl, 8, o2);
    expect_g83(dl, 8, sat);
    if (c.kind >= 0) {
      EXPECT_GT(std::abs(o2 - 6.0), 0.05);  // the gas changed the oxygen
    }
  }
  // The gas works from each layer's own oxygen: other incoming oxygen, other result.
  SPILLWDSW(s, 1) = true;
  write_withdrawal_files();
  CONC(5, 4, cdo) = 12.0;
  write_withdrawal_files();
  unit(WDOSEGUNIT(1, 3)).flush();
  const std::vector<std::string> lines = data_lines(run.dir() / "cwo_4.opt");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 1].substr(8, 8), lines[lines.size() - 2].substr(8, 8));
}

TEST(WithdrawalOutputs, ZeroFlowLines) {
  // A segment without outflow prints zeros; a withdrawal with files of its
  // own and no flow writes only its flow line; one with a flow but no layer
  // flow writes zero means, never 0/0.
  ModelInput m = outflow_reservoir("withdrawal_zero");
  ModelRun run("withdrawal_zero", m, outflow_boundaries(m));
  NWDTOT = NWDRAW;  // as in every pass of a step
  for (int jw = 1; jw <= NWDRAW; ++jw) {
    QWD(jw) = 0.0;
    for (int k = 1; k <= NLAY; ++k) QSW(k, jw) = 0.0;
  }
  QOUT(1) = 0.0;
  write_withdrawal_files();
  QWD(3) = 1.0;  // a flow, but no layer flow
  write_withdrawal_files();
  close_all_units();
  const fs::path d = run.dir();
  for (const char* f : {"qwo_3.opt", "two_3.opt", "qwo_6.opt", "two_6.opt"}) {
    SCOPED_TRACE(f);
    const std::vector<std::string> l = data_lines(d / f);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "   1.000    0.00");
  }
  for (const char* f : {"cwo_3.opt", "dwo_6.opt"}) {
    SCOPED_TRACE(f);
    const std::vector<std::string> l = data_lines(d / f);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].size(), 16u);
    EXPECT_EQ(std::stod(l[0].substr(8)), 0.0);
  }
  // Withdrawal 2: no flow at either output: two flow lines of (2F8.3) only.
  EXPECT_EQ(data_lines(d / "qwo_4_2.opt"),
            (std::vector<std::string>{"   1.000   0.000", "   1.000   0.000"}));
  EXPECT_TRUE(data_lines(d / "two_4_2.opt").empty());
  EXPECT_TRUE(data_lines(d / "cwo_4_2.opt").empty());
  // Withdrawal 3 at the second output: a flow line of its layers and zero means.
  const std::vector<std::string> t3 = data_lines(d / "two_4_3.opt");
  ASSERT_EQ(t3.size(), 1u);
  EXPECT_EQ(t3[0], "   1.000    0.00");
  const std::vector<std::string> c3 = data_lines(d / "cwo_4_3.opt");
  ASSERT_EQ(c3.size(), 1u);
  EXPECT_EQ(std::stod(c3[0].substr(8)), 0.0);
}

TEST(WithdrawalOutputs, DeliveredWaterHasItsOwnLinesButLeavesNoFlowAtItsSegment) {
  // Withdrawal 2's water goes on as the inflow of a branch (WDLIST2): its
  // own files show its own flow and temperature; segment 4 counts only
  // withdrawal 3.
  ModelInput m = outflow_reservoir("withdrawal_delivered");
  ModelRun run("withdrawal_delivered", m, outflow_boundaries(m));
  NWDTOT = NWDRAW;
  for (int jw = 1; jw <= NWDRAW; ++jw) {
    for (int k = 1; k <= NLAY; ++k) QSW(k, jw) = 0.0;
    KTW(jw) = KBW(jw) = jw == 2 ? 4 : 8;
    QWD(jw) = jw == 2 ? 1.0 : 0.5;
    QSW(KTW(jw), jw) = QWD(jw);
    WDLIST2(jw) = jw == 2 ? 1 : 0;
  }
  QOUT(1) = 0.0;
  write_withdrawal_files();
  close_all_units();
  const fs::path d = run.dir();
  const std::string own_flow = data_lines(d / "qwo_4_2.opt").at(0);
  EXPECT_EQ(own_flow, "   1.000   1.000    4    4   1.000");
  EXPECT_NEAR(field(data_lines(d / "two_4_2.opt").at(0), 8, 8), TOLD(4, 4), 0.005);
  expect_g83(data_lines(d / "cwo_4_2.opt").at(0), 8, CONC(4, 4, 1));
  EXPECT_EQ(data_lines(d / "qwo_4.opt").at(0), "   1.000    0.50");
  EXPECT_NEAR(field(data_lines(d / "two_4.opt").at(0), 8, 8), TOLD(8, 4), 0.005);
  expect_g83(data_lines(d / "cwo_4.opt").at(0), 8, CONC(8, 4, 1));
  ASSERT_NE(TOLD(4, 4), TOLD(8, 4));
}

TEST(WithdrawalOutputs, BlendingAndOutputsAllocateNothingOnceRunning) {
  ModelInput m = outflow_reservoir("withdrawal_no_allocation");
  m.end_day = 3.0;
  std::vector<double> hours;
  for (int h = 0; h < 24; ++h) hours.push_back(test::round_for_field(h / 24.0));
  m.blend_times = hours;
  // A slider in a group of its own; the rule drops the cold outlet of group 2
  // at every control.
  test::Withdrawal slider;
  slider.elevation_type = "   SLIDE";
  slider.segment = 5;
  slider.group = 3;
  m.withdrawals.push_back(slider);
  m.avoid_word = test::ON;
  test::AvoidanceRule r;
  r.quantity = "TDS";
  r.minmax = "     MAX";
  r.limit = 35.0;
  m.avoidance_rules = {r};
  BoundaryInput b = outflow_boundaries(m);
  b(BoundaryKind::group_flow) = test::constant_series({0.0, 99999.0}, {0.4, 1.2, 0.0});
  b(BoundaryKind::group_temperature) = test::constant_series({0.0, 99999.0}, {10.0, 12.0, 14.0});
  ModelRun run("withdrawal_no_allocation", m, b);
  ASSERT_TRUE(AVOIDON);
  // Warm-up: the writers' buffers and formats are set up by their first
  // lines (every file's unit holds its buffer from its opening).
  run.run_to(1.2);
  auto lines_of_file = [&](const char* f, int u) {
    unit(u).flush();
    return test::lines_of(test::read_file(run.dir() / f)).size();
  };
  const std::size_t ratios = lines_of_file("blend_ratios.opt", BLENDUNIT);
  const std::size_t actions = lines_of_file("avoidance_log.opt", AVOIDUNIT);
  const std::size_t flows = lines_of_file("qwo_4_3.opt", WDOUNIT(3, 1));
  long allocations = 0;
  {
    test::AllocationCounter counter;
    run.steps(30);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  // Controls, their records and the outputs were made while counting.
  EXPECT_GE(lines_of_file("blend_ratios.opt", BLENDUNIT), ratios + 7);
  EXPECT_GE(lines_of_file("avoidance_log.opt", AVOIDUNIT), actions + 7);
  EXPECT_EQ(lines_of_file("qwo_4_3.opt", WDOUNIT(3, 1)), flows + 30);
}

}  // namespace
}  // namespace veldra
