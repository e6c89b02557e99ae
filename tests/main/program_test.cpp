// Runs the real program in a scratch directory of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/input_builder.hpp"
#include "support/run_harness.hpp"

namespace {

namespace fs = std::filesystem;

fs::path scratch_dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::path(::testing::TempDir()) /
                 ("veldra_program_" + std::string(info->name()) + "_" +
                  std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

RunResult run_program(const fs::path& dir) {
  std::string command = "cd '" + dir.string() + "' && '" VELDRA_BINARY
                        "' > stdout.txt 2> stderr.txt";
  int raw = std::system(command.c_str());
  RunResult r;
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = slurp(dir / "stdout.txt");
  r.err = slurp(dir / "stderr.txt");
  return r;
}

TEST(Program, MissingControlFileIsAFatalReportNamingUnit10) {
  fs::path dir = scratch_dir();
  RunResult r = run_program(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Fatal error: unit 10, file \"vd_con.npt\": cannot open the file for reading: No "
            "such file or directory\n");
  EXPECT_EQ(r.out, "");
}

TEST(Program, ControlFileThatIsADirectory) {
  fs::path dir = scratch_dir();
  fs::create_directory(dir / "vd_con.npt");
  RunResult r = run_program(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Fatal error: unit 10, file \"vd_con.npt\": cannot open the file for reading: it is "
            "a directory\n");
}

TEST(Program, ControlFileCutShortIsAFatalReportNamingCardAndLine) {
  fs::path dir = scratch_dir();
  std::ofstream(dir / "vd_con.npt") << "\n\n\n";
  RunResult r = run_program(dir);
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
  RunResult r = run_program(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
