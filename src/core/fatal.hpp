// The one path for every fatal end of a run.
//
// A fatal condition throws FatalError; the program's entry point catches it,
// writes the report to standard error, flushes and closes every open unit and
// exits with the error's status. Tests catch the same exception to check the
// report and the status.
//
// Exit statuses: 0 normal end; 1 input, output or allocation failure; 2 the
// model's own fatal stops (their texts are written before the throw and the
// report is empty); 128 + n after signal n.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace veldra {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitInputOutput = 1;
inline constexpr int kExitModelStop = 2;

class FatalError : public std::runtime_error {
 public:
  FatalError(int status, std::string report)
      : std::runtime_error(report), status_(status) {}
  int status() const { return status_; }
  // The text for standard error; empty for the model stops, whose texts are
  // already written.
  std::string_view report() const { return what(); }

 private:
  int status_;
};

// Ends the run with `status` and `report`.
[[noreturn]] void fatal(int status, std::string report);

// Input, output and allocation failures (status 1).
[[noreturn]] void fatal_input(std::string report);

// The fatal memory report: a request the platform cannot satisfy.
[[noreturn]] void fatal_memory(std::string_view what);

// A model stop whose texts have been written already (status 2).
[[noreturn]] void model_stop();

}  // namespace veldra
