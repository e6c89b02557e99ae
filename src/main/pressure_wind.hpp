// Pieces shared by the per-branch momentum stages (pressure_and_wind_forcing,
// vertical_turbulence_closure, horizontal_momentum_terms): the surface cell of a
// head-boundary segment as those stages use it.
//
// An imposed level below the bottom of the surface layer KT leaves the boundary
// segment's surface cell with no thickness (or a negative one). The stages then
// treat that cell as a nearly empty cell of layer KT: thickness
// kMinHeadSurfaceThickness, width BWIDTH(KT, i), area their product. Every other
// segment is used as the grid holds it (HKTSEG, BKTSEG, BHKT1OLD, HKTFACE,
// BHRKT1OLD at the start of the step). The helpers read the current branch and
// its segment range (LBR, KT, SEGUP, SEGDN).
#pragma once

#include "state/model_state.hpp"

namespace veldra {

// Smallest surface-cell thickness, m, that the momentum stages use at a head-boundary segment.
inline constexpr double kMinHeadSurfaceThickness = 0.001;

// True when segment i is a head-boundary segment of the current branch (SEGUP-1 under an
// imposed upstream level, SEGDN+1 under an imposed downstream level) whose surface cell is
// thinner than kMinHeadSurfaceThickness at the start of the step.
inline bool thin_head_boundary(int i) {
  return ((i == SEGUP - 1 && UPHEADANY(LBR)) || (i == SEGDN + 1 && DNHEADANY(LBR))) &&
         !(HKTSEG(i) >= kMinHeadSurfaceThickness);
}

// Surface-cell thickness, mean width and area of segment i as the momentum stages use them.
inline double momentum_surface_thickness(int i) {
  return thin_head_boundary(i) ? kMinHeadSurfaceThickness : HKTSEG(i);
}
inline double momentum_surface_width(int i) {
  return thin_head_boundary(i) ? BWIDTH(KT, i) : BKTSEG(i);
}
inline double momentum_surface_area(int i) {
  return thin_head_boundary(i) ? kMinHeadSurfaceThickness * BWIDTH(KT, i) : BHKT1OLD(i);
}

// Surface-cell thickness and area at face i (between segments i and i+1).
inline double momentum_face_thickness(int i) {
  if (thin_head_boundary(i) || thin_head_boundary(i + 1))
    return (momentum_surface_thickness(i) + momentum_surface_thickness(i + 1)) * 0.5;
  return HKTFACE(i);
}
inline double momentum_face_area(int i) {
  if (thin_head_boundary(i) || thin_head_boundary(i + 1))
    return (momentum_surface_area(i) + momentum_surface_area(i + 1)) * 0.5;
  return BHRKT1OLD(i);
}

}  // namespace veldra
