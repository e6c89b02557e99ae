// The column model of the kinetics tests: 3 segments of 14 layers of 1 m,
// water at the top of layer 2, whose width shrinks with depth in segment 2
// and grows in segments 3 and 4 (their interior cells touch no bed).
#pragma once

#include "support/input_builder.hpp"

namespace veldra::kinetics_test {

inline test::ModelInput column_geometry() {
  test::ModelInput m = test::model_with(1, 1, 3, 14);
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.water_surface = 112.0;
  wb.cross_section.width_at = [](int segment, int layer) {
    if (layer < 2 || layer > 13) return 0.0;
    return segment == 2 ? 60.0 - 3.0 * layer : 20.0 + 3.0 * layer;
  };
  return m;
}

}  // namespace veldra::kinetics_test
