/*
 * Wraps operating system calls for clocks, file removal and cutting, signals and resource limits,
 * turning failures into fatal reports or fallback values. The clock and memory queries first look
 * for an environment variable through one shared helper and parse it strictly, so a malformed
 * value ends the run rather than falling back to the system. Signal handling is split in two: the
 * handler stores a number in a shared flag, and ordinary code later turns that flag into a fatal
 * exit. Memory limits come from several sources, each of which may be absent, and the smallest one
 * found wins.
 */
#include "core/platform.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/fatal.hpp"

namespace veldra {

namespace {

// A variable set to "" counts as unset, so it brings back the system value instead of a
// malformed-value report.
const char* fixed_value(const char* variable) {
  const char* v = std::getenv(variable);
  return (v != nullptr && *v != '\0') ? v : nullptr;
}

[[noreturn]] void bad_fixed_value(const char* variable, const char* value,
                                  const char* expected) {
  fatal_input(std::string("Fatal error: environment variable ") + variable + "=\"" +
              value + "\": expected " + expected);
}

// Reads exactly `digits` decimal digits at s[pos..]; advances pos.
bool take_digits(std::string_view s, std::size_t& pos, int digits, int& out) {
  // Checking the length first lets the loop index without a bound test. pos and out change only on
  // full success: "2026" builds 2, 20, 202, 2026.
  if (pos + static_cast<std::size_t>(digits) > s.size()) return false;
  int v = 0;
  for (int i = 0; i < digits; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  pos += digits;
  out = v;
  return true;
}

// A mismatch leaves pos where it was, which lets parse_stamp probe for an optional '.'.
bool take_char(std::string_view s, std::size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

bool parse_stamp(std::string_view s, LocalStamp& t) {
  std::size_t p = 0;
  if (!(take_digits(s, p, 4, t.year) && take_char(s, p, '-') &&
        take_digits(s, p, 2, t.month) && take_char(s, p, '-') &&
        take_digits(s, p, 2, t.day) && take_char(s, p, ' ') &&
        take_digits(s, p, 2, t.hour) && take_char(s, p, ':') &&
        take_digits(s, p, 2, t.minute) && take_char(s, p, ':') &&
        take_digits(s, p, 2, t.second)))
    return false;
  t.hundredths = 0;
  // Without a '.' the hundredths stay 0; with one, exactly two digits must follow, so "05.6" is
  // refused.
  if (take_char(s, p, '.') && !take_digits(s, p, 2, t.hundredths)) return false;
  if (p != s.size()) return false;
  // Hours, minutes and seconds need no lower test because take_digits accepts no sign. Second 60
  // admits a leap second.
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour <= 23 &&
         t.minute <= 59 && t.second <= 60;
}

// Storing a volatile sig_atomic_t is among the few things a signal handler may do. Reporting and
// throwing wait for check_interrupt(); a second signal before then replaces the first.
void interrupt_handler(int signal_number) { detail::interrupt_signal = signal_number; }

std::string system_reason(int err) { return std::strerror(err); }

}  // namespace

double cpu_seconds() {
  if (const char* v = fixed_value("VELDRA_FIXED_CPU_SECONDS")) {
    double x = 0.0;
    std::string_view s(v);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    // from_chars stops at the first character it cannot use and also accepts "inf" and "nan", so
    // the end and the value are both tested: "12.5s" is refused.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(x) || x < 0.0)
      bad_fixed_value("VELDRA_FIXED_CPU_SECONDS", v, "a number of seconds such as \"12.5\"");
    return x;
  }
  timespec ts{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) == 0)
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

LocalStamp local_stamp() {
  LocalStamp t;
  if (const char* v = fixed_value("VELDRA_FIXED_STAMP")) {
    if (!parse_stamp(v, t))
      bad_fixed_value("VELDRA_FIXED_STAMP", v, "a time such as \"2026-01-02 03:04:05.06\"");
    return t;
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &tm);
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  // Ten million nanoseconds make one hundredth. The division truncates, so 999999999 gives 99 and
  // never 100.
  t.hundredths = static_cast<int>(ts.tv_nsec / 10000000L);
  return t;
}

bool delete_file(std::string_view name) {
  std::string path(name);
  if (::unlink(path.c_str()) == 0) return true;
  // errno is saved before the message is built, since string work may change it.
  int err = errno;
  if (err == ENOENT) return false;
  fatal_input("Fatal error: file \"" + path + "\": cannot delete the file: " +
              system_reason(err));
}

void truncate_file(std::string_view name, long length) {
  std::string path(name);
  // A negative length empties the file.
  if (length < 0) length = 0;
  if (::truncate(path.c_str(), static_cast<off_t>(length)) == 0) return;
  int err = errno;
  fatal_input("Fatal error: file \"" + path + "\": cannot truncate the file: " +
              system_reason(err));
}

void install_interrupt_handlers() {
  struct sigaction sa {};
  sa.sa_handler = interrupt_handler;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART lets many interrupted system calls resume, so the signal takes effect at the next
  // check instead of as a failed read or write.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

std::string signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "signal " + std::to_string(signal_number);
  }
}

namespace detail {
void interrupt_abort() {
  int s = interrupt_signal;
  // Cleared before the throw, so that later checks do not report the same signal again.
  interrupt_signal = 0;
  // SIGINT is 2 and gives status 130; SIGTERM is 15 and gives 143.
  fatal(128 + s, "program aborting due to " + signal_name(s) + " event");
}
}  // namespace detail

long raise_open_file_limit() {
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return -1;
  if (rl.rlim_cur != rl.rlim_max) {
    rlimit wanted = rl;
    wanted.rlim_cur = rl.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &wanted) != 0 && rl.rlim_max == RLIM_INFINITY) {
      // Some systems refuse an unlimited soft limit; take a large finite one.
      wanted.rlim_cur = 1048576;
      // The finite retry may only raise the soft limit, never lower one that is already larger.
      if (wanted.rlim_cur > rl.rlim_cur) setrlimit(RLIMIT_NOFILE, &wanted);
    }
  }
  // The limit is asked for again, so the result is what the system granted, not what was
  // requested.
  return open_file_limit();
}

