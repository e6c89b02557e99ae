// Shared set-up of the control-input tests: the model state sized and filled
// from a test-input description (counts, branch and waterbody items, file
// names and units, as the control-file cards would leave them), a scratch
// directory that is the working directory for the test, and a clean unit
// table afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/units.hpp"
#include "state/model_state.hpp"
#include "support/input_builder.hpp"
#include "support/model_storage.hpp"

namespace veldra::testing_support {

// Sizes the model state from the description and sets the items that the
// control-file cards give (segments, junction items, waterbody branches,
// geometry file names).
inline void load_model_state(const test::ModelInput& m) {
  test::allocate_described_model(m);
  const test::ModelLayout L = test::layout_of(m);
  for (int b = 1; b <= NBRAN; ++b) {
    const test::BranchInput& br = m.branches[static_cast<std::size_t>(b - 1)];
    USEG(b) = L.useg[static_cast<std::size_t>(b - 1)];
    DSEG(b) = L.dseg[static_cast<std::size_t>(b - 1)];
    BRCARD3(b) = br.upstream;
    BRCARD4(b) = br.downstream;
  }
  for (int w = 1; w <= NWBOD; ++w) {
    const test::WaterbodyInput& wb = m.waterbodies[static_cast<std::size_t>(w - 1)];
    BRFIRST(w) = L.brfirst[static_cast<std::size_t>(w - 1)];
    BRLAST(w) = L.brlast[static_cast<std::size_t>(w - 1)];
    WBCARD6(w) = wb.reference_branch == test::AUTO_INT ? BRFIRST(w) : wb.reference_branch;
    WBELBOT(w) = wb.bottom_elevation;
    GEOFILE(w) = std::string_view(test::geometry_file_name(m, w));
  }
}

// A test that works in a scratch directory of its own, made the working
// directory while the test runs; every unit is closed at its end.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("geom_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    saved_ = std::filesystem::current_path();
    dir_ = test::scratch_directory(name);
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

}  // namespace veldra::testing_support
