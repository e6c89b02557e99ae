#include "main/program.hpp"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "core/fatal.hpp"
#include "core/platform.hpp"
#include "core/units.hpp"
#include "main/end_of_step/run_end.hpp"
#include "main/input/startup.hpp"
#include "main/step/time_loop.hpp"
#include "main/input/unavailable_features.hpp"

namespace veldra {

void run_model() {
  run_startup();
  refuse_unavailable_features();
  run_time_loop();
  terminate_run();
}

namespace {

void print_report(std::string_view report) {
  if (report.empty()) return;
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// The end of a fatal run: the report, then every unit flushed and closed (a
// failure there is reported too, but the first status stands).
int finish_fatal(int status, std::string_view report) {
  print_report(report);
  try {
    close_all_units();
  } catch (const FatalError& e) {
    print_report(e.report());
  } catch (const std::exception& e) {
    print_report(std::string("Fatal error: ") + e.what());
  }
  return status;
}

}  // namespace

int program_main() {
  install_interrupt_handlers();
  raise_open_file_limit();
  int status = kExitNormal;
  try {
    run_model();
    close_all_units();
  } catch (const FatalError& e) {
    status = finish_fatal(e.status(), e.report());
  } catch (const std::bad_alloc&) {
    status = finish_fatal(kExitInputOutput, "Fatal error: insufficient memory");
  } catch (const std::exception& e) {
    status = finish_fatal(kExitInputOutput, std::string("Fatal error: ") + e.what());
  }
  std::fflush(stdout);
  return status;
}

}  // namespace veldra
