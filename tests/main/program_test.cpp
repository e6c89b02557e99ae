// Runs the real program in a scratch directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/input_builder.hpp"
#include "support/program_runner.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"
#include "transport/joined_waterbodies.hpp"

namespace {

namespace fs = std::filesystem;

using veldra::test::ProgramRun;
using veldra::test::run_program;

// A fresh scratch directory for the running test.
fs::path scratch_dir() { return veldra::test::test_scratch_directory("program"); }

TEST(Program, MissingControlFileIsAFatalReportNamingUnit10) {
  fs::path dir = scratch_dir();
  ProgramRun r = run_program(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Fatal error: unit 10, file \"vd_con.npt\": cannot open the file for reading: No "
            "such file or directory\n");
  EXPECT_EQ(r.out, "");
}

TEST(Program, ControlFileThatIsADirectory) {
  fs::path dir = scratch_dir();
  fs::create_directory(dir / "vd_con.npt");
  ProgramRun r = run_program(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Fatal error: unit 10, file \"vd_con.npt\": cannot open the file for reading: it is "
            "a directory\n");
}

TEST(Program, ControlFileCutShortIsAFatalReportNamingCardAndLine) {
  fs::path dir = scratch_dir();
  std::ofstream(dir / "vd_con.npt") << "\n\n\n";
  ProgramRun r = run_program(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Fatal error: unit 10, file \"vd_con.npt\", line 4, card 1, title line 1: unexpected "
            "end of file (the file has 3 lines)\n");
}

TEST(Program, CompleteInputFilesEndNormally) {
  fs::path dir = scratch_dir();
  const veldra::test::ModelInput m;
  veldra::test::write_model_input(m, dir);
  // The start-up reads every time-varying input up to the start day.
  veldra::test::write_boundary_files(m, veldra::test::quiet_boundaries(m), dir);
  ProgramRun r = run_program(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// Constituents on: the program runs dissolved solids, a generic constituent
// and a suspended-solids group to its normal end and writes the kinetic-flux
// file; so it runs every constituent, the epiphyton, the sediment and the
// derived quantities; a coefficient that only the control file protects is
// refused at start-up, naming the card.
TEST(Program, ConstituentsRunAndAnUnsoundCoefficientIsRefused) {
  veldra::test::ModelInput m;
  m.constituents_word = veldra::test::ON;
  m.generics.resize(1);
  m.solids.resize(1);
  for (int p = 1; p <= 3; ++p) m.constituents[p].active = veldra::test::ON;
  m.waterbodies[0].flux.word = "   ASCII";
  m.fluxes[2].word = veldra::test::ON;
  ProgramRun r = run_program("program_constituents", m, veldra::test::quiet_boundaries(m));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(veldra::test::read_file(r.dir / "flx_wb1.opt").find("TISS settling out - sink, kg/day"),
            std::string::npos);

  m.algae.resize(1);
  m.cbod.resize(1);
  m.epiphyton.resize(1);
  veldra::test::compute_all_water_quality(m);
  m.fluxes[68].word = veldra::test::ON;
  r = run_program("program_water_quality", m, veldra::test::quiet_boundaries(m));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(veldra::test::read_file(r.dir / "flx_wb1.opt").find("DO rearation - source, kg/day"),
            std::string::npos);

  m.algae[0].ALGISAT = 0.0;
  r = run_program("program_water_quality_refused", m, veldra::test::quiet_boundaries(m));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Fatal error: file \"vd_con.npt\", card 91, algal group 1: ALGISAT = 0: the "
            "saturating light of a computed algal group cannot be 0\n");
}

// A river continuing into a lake of another waterbody, and a river fed by a lake of
// another waterbody through its upstream head boundary, run to the normal end.
TEST(Program, BranchesJoinedAcrossWaterbodiesRunToTheNormalEnd) {
  using veldra::test::Joint;
  for (const Joint j : {Joint::continuation, Joint::spill}) {
    SCOPED_TRACE(veldra::test::joint_name(j));
    const std::string name = std::string("program_joined_") + veldra::test::joint_name(j);
    veldra::test::ModelInput m = veldra::test::joined_waterbodies(j, name + "_profile");
    m.end_day = 3.0;
    m.waterbodies[0].snapshot.word = veldra::test::ON;
    m.waterbodies[1].snapshot.word = veldra::test::ON;
    const ProgramRun r = run_program(name, m, veldra::test::joined_boundaries(j, m));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Normal termination"), std::string::npos);
    EXPECT_TRUE(fs::exists(r.dir / "snp_wb2.opt"));
  }
}

// Selective withdrawal: a floating outlet and a slider blended in one group,
// a fixed outlet in another, avoidance rules, the withdrawal outputs, the
// blending-ratio file and the avoidance log; the program runs to its normal
// end and every file holds its lines when it exits.
TEST(Program, SelectiveWithdrawalRunsWithItsOutputs) {
  namespace t = veldra::test;
  t::ModelInput m;
  m.constituents_word = t::ON;
  m.constituents[1].active = t::ON;
  // Dissolved oxygen with its kinetics, its percent of saturation, and a rule on it.
  const int cdo = t::layout_of(m).cix.CIXDO;
  m.constituents[cdo].active = t::ON;
  m.derived[16].word = t::ON;
  m.withdrawals.resize(3);
  m.withdrawals[0].elevation_type = "   FLOAT";
  m.withdrawals[0].group = 1;
  m.withdrawals[1].elevation_type = "   SLIDE";
  m.withdrawals[1].group = 1;
  m.withdrawals[2].group = 2;
  m.blend_times = {0.0, 0.5};
  m.avoid_word = t::ON;
  m.avoidance_rules.resize(2);
  m.avoidance_rules[0].quantity = "TDS";
  m.avoidance_rules[0].minmax = "     MAX";
  m.avoidance_rules[1].limit = 2.0;  // oxygen below 2 g/m^3 is avoided
  m.withdrawal_output.word = t::ON;
  m.withdrawal_output.segments = {t::layout_of(m).dseg[0]};
  m.withdrawal_output.per_withdrawal = t::ON;
  m.withdrawal_output.blending = t::ON;
  t::BoundaryInput b = t::quiet_boundaries(m);
  b(t::BoundaryKind::group_flow) = t::constant_series({0.0, 99999.0}, {1.0, 0.5});
  ProgramRun r = run_program("program_selective_withdrawal", m, b);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string s = std::to_string(t::layout_of(m).dseg[0]);
  // The last line of each file: the output of the end day (withdrawal 2,
  // left without flow by the last control, has a flow line only), the
  // control of day 1.5, the heading of a log without actions.
  const struct {
    std::string file, last;
  } files[] = {{"qwo_" + s + ".opt", "   2.000"},   {"qwo_" + s + "_2.opt", "   2.000   0.000"},
               {"two_" + s + "_3.opt", "   2.000"}, {"cwo_" + s + "_3.opt", "   2.000"},
               {"dwo_" + s + "_3.opt", "   2.000"},
               {"blend_ratios.opt", "   1.500"},   {"avoidance_log.opt", "    JDAY  ACTION"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::vector<std::string> lines = t::lines_of(t::read_file(r.dir / f.file));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.back().substr(0, f.last.size()), f.last);
  }
  // The oxygen that the kinetics keep in the quiet reservoir leaves through the
  // third withdrawal near its saturation: the last columns of its concentration
  // and derived-quantity files.
  const auto last_value = [&](const std::string& file) {
    std::istringstream in(t::lines_of(t::read_file(r.dir / file)).back());
    double v = 0.0, x = 0.0;
    while (in >> x) v = x;
    return v;
  };
  const double oxygen = last_value("cwo_" + s + "_3.opt");
  const double saturation = last_value("dwo_" + s + "_3.opt");
  EXPECT_GT(oxygen, 5.0);
  EXPECT_LT(oxygen, 15.0);
  EXPECT_GT(saturation, 50.0);
  EXPECT_LT(saturation, 150.0);
}

}  // namespace
