// The surface cell of a head-boundary segment as every stage uses it in the pressure, face
// and momentum terms (the momentum stages pressure_and_wind_forcing,
// vertical_turbulence_closure and horizontal_momentum_terms; the water surface and velocity
// update; the layer changes; the time-level shift and the initial grid).
//
// An imposed level below the bottom of the surface layer KT leaves the boundary segment's
// surface cell with no thickness (or a negative one). That cell is then taken as a nearly
// empty cell of layer KT: thickness kMinHeadSurfaceThickness, width BWIDTH(KT, i), area
// their product. Its faces (HKTFACE, BHRKT1) are the means of the two limited cells, and the
// distance between its centre and the cell below (DZKTSEG) is measured from the limited
// thickness, so that no negative thickness acts as a positive depth, no negative area
// shrinks the boundary face and no spacing goes to zero or below. Every other segment is
// used as the grid holds it. The helpers read the current branch and its segment range
// (LBR, KT, SEGUP, SEGDN, LWB).
#pragma once

#include <algorithm>

#include "state/model_state.hpp"

namespace veldra {

// Smallest surface-cell thickness, m, used at a head-boundary segment.
inline constexpr double kMinHeadSurfaceThickness = 0.001;

// True when segment i is a head-boundary segment of the current branch: SEGUP-1 under an
// imposed upstream level, SEGDN+1 under an imposed downstream level.
inline bool head_boundary_segment(int i) {
  return (i == SEGUP - 1 && UPHEADANY(LBR)) || (i == SEGDN + 1 && DNHEADANY(LBR));
}

// The rule: segment i with surface-cell thickness h is used as the limited cell.
inline bool limited_head_cell(int i, double h) {
  return head_boundary_segment(i) && !(h >= kMinHeadSurfaceThickness);
}

struct SurfaceCell {
  double h, b, area;  // thickness, m; mean width, m; cross-section, m^2
};

// Time level of the surface-cell values: the start of the step (HKTSEG, BKTSEG, BHKT1OLD) or
// the new level of the step (HKTSEG2, BKTSEG, BHKT1).
enum class SurfaceLevel { step_start, new_level };

inline SurfaceCell surface_cell(int i, SurfaceLevel level) {
  const bool start = level == SurfaceLevel::step_start;
  const double h = start ? HKTSEG(i) : HKTSEG2(i);
  if (limited_head_cell(i, h)) {
    const double b = BWIDTH(KT, i);
    return {kMinHeadSurfaceThickness, b, kMinHeadSurfaceThickness * b};
  }
  return {h, BKTSEG(i), start ? BHKT1OLD(i) : BHKT1(i)};
}

// Surface-cell thickness and area of face i, between segments i and i+1; the face past the
// downstream boundary segment (i = SEGDN+1) takes that segment's own cell.
inline double surface_face_thickness(int i, SurfaceLevel level) {
  const double h = surface_cell(i, level).h;
  return i > SEGDN ? h : (h + surface_cell(i + 1, level).h) * 0.5;
}
inline double surface_face_area(int i, SurfaceLevel level) {
  const double a = surface_cell(i, level).area;
  return i > SEGDN ? a : (a + surface_cell(i + 1, level).area) * 0.5;
}

// Distance between the centres of the surface cell of segment i and the cell below.
inline double surface_centre_distance(int i, SurfaceLevel level) {
  return (surface_cell(i, level).h + HLAY(std::min(KT + 1, NLAY), LWB)) * 0.5;
}

// True when segment i is a head-boundary segment of the current branch whose surface cell is
// thinner than kMinHeadSurfaceThickness at the start of the step.
inline bool thin_head_boundary(int i) { return limited_head_cell(i, HKTSEG(i)); }

// Surface-cell thickness, mean width and area of segment i as the momentum stages use them.
inline double momentum_surface_thickness(int i) {
  return surface_cell(i, SurfaceLevel::step_start).h;
}
inline double momentum_surface_width(int i) {
  return surface_cell(i, SurfaceLevel::step_start).b;
}
inline double momentum_surface_area(int i) {
  return surface_cell(i, SurfaceLevel::step_start).area;
}

// Surface-cell thickness and area at face i (between segments i and i+1) at the start of the
// step.
inline double momentum_face_thickness(int i) {
  if (thin_head_boundary(i) || thin_head_boundary(i + 1))
    return surface_face_thickness(i, SurfaceLevel::step_start);
  return HKTFACE(i);
}
inline double momentum_face_area(int i) {
  if (thin_head_boundary(i) || thin_head_boundary(i + 1))
    return surface_face_area(i, SurfaceLevel::step_start);
  return BHRKT1OLD(i);
}

}  // namespace veldra
