#include "support/program_runner.hpp"

#include <sys/wait.h>

#include <cstdlib>

#include "support/test_files.hpp"

namespace veldra::test {

ProgramRun run_binary(const std::string& binary, const std::filesystem::path& dir) {
  ProgramRun r;
  r.dir = dir;
  const std::string command =
      "cd '" + dir.string() + "' && '" + binary + "' > stdout.txt 2> stderr.txt";
  const int raw = std::system(command.c_str());
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = read_file(dir / "stdout.txt");
  r.err = read_file(dir / "stderr.txt");
  return r;
}

ProgramRun run_binary(const std::string& binary, std::string_view name, const ModelInput& m,
                      const BoundaryInput& b) {
  const std::filesystem::path dir = scratch_directory(name);
  write_model_input(m, dir);
  write_boundary_files(m, b, dir);
  return run_binary(binary, dir);
}

}  // namespace veldra::test
