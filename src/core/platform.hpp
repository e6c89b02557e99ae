// The program's few contacts with the operating system beyond reading and
// writing files: the processor clock, the calendar clock, deleting and
// truncating files, the console interrupt, the open-file limit and the
// memory the process may take.
//
// Fixing the clocks for reproducible outputs. Two environment variables, read
// at every call, replace the system clocks so that a run's outputs (the run
// stamps and the run statistics included) compare byte for byte:
//
//   VELDRA_FIXED_CPU_SECONDS="12.5"
//       cpu_seconds() returns this number of seconds (a decimal number, >= 0).
//   VELDRA_FIXED_STAMP="2026-01-02 03:04:05.06"
//       local_stamp() returns this date and time of day ("YYYY-MM-DD
//       HH:MM:SS" with optional ".hh" hundredths).
//
// A malformed value is a fatal report (status 1) naming the variable.
//
// Fixing the memory limit. VELDRA_MEMORY_LIMIT="1000000000" (a whole number
// of bytes, > 0) replaces the machine's memory and the process's limits in
// memory_limit(), so that a test of the memory plan does not depend on the
// machine it runs on; read at every call, malformed values are fatal too.
//
// Console interrupt. install_interrupt_handlers() makes SIGINT and SIGTERM
// only record the signal; check_interrupt() (called at the head of the time
// loop and by every record read) then ends the run through the one fatal path:
// FatalError with status 128 + the signal number and the report
// "program aborting due to SIGINT event" (or SIGTERM).
#pragma once

#include <csignal>
#include <string>
#include <string_view>

namespace veldra {

// Processor time used by the process, in seconds.
double cpu_seconds();

// Local date and time of day.
struct LocalStamp {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..60
  int hundredths = 0;  // 0..99
};
LocalStamp local_stamp();

// Deletes the file; returns false when there was no such file. Any other
// failure is a fatal report naming the file and the system's reason.
bool delete_file(std::string_view name);

// Cuts the existing file to `length` bytes; a failure is a fatal report.
void truncate_file(std::string_view name, long length = 0);

// Installs the SIGINT and SIGTERM handlers (they only record the signal).
void install_interrupt_handlers();

namespace detail {
// The signal number of a pending interrupt, 0 when none.
inline volatile std::sig_atomic_t interrupt_signal = 0;
[[noreturn]] void interrupt_abort();
}  // namespace detail

// Leaves through the fatal path when an interrupt is pending (the pending
// signal is cleared by the throw).
inline void check_interrupt() {
  if (detail::interrupt_signal != 0) detail::interrupt_abort();
}

// The number of the pending interrupt signal, 0 when none.
inline int pending_interrupt() { return detail::interrupt_signal; }

// The name of a signal as the interrupt report gives it ("SIGINT").
std::string signal_name(int signal_number);

// Raises the soft limit of open files to the hard limit (quietly keeps the
// old limit when the system refuses); returns the soft limit in force.
long raise_open_file_limit();

// The soft limit of open files in force (-1 when unlimited or unknown).
long open_file_limit();

// The memory the process may take, and what sets it.
struct MemoryLimit {
  long long bytes = 0;  // 0: not known (no limit is applied)
  // What the bytes are, to follow a size in a report: "this machine has",
  // "this process may use", "VELDRA_MEMORY_LIMIT allows".
  std::string source;
};

// VELDRA_MEMORY_LIMIT when it is set; otherwise the smaller of the machine's
// physical memory and the process's own limits (the soft limits of its
// address space and data segment, and the memory limit of its control group).
MemoryLimit memory_limit();

}  // namespace veldra
