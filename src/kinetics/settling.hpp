// Settling and bed geometry of the kinetics entries (segment i of the current
// branch, surface layer KT). What settles out of the surface cell leaves
// through the width at the water surface over the cell's area at the start of
// the step; an interior cell k of thickness HLAY(k) loses C x velocity /
// HLAY(k).
#pragma once

#include <algorithm>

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

// Net settling rate (g/m^3/s) of cell k of segment i of a field that sinks at
// v >= 0: the surface cell only loses, a cell below gains what leaves the
// cell above through the width they share; `above` and `own` are the
// concentrations of the cell above and of the cell.
inline double sinking_term(int k, int i, double v, double above, double own) {
  if (k == KT) return -v * own * surface_settling_factor(i);
  return v * (above * shared_width_fraction(k, i) - own) / HLAY(k, LWB);
}

// Net settling rate of cell k of a field that rises at v < 0: it gains what
// rises out of the cell below through that cell's width (nothing in the
// bottom cell: the padded cell below the bed holds no water) and, below the
// surface cell, loses what rises out through its own top.
inline double rising_term(int k, int i, double v, double own, double below) {
  const double from_below = k < KBOT(i) ? below * BWIDTH(k + 1, i) : 0.0;
  if (k == KT) return -v * from_below * SEGLEN(i) / VOLKTSEG(i);
  const double h = HLAY(k, LWB);
  return -v * (from_below / (BWIDTH(k, i) * h) - own / h);
}

// The net settling rate of cell k of a field c that sinks (v >= 0) or rises
// (v < 0), from the cells above and below it in the same column.
template <class Field>
double settling_term(int k, int i, double v, Field&& c) {
  if (v >= 0.0) return sinking_term(k, i, v, k > KT ? c(k - 1) : 0.0, c(k));
  return rising_term(k, i, v, c(k), k < KBOT(i) ? c(k + 1) : 0.0);
}

// The bed width (m) that cell k of segment i touches: the whole surface width
// of a column of one cell, the bottom cell's whole width, and elsewhere what
// the cell's width leaves uncovered by the cell below (never negative: a cell
// narrower than the one below touches no bed).
inline double bed_width(int k, int i) {
  if (ONELAYER(i) || KBOT(i) <= KT) return BWIDTH(KTSEG(i), i);
  if (k == KBOT(i)) return BWIDTH(k, i);
  const double top = k == KT ? BWIDTH(KTSEG(i), i) : BWIDTH(k, i);
  return std::max(0.0, top - BWIDTH(k + 1, i));
}

// The cross-sectional area of cell k of segment i at the start of the step:
// the surface cell's at the previous time level.
inline double cell_area(int k, int i) { return k == KT ? BHKT1OLD(i) : BH(k, i); }

// Bed area per cell volume (1/m) of cell k: bed_width over the cell's area.
inline double bed_per_volume(int k, int i) { return bed_width(k, i) / cell_area(k, i); }

}  // namespace veldra
