#include "main/program.hpp"

#include <cstdio>
#include <fstream>
#include <new>

#include "core/fatal.hpp"

namespace veldra {

void run_model() {
  std::ifstream control("vd_con.npt");
  if (!control) fatal_input("Fatal error: unit 10, file \"vd_con.npt\": the file cannot be opened");
}

int program_main() {
  try {
    run_model();
  } catch (const FatalError& e) {
    if (!e.report().empty()) {
      std::fputs(e.what(), stderr);
      std::fputc('\n', stderr);
    }
    std::fflush(stdout);
    return e.status();
  } catch (const std::bad_alloc&) {
    std::fputs("Fatal error: insufficient memory\n", stderr);
    return kExitInputOutput;
  }
  std::fflush(stdout);
  return kExitNormal;
}

}  // namespace veldra
