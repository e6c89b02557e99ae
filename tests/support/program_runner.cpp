/*
 * Builds one shell command that enters a directory and starts a binary there, waits for it and
 * reads back what it printed. The overload taking a model first writes the input and boundary
 * files, then goes the same way.
 */
#include "support/program_runner.hpp"

#include <sys/wait.h>

#include <cstdlib>

#include "support/test_files.hpp"

namespace veldra::test {

namespace {

// A text as one word of the shell: in single quotes, each quote of its own
// written as '\''.
std::string shell_word(std::string_view text) {
  std::string s = "'";
  for (char c : text) {
    if (c == '\'') s += "'\\''";
    else s += c;
  }
  s += '\'';
  return s;
}

}  // namespace

ProgramRun run_binary(const std::string& binary, const std::filesystem::path& dir,
                      const std::vector<std::string>& args) {
  ProgramRun r;
  r.dir = dir;
  // The && keeps the binary from starting if the directory cannot be entered, and the relative
  // output names then resolve inside that directory.
  std::string command = "cd " + shell_word(dir.string()) + " && " + shell_word(binary);
  for (const std::string& a : args) command += " " + shell_word(a);
  command += " > stdout.txt 2> stderr.txt";
  const int raw = std::system(command.c_str());
  // The raw value is a wait status, not the exit code; without a normal exit the default -1 stays.
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = read_file(dir / "stdout.txt");
  r.err = read_file(dir / "stderr.txt");
  return r;
}

ProgramRun run_binary(const std::string& binary, std::string_view name, const ModelInput& m,
                      const BoundaryInput& b, const std::vector<std::string>& args) {
  const std::filesystem::path dir = scratch_directory(name);
  write_model_input(m, dir);
  write_boundary_files(m, b, dir);
  return run_binary(binary, dir, args);
}

}  // namespace veldra::test
