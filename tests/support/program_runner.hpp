// Runs the program itself (the veldra binary) in a directory and captures
// its exit status and console output:
//
//   ProgramRun r = run_program(dir);                 // in a prepared directory
//   ProgramRun r = run_program("my_run", m, b);      // m and b written first
//   ProgramRun r = run_program(dir, {"--help"});     // with arguments
//   EXPECT_EQ(r.status, 1);
//   EXPECT_EQ(r.err, "Fatal error: ...\n");
//
// The standard output and error go to "stdout.txt" and "stderr.txt" of the
// directory. run_program(...) runs the binary that the test program was
// built with (VELDRA_BINARY); run_binary names the binary itself. The
// arguments are passed as they are (each one word of the shell); the
// environment is the test program's own (ScopedEnv sets a variable for it).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/boundary_files.hpp"
#include "support/input_builder.hpp"

namespace veldra::test {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string out;  // standard output
  std::string err;  // standard error
  std::filesystem::path dir;
};

// Runs `binary` with the arguments `args` and dir as its working directory.
ProgramRun run_binary(const std::string& binary, const std::filesystem::path& dir,
                      const std::vector<std::string>& args = {});

// Writes m and the boundary files b into scratch_directory(name) and runs
// `binary` there.
ProgramRun run_binary(const std::string& binary, std::string_view name, const ModelInput& m,
                      const BoundaryInput& b, const std::vector<std::string>& args = {});

#ifdef VELDRA_BINARY
inline ProgramRun run_program(const std::filesystem::path& dir,
                              const std::vector<std::string>& args = {}) {
  return run_binary(VELDRA_BINARY, dir, args);
}
inline ProgramRun run_program(std::string_view name, const ModelInput& m, const BoundaryInput& b,
                              const std::vector<std::string>& args = {}) {
  return run_binary(VELDRA_BINARY, name, m, b, args);
}
#endif

}  // namespace veldra::test
