// Runs the program itself (the veldra binary) in a directory and captures
// its exit status and console output:
//
//   ProgramRun r = run_program(dir);                 // in a prepared directory
//   ProgramRun r = run_program("my_run", m, b);      // m and b written first
//   EXPECT_EQ(r.status, 1);
//   EXPECT_EQ(r.err, "Fatal error: ...\n");
//
// The standard output and error go to "stdout.txt" and "stderr.txt" of the
// directory. run_program(...) runs the binary that the test program was
// built with (VELDRA_BINARY); run_binary names the binary itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/boundary_files.hpp"
#include "support/input_builder.hpp"

namespace veldra::test {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string out;  // standard output
  std::string err;  // standard error
  std::filesystem::path dir;
};

// Runs `binary` with dir as its working directory.
ProgramRun run_binary(const std::string& binary, const std::filesystem::path& dir);

// Writes m and the boundary files b into scratch_directory(name) and runs
// `binary` there.
ProgramRun run_binary(const std::string& binary, std::string_view name, const ModelInput& m,
                      const BoundaryInput& b);

#ifdef VELDRA_BINARY
inline ProgramRun run_program(const std::filesystem::path& dir) {
  return run_binary(VELDRA_BINARY, dir);
}
inline ProgramRun run_program(std::string_view name, const ModelInput& m, const BoundaryInput& b) {
  return run_binary(VELDRA_BINARY, name, m, b);
}
#endif

}  // namespace veldra::test
