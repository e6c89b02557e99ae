// Settling geometry of the kinetics entries (segment i of the current branch,
// surface layer KT). What settles out of the surface cell leaves through the
// width at the water surface over the cell's area at the start of the step;
// an interior cell k of thickness HLAY(k) loses C x velocity / HLAY(k).
#pragma once

#include "state/model_state.hpp"

namespace veldra {

// Width at the water surface over the surface cell's area, 1/m: one over the
// effective depth of the surface cell.
inline double surface_settling_factor(int i) { return BWIDTH(KTSEG(i), i) / BHKT1OLD(i); }

// Of what settles out of the cell above cell k (k > KT), the share per unit
// width that cell k receives: the width the two share over its own width, 1
// unless cell k is wider than the one above it (the rest of the falling mass
// lands on the bottom that the cell above touches).
inline double shared_width_fraction(int k, int i) {
  const double above = k == KT + 1 ? BWIDTH(KTSEG(i), i) : BWIDTH(k - 1, i);
  const double own = BWIDTH(k, i);
  return own > above ? above / own : 1.0;
}

}  // namespace veldra
