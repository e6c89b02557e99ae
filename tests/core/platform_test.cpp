/*
 * Runs the platform helpers against the real process: its environment, files, signals and
 * descriptor limit. fatal_of runs a call that should end the program and hands back its exit
 * status and report instead. An environment setting lasts for the block that makes it, and the
 * tests put signal handling and the limit back themselves, because this state is shared by the
 * whole process.
 */
#include "core/platform.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/fatal.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;
using test::fatal_of;

TEST(Platform, FixedCpuSeconds) {
  {
    ScopedEnv env("VELDRA_FIXED_CPU_SECONDS", "12.5");
    EXPECT_EQ(cpu_seconds(), 12.5);
  }
  for (const char* bad : {"abc", "12.5s", "-1", "inf"}) {
    ScopedEnv env("VELDRA_FIXED_CPU_SECONDS", bad);
    auto [status, report] = fatal_of([] { cpu_seconds(); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(report, std::string("Fatal error: environment variable VELDRA_FIXED_CPU_SECONDS=\"") +
                          bad + "\": expected a number of seconds such as \"12.5\"");
  }
  double a = cpu_seconds();
  // volatile keeps the loop from being optimized away, so CPU time can pass; b may still equal a
  // when the clock has not ticked.
  volatile double sink = 0;
  for (int i = 0; i < 1000000; ++i) sink = sink + 1e-9 * i;
  double b = cpu_seconds();
  EXPECT_GE(a, 0.0);
  EXPECT_GE(b, a);
}

TEST(Platform, FixedLocalStamp) {
  struct Case {
    const char* text;
    bool ok;
    LocalStamp stamp;
  };
  // The fraction is either absent or exactly two digits: .06 gives 6 hundredths and .6 is refused,
  // as is a trailing blank.
  const Case cases[] = {
      {"2026-01-02 03:04:05.06", true, {2026, 1, 2, 3, 4, 5, 6}},
      {"1999-12-31 23:59:59", true, {1999, 12, 31, 23, 59, 59, 0}},
      {"2026-13-02 03:04:05.06", false, {}},
      {"2026-01-02T03:04:05", false, {}},
      {"2026-01-02 03:04", false, {}},
      {"2026-01-02 03:04:05.6", false, {}},
      {"2026-01-02 03:04:05.06 ", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScopedEnv env("VELDRA_FIXED_STAMP", c.text);
    if (c.ok) {
      LocalStamp t = local_stamp();
      EXPECT_EQ(t.year, c.stamp.year);
      EXPECT_EQ(t.month, c.stamp.month);
      EXPECT_EQ(t.day, c.stamp.day);
      EXPECT_EQ(t.hour, c.stamp.hour);
      EXPECT_EQ(t.minute, c.stamp.minute);
      EXPECT_EQ(t.second, c.stamp.second);
      EXPECT_EQ(t.hundredths, c.stamp.hundredths);
    } else {
      auto [status, report] = fatal_of([] { local_stamp(); });
      EXPECT_EQ(status, 1);
      EXPECT_NE(report.find("VELDRA_FIXED_STAMP=\"" + std::string(c.text) + "\""),
                std::string::npos);
    }
  }
  LocalStamp now = local_stamp();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_TRUE(now.day >= 1 && now.day <= 31);
  EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
  EXPECT_TRUE(now.hundredths >= 0 && now.hundredths <= 99);
}

TEST(Platform, DeleteAndTruncateFiles) {
  fs::path dir = test::test_scratch_directory("platform");
  std::string name = (dir / "vd.wrn").string();
  std::ofstream(name) << "0123456789";
  truncate_file(name, 4);
  EXPECT_EQ(fs::file_size(name), 4u);
  truncate_file(name);
  EXPECT_EQ(fs::file_size(name), 0u);
  EXPECT_TRUE(delete_file(name));
  EXPECT_FALSE(fs::exists(name));
  // A file that is already gone gives false, while truncating a missing file is fatal.
  EXPECT_FALSE(delete_file(name));

  std::string missing = (dir / "missing.opt").string();
  auto [s1, r1] = fatal_of([&] { truncate_file(missing); });
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(r1, "Fatal error: file \"" + missing +
                    "\": cannot truncate the file: No such file or directory");
  auto [s2, r2] = fatal_of([&] { delete_file(dir.string()); });
  // Only the start of this report is compared below; the system's reason for refusing to delete a
  // directory is left open.
  EXPECT_EQ(s2, 1);
  EXPECT_EQ(r2.rfind("Fatal error: file \"" + dir.string() + "\": cannot delete the file: ", 0),
            0u);
}

TEST(Platform, InterruptEndsThroughTheFatalPath) {
  install_interrupt_handlers();
  struct Case {
    int signal_number;
    int status;
    const char* report;
  };
  // The exit status is 128 plus the signal number: 2 gives 130 and 15 gives 143.
  const Case cases[] = {{SIGINT, 130, "program aborting due to SIGINT event"},
                        {SIGTERM, 143, "program aborting due to SIGTERM event"}};
  for (const Case& c : cases) {
    check_interrupt();  // nothing pending: no effect
    std::raise(c.signal_number);
    // The handler only records the signal. The program ends at the next check_interrupt(), which
    // also clears the record, so the second case starts with nothing pending.
    EXPECT_EQ(pending_interrupt(), c.signal_number);
    auto [status, report] = fatal_of([] { check_interrupt(); });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(pending_interrupt(), 0);
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

TEST(Platform, OpenFileLimitIsRaisedToTheHardLimit) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // A soft limit may not exceed the hard one, so setting 64 needs a hard limit of at least that.
  // An unlimited one gives no count to compare with.
  if (saved.rlim_max == RLIM_INFINITY || saved.rlim_max < 64) GTEST_SKIP();
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  EXPECT_EQ(open_file_limit(), 64);
  EXPECT_EQ(raise_open_file_limit(), static_cast<long>(saved.rlim_max));
  EXPECT_EQ(open_file_limit(), static_cast<long>(saved.rlim_max));
  setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
}  // namespace veldra
