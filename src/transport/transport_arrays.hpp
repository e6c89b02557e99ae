// Work storage of the scalar transport: the interpolation coefficient tables of the face
// values, the face fluxes and per-face weights, the implicit vertical system, and the four
// field views through which a caller names the quantity being transported.
//
// Horizontal tables carry the flow direction (1: velocity >= 0, 2: negative) as their third
// index; vertical tables carry it as their second index and the waterbody as their third.
// A stencil's three cells are stored left, middle, right in order of increasing index.
#pragma once

#include "core/array.hpp"

namespace veldra {

// Fields bound by the caller before the transport entries run, each NLAY x NSEG
// (for heat: TOLD, T2, TSSHEAT and no kinetic source; for constituent LCN: its slices of
// CONCOLD, CONCNEW, CEXTSRC and CKINSRC). See transport.hpp for the binding helpers.
inline Array<double, 2> TRQOLD;  // the quantity at the old time level
inline Array<double, 2> TRQNEW;  // the new-level result
inline Array<double, 2> TRQEXT;  // external source/sink, quantity x m^3/s
inline Array<double, 2> TRQKIN;  // kinetic source, quantity per second (empty: none)

// Horizontal coefficient tables
inline Array<double, 2> HDXFACE;  // NLAY x NSEG: centre distance of face I, m
inline Array<double, 3> HLINUW;   // NLAY x NSEG x 2: linear weight of the upwind cell
inline Array<double, 3> HLINDN;   // NLAY x NSEG x 2: linear weight of the downwind cell
inline Array<double, 3> HDXCSQ;   // NLAY x NSEG x 2: upwind cell length squared
inline Array<double, 3> HDENL;    // NLAY x NSEG x 2: quadratic denominators, left cell
inline Array<double, 3> HDENM;    // NLAY x NSEG x 2: middle cell
inline Array<double, 3> HDENR;    // NLAY x NSEG x 2: right cell
inline Array<double, 3> HGRDL;    // NLAY x NSEG x 2: face-gradient numerators, left cell
inline Array<double, 3> HGRDM;    // NLAY x NSEG x 2: middle cell
inline Array<double, 3> HGRDR;    // NLAY x NSEG x 2: right cell
inline Array<double, 3> HDIFL;    // NLAY x NSEG x 2: diffusive gradient weights, left cell
inline Array<double, 3> HDIFM;    // NLAY x NSEG x 2: middle cell
inline Array<double, 3> HDIFR;    // NLAY x NSEG x 2: right cell
inline Array<double, 1> HULTRAT;  // NSEG: limiter gradient ratio
inline Array<double, 1> HCURVL;   // NSEG: limiter curvature weights, left
inline Array<double, 1> HCURVM;   // NSEG: middle
inline Array<double, 1> HCURVR;   // NSEG: right

// Vertical coefficient tables (never changed after start-up: the rows at the water surface
// are formed per column from the current surface layer and surface-cell thickness)
inline Array<double, 2> VDZFACE;  // NLAY x NWBOD: centre distance of vertical face K, m
inline Array<double, 3> VLINUW;   // NLAY x 2 x NWBOD
inline Array<double, 3> VLINDN;   // NLAY x 2 x NWBOD
inline Array<double, 3> VDZCSQ;   // NLAY x 2 x NWBOD
inline Array<double, 3> VDENL;    // NLAY x 2 x NWBOD
inline Array<double, 3> VDENM;    // NLAY x 2 x NWBOD
inline Array<double, 3> VDENR;    // NLAY x 2 x NWBOD
inline Array<double, 3> VGRDL;    // NLAY x 2 x NWBOD
inline Array<double, 3> VGRDM;    // NLAY x 2 x NWBOD
inline Array<double, 3> VGRDR;    // NLAY x 2 x NWBOD
inline Array<double, 2> VULTRAT;  // NLAY x NWBOD: limiter gradient ratio
inline Array<double, 2> VCURVL;   // NLAY x NWBOD: limiter curvature weights
inline Array<double, 2> VCURVM;   // NLAY x NWBOD
inline Array<double, 2> VCURVR;   // NLAY x NWBOD

// Pre-divided forms of the face-value tables, filled with them so that the passes multiply
// instead of divide: the face-value weight of a stencil cell is
//   QCURV x (C^2/6 + diffusion number - 1/6) - C x QSLOPE  (+ its linear weight),
// with QCURV = 2 DXC^2 / den and QSLOPE = grd / (2 den) of that cell.
inline Array<double, 3> HQCURVL;   // NLAY x NSEG x 2
inline Array<double, 3> HQCURVM;   // NLAY x NSEG x 2
inline Array<double, 3> HQCURVR;   // NLAY x NSEG x 2
inline Array<double, 3> HQSLOPEL;  // NLAY x NSEG x 2
inline Array<double, 3> HQSLOPEM;  // NLAY x NSEG x 2
inline Array<double, 3> HQSLOPER;  // NLAY x NSEG x 2
inline Array<double, 2> HRDXSQ;    // NLAY x NSEG: 1 / HDXFACE^2, m^-2
inline Array<double, 3> VQCURVL;   // NLAY x 2 x NWBOD
inline Array<double, 3> VQCURVM;   // NLAY x 2 x NWBOD
inline Array<double, 3> VQCURVR;   // NLAY x 2 x NWBOD
inline Array<double, 3> VQSLOPEL;  // NLAY x 2 x NWBOD
inline Array<double, 3> VQSLOPEM;  // NLAY x 2 x NWBOD
inline Array<double, 3> VQSLOPER;  // NLAY x 2 x NWBOD
inline Array<double, 2> VRDZFACE;  // NLAY x NWBOD: 1 / VDZFACE, m^-1

// Face fluxes and per-face weights, NLAY x NSEG (the horizontal face flux is TRANSCELL). The
// heat pass keeps its face-value weights in HAWL .. VAWR for the constituent passes of the
// step; the diffusive weights stay local to the passes (HDWL .. HDWR stay zero).
inline Array<double, 2> VFACEFLUX;  // explicit vertical advective transport through the bottom face
inline Array<double, 2> HDWL;       // diffusive weights of the current face
inline Array<double, 2> HDWM;
inline Array<double, 2> HDWR;
inline Array<double, 2> HAWL;  // face-value weights, horizontal
inline Array<double, 2> HAWM;
inline Array<double, 2> HAWR;
inline Array<double, 2> VAWL;  // face-value weights, vertical
inline Array<double, 2> VAWM;
inline Array<double, 2> VAWR;

// Implicit vertical system
inline Array<double, 2> TRIA;     // NLAY x NSEG: sub-diagonal
inline Array<double, 2> TRIB;     // NLAY x NSEG: diagonal
inline Array<double, 2> TRIC;     // NLAY x NSEG: super-diagonal
inline Array<double, 2> TRIADV;   // NLAY x NSEG: net implicit advection of the row (TRIA + TRIB
                                  // + TRIC - 1, formed from the face flows)
inline Array<double, 2> TRIBETA;  // NLAY x NSEG: eliminated diagonal
inline Array<double, 2> TRIRHS;   // NLAY x NSEG: right-hand side of the sweep, then the change
inline Array<double, 1> TRIG;     // NLAY: eliminated right-hand side (the sweep keeps it in TRIRHS)

// Creates the work arrays (the pre-divided tables included) from NLAY, NSEG and NWBOD and zeroes the face fluxes (TRANSCELL
// included), the per-face weights and the implicit system; the coefficient tables are left
// for transport_interpolation_coefficients.
void allocate_transport_arrays();

}  // namespace veldra
