// Small helpers of the tests for files, scratch directories, environment
// variables and fatal ends:
//
//   const fs::path dir = test_scratch_directory("units");  // fresh, per test
//   write_file(dir / "a.txt", "one\ntwo\n");
//   EXPECT_EQ(lines_of(read_file(dir / "a.txt")).size(), 2u);
//   ScopedEnv stamp("VELDRA_FIXED_STAMP", "2026-01-02 03:04:05.06");
//   auto [status, report] = fatal_of([&] { read_something(); });
//   class MyTest : public ScratchDirTest {};  // works in dir() as its working directory
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fatal.hpp"
#include "core/units.hpp"
#include "support/input_builder.hpp"

namespace veldra::test {

// The whole content of a file, byte for byte ("" when it cannot be read).
std::string read_file(const std::filesystem::path& p);

// Writes `text` as the whole content of a file, byte for byte.
void write_file(const std::filesystem::path& p, std::string_view text);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// Sets an environment variable for the scope; the previous value (or its
// absence) comes back at the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// The run stamp and the processor time fixed for the scope, so that listings
// come out the same on every run.
struct FixedClocks {
  ScopedEnv stamp{"VELDRA_FIXED_STAMP", "2026-01-02 03:04:05.06"};
  ScopedEnv cpu{"VELDRA_FIXED_CPU_SECONDS", "12.5"};
};

// Runs f and returns the status and report of the FatalError it throws
// (-1 and "" when it throws none).
template <class F>
std::pair<int, std::string> fatal_of(F&& f) {
  try {
    f();
  } catch (const FatalError& e) {
    return {e.status(), std::string(e.report())};
  }
  return {-1, ""};
}

// A fresh, empty scratch directory for the running test under the test
// temporary directory: "veldra_<prefix>_<suite>_<test>[_<tag>]_<pid>" (the
// '/' of parameterised names replaced by '_'; the process number keeps
// builds that run the same test at once apart).
inline std::filesystem::path test_scratch_directory(std::string_view prefix,
                                                    std::string_view tag = {}) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "veldra_" + std::string(prefix) + "_" + info->test_suite_name() + "_" +
                     info->name();
  if (!tag.empty()) name += "_" + std::string(tag);
  name += "_" + std::to_string(::getpid());
  for (char& c : name)
    if (c == '/') c = '_';
  return scratch_directory(name, std::filesystem::path(::testing::TempDir()));
}

// A test that works in a fresh scratch directory of its own (under the
// build tree's scratch directory, named after the test suite and test),
// made the working directory while the test runs; every unit is closed at
// its end.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    saved_ = std::filesystem::current_path();
    dir_ = scratch_directory(name);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    try {
      close_all_units();
    } catch (...) {
    }
    std::filesystem::current_path(saved_);
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path saved_, dir_;
};

}  // namespace veldra::test
