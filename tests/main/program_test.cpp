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

}  // namespace
