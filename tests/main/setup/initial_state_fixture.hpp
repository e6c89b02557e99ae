// Shared set-up of the initial-state tests: the input files of a model are
// written by the test-input builder into a scratch directory of the test,
// which is the working directory while the test runs; the control input is
// read as the start-up reads it, and then the initial-state stages run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "core/units.hpp"
#include "main/input/control_file.hpp"
#include "main/setup/initial_state.hpp"
#include "main/input/startup.hpp"
#include "state/model_state.hpp"
#include "main/input/storage.hpp"
#include "support/input_builder.hpp"
#include "support/test_files.hpp"

namespace veldra::testing_support {

// The control-input stages of the start-up, as run_startup() runs them.
using veldra::read_control_input;

// The initial-state stages up to the run clock.
inline void run_initial_state_stages() {
  open_error_and_warning_files();
  zero_state_arrays();
  set_default_values();
  decode_option_switches();
  set_flux_names();
  convert_rate_units();
  initialise_run_clock();
}

// The stages after the structure and withdrawal-group set-up.
inline void run_late_stages() {
  build_constituent_and_output_lists();
  set_listing_control_texts();
  stamp_run_title();
}

class InitialStateTest : public ::testing::Test {
 protected:
  void SetUp() override { home_ = std::filesystem::current_path(); }
  void TearDown() override {
    try {
      close_all_units();
    } catch (...) {
    }
    std::filesystem::current_path(home_);
    for (const auto& d : dirs_) std::filesystem::remove_all(d);
  }

  // Writes the model's files into a fresh directory and works there.
  void enter(const test::ModelInput& m) {
    std::filesystem::current_path(home_);
    const auto dir = test::test_scratch_directory("init", std::to_string(dirs_.size()));
    dirs_.push_back(dir);
    test::write_model_input(m, dir);
    std::filesystem::current_path(dir);
    close_all_units();
  }

  // Reads the control input of the model and runs the initial-state stages
  // (all of them when `late` is set); returns the fatal end, if any.
  std::optional<FatalError> start(const test::ModelInput& m, bool late = true) {
    enter(m);
    try {
      read_control_input();
      run_initial_state_stages();
      if (late) run_late_stages();
    } catch (const FatalError& e) {
      close_all_units();
      return e;
    }
    return std::nullopt;
  }

  // As start(); a fatal end fails the test and gives false:
  //   ASSERT_TRUE(started(m));
  bool started(const test::ModelInput& m, bool late = true) {
    const auto e = start(m, late);
    if (e) ADD_FAILURE() << "fatal end: " << e->report();
    return !e;
  }

  const std::filesystem::path& dir() const { return dirs_.back(); }

 private:
  std::filesystem::path home_;
  std::vector<std::filesystem::path> dirs_;
};

}  // namespace veldra::testing_support
