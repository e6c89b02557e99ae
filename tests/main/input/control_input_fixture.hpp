// Shared set-up of the control-input tests: the model state sized and filled
// from a test-input description (counts, branch and waterbody items, file
// names and units, as the control-file cards would leave them).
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

}  // namespace veldra::testing_support
