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
#include "main/outputs/output_files.hpp"
#include "main/step/time_loop.hpp"

namespace veldra {

void run_model() {
  set_up_model();
  open_output_files();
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

// The report goes into the error file too when the run has created it, so
// that an error file left beside a failed run never reads as "no error". A
// failure to write it leaves the report on standard error alone.
void write_error_file(std::string_view report) {
  if (report.empty()) return;
  try {
    if (unit_open(kErrorFileUnit)) unit(kErrorFileUnit).write_line(report);
  } catch (const std::exception&) {
  }
}

// The end of a fatal run: the report, then every unit flushed and closed (a
// failure there is reported too, but the first status stands).
int finish_fatal(int status, std::string_view report) {
  print_report(report);
  write_error_file(report);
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

const char* usage_text() {
  return "Usage: veldra (no arguments). The model runs in the working directory: it reads "
         "the control file \"vd_con.npt\" there and every file that the control file names "
         "(geometry, graph, initial-profile and time-varying boundary files), and writes there "
         "the output files the control file names, the warning file \"vd.wrn\" and the error "
         "file \"vd.err\". Exit status: 0 normal end; 1 input, output or allocation failure "
         "(the report on standard error names the file, line, card and item); 2 a fatal stop "
         "of the model (a withdrawal group without a withdrawal, an unstable water surface, a "
         "branch left with too few segments); 128 + n interrupted by signal n.";
}

int program_main(int argc, char** argv) {
  if (argc > 1) {
    // Refused before any file is read or written: a run started with
    // arguments would otherwise overwrite the outputs of the working
    // directory.
    std::string report = "Fatal error: veldra takes no arguments, found \"";
    report += argv[1] != nullptr ? argv[1] : "";
    report += "\"";
    if (argc > 2) report += " and " + std::to_string(argc - 2) + " more";
    print_report(report);
    print_report(usage_text());
    return kExitInputOutput;
  }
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
