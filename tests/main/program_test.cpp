// Runs the real program in a scratch directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/input_builder.hpp"
#include "support/program_runner.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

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

}  // namespace
