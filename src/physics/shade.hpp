// Topographic and vegetative shade of a segment: the fraction of the
// short-wave radiation that reaches its water surface (1 = no shade).
#pragma once

#include "core/array.hpp"
#include "physics/surface_heat.hpp"
#include "state/heat.hpp"

namespace veldra {

// The shade description of each segment (SHADEIN, VEGTOPL .. LEAFDAY2, one
// storage with SHADESEG01..11, and TOPOANG) is in state/heat.hpp.

// Left by the last call, for inspection: the terrain horizon angle at the
// sun's azimuth (rad) and the bank facing the sun ('L' or 'R'). Neither is
// carried into the next call.
inline double TOPOHORIZ = 0.0;
inline char SUNBANK = ' ';

// Shade factor SHADE(LSG) of segment LSG of branch LBR in waterbody LWB
// (surface layer KT). Uses the sun position of the waterbody (recomputed for
// JDAY when SRONREAD(LWB) is set, since the short-wave computation did not
// run then):
//   - sun at or below the horizon: 0.0;
//   - sun at or below the terrain horizon, interpolated between the 18
//     sectors of 20 degrees from north (TOPOANG, wrapping from 340 degrees
//     back to 0): 0.1;
//   - otherwise 1 minus the vegetation shade of the bank facing the sun
//     (SEGORIENT(LSG) taken modulo 2 pi), the shadow's width on the water
//     surface BWIDTH(KTSEG, LSG) times its shade factor, which is the in-leaf
//     factor for LEAFDAY1 < DAYCOUNT <= LEAFDAY2. A sun along the segment's
//     axis casts no bank shadow; on a segment of no width a shadow that
//     reaches the channel shades it by the whole shade factor.
// Also writes SECTORAZ (the sector azimuths), TOPOHORIZ and SUNBANK.
void segment_shade_factor();

}  // namespace veldra