namespace {

// The first line of a small system file as a whole number of bytes; 0 when
// the file is missing or holds no such number ("max": no limit).
long long bytes_in_file(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return 0;
  char text[64] = {};
  const bool read = std::fgets(text, sizeof text, f) != nullptr;
  std::fclose(f);
  if (!read) return 0;
  long long v = 0;
  const char* end = text + std::strlen(text);
  while (end > text && (end[-1] == '\n' || end[-1] == ' ')) --end;
  // "max" holds no digits and "12 kB" leaves a rest after the number; both yield 0, which
  // take_smaller ignores.
  auto [p, ec] = std::from_chars(text, end, v);
  return ec == std::errc() && p == end && v > 0 ? v : 0;
}

// The smaller of a limit found so far (0: none) and a new one (0: none).
void take_smaller(long long& limit, long long v) {
  if (v > 0 && (limit == 0 || v < limit)) limit = v;
}

}  // namespace

MemoryLimit memory_limit() {
  MemoryLimit m;
  if (const char* v = fixed_value("VELDRA_MEMORY_LIMIT")) {
    std::string_view s(v);
    long long x = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    if (ec != std::errc() || end != s.data() + s.size() || x <= 0)
      bad_fixed_value("VELDRA_MEMORY_LIMIT", v, "a whole number of bytes such as \"1000000000\"");
    m.bytes = x;
    m.source = "VELDRA_MEMORY_LIMIT allows";
    return m;
  }
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  // sysconf returns -1 for a value it cannot tell, so both must be positive before they are
  // multiplied.
  if (pages > 0 && page_size > 0) {
    // Widened before multiplying: 4194304 pages of 4096 bytes are 17179869184, too large for a
    // 32-bit long.
    m.bytes = static_cast<long long>(pages) * page_size;
    m.source = "this machine has";
  }
  long long process = 0;
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit rl{};
    if (getrlimit(resource, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
      take_smaller(process, static_cast<long long>(rl.rlim_cur));
  }
  // The two paths belong to control groups version 2 and version 1; an absent one reads as 0.
  take_smaller(process, bytes_in_file("/sys/fs/cgroup/memory.max"));
  take_smaller(process, bytes_in_file("/sys/fs/cgroup/memory/memory.limit_in_bytes"));
  // A process limit counts only when it is below physical memory: 8 GiB on a 16 GiB machine wins,
  // while a huge number meaning "unlimited" changes nothing.
  if (process > 0 && (m.bytes == 0 || process < m.bytes)) {
    m.bytes = process;
    m.source = "this process may use";
  }
  return m;
}

long open_file_limit() {
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return -1;
  return static_cast<long>(rl.rlim_cur);
}

}  // namespace veldra
