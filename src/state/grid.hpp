// Grid geometry: layer thicknesses, cell widths, elevations, areas and volumes, segment
// lengths, surface and bottom layers, the water surface, and the grid statistics.
#pragma once

#include "core/array.hpp"

namespace veldra {

// Cells, layer by segment
inline Array<double, 2> BWIDTH;    // NLAY x NSEG: cell width, m (0 below the bottom or outside the channel)
inline Array<double, 2> ELTOP;     // NLAY x NSEG: elevation of the top of layer K at segment I, m
inline Array<double, 2> BFACEV;    // NLAY x NSEG: width at the bottom face of a cell, m
inline Array<double, 2> BWFACE;    // NLAY x NSEG: width at the right-hand face of a cell, m
inline Array<double, 2> BH;        // NLAY x NSEG: cross-sectional area of a cell, m^2
inline Array<double, 2> BHFACE;    // NLAY x NSEG: cross-sectional area at the right-hand face of a cell, m^2
inline Array<double, 2> VOLCELL;   // NLAY x NSEG: cell volume, m^3
inline Array<double, 2> DEPTHBOT;  // NLAY x NSEG: depth of the bottom of a layer below the water surface, m
inline Array<double, 2> DEPTHMID;  // NLAY x NSEG: depth of the centre of a layer below the water surface, m
inline Array<bool, 2> CELLBLOCK;   // NLAY x NSEG: the cell belongs to an internal barrier

// Layers of each waterbody
inline Array<double, 2> HLAY;     // NLAY x NWBOD: layer thickness, m
inline Array<double, 2> HLAYAVG;  // NLAY x NWBOD: distance between the centres of layers K and K+1, m

// Segments
inline Array<double, 1> SEGLEN;     // NSEG: segment length, m
inline Array<double, 1> SEGDIST;    // NSEG: distance between the centres of segments I and I+1, m
inline Array<double, 1> SEGORIENT;  // NSEG: orientation of the segment axis, rad
inline Array<double, 1> SEGFRIC;    // NSEG: bottom friction: Manning's n or a Chezy coefficient
inline Array<double, 1> Z;          // NSEG: depth of the water surface below the top of layer KT, along the slope, m
inline Array<double, 1> ZSAVE;      // NSEG: Z at the start of the step
inline Array<double, 1> ELWS;       // NSEG: water-surface elevation, m
inline Array<int, 1> KBOT;          // NSEG: bottom (deepest active) layer
inline Array<int, 1> KBOTORIG;      // NSEG: KBOT as first found by the grid set-up
inline Array<int, 1> KBFACE;        // NSEG: bottom layer of the face between segments I and I+1
inline Array<int, 1> KTSEG;         // NSEG: layer that holds the water surface
inline Array<int, 1> KTSEGSAVE;     // NSEG: KTSEG at the start of the step
inline Array<bool, 1> ONELAYER;     // NSEG: the bottom layer is the surface layer
inline Array<double, 1> HKTSEG2;    // NSEG: surface-cell thickness, current level, m
inline Array<double, 1> HKTSEG;     // NSEG: surface-cell thickness at the start of the step, m
inline Array<double, 1> HKTFACE;    // NSEG: surface-cell thickness at the face between I and I+1, m
inline Array<double, 1> SEGSAVE9;   // NSEG: HKTFACE at the start of the step
inline Array<double, 1> DZKTSEG;    // NSEG: distance between the centres of the surface cell and the cell below, m
inline Array<double, 1> DZKTSAVE;   // NSEG: DZKTSEG at the start of the step
inline Array<double, 1> BKTSEG;     // NSEG: mean width of the surface cell, m
inline Array<double, 1> BKTSAVE;    // NSEG: BKTSEG at the start of the step
inline Array<double, 1> BHKT1;      // NSEG: surface-cell area, current level, m^2
inline Array<double, 1> BHKT1OLD;   // NSEG: surface-cell area at the previous level, m^2
inline Array<double, 1> BHRKT1;     // NSEG: surface-cell area at the right-hand face, current level, m^2
inline Array<double, 1> BHRKT1OLD;  // NSEG: surface-cell area at the right-hand face, previous level, m^2
inline Array<double, 1> VOLKTSEG;   // NSEG: surface-cell volume, m^3

// Surface layers and levels of each waterbody
inline Array<int, 1> KTSURF;             // NWBOD: surface layer of the waterbody
inline Array<int, 1> KBMAX;              // NWBOD: deepest KBOT of the waterbody's segments
inline Array<double, 1> ELKT;            // NWBOD: water-surface elevation at the last segment of the last branch, m
inline Array<double, 1> ZLOW;            // NWBOD: lowest water surface (largest Z) among the active segments
inline Array<int, 1> IZLOW;              // NWBOD: segment of ZLOW
inline Array<bool, 1> FLATWB;            // NWBOD: every branch of the waterbody has a slope of exactly 0
inline Array<bool, 1>& WBFLAT = FLATWB;  // the same array as FLATWB

// Elevation walk of sloped waterbodies
inline Array<int, 1> ELEVDONE;  // NBRAN: 1 once the branch's elevations are set
inline int NBRELEV = 0;         // branches of the waterbody marked done so far
inline int ELEVFROMUP = 0;      // 1 when the next walk starts upstream and runs downstream
inline int ELEVFROMIN = 0;      // 1 when the next walk starts at an inner junction segment

// Grid statistics
inline double LAYHMIN = 0.0;    // smallest layer thickness of the grid, m
inline double LAYHMAX = 0.0;    // largest layer thickness of the grid, m
inline double LAYHMAXSQ = 0.0;  // LAYHMAX squared
inline double SEGLENMIN = 0.0;  // smallest segment length, m
inline double SEGLENMAX = 0.0;  // largest segment length, m
inline int NCELLMAX = 0;        // largest number of active cells of the run
inline int NCELLMIN = 0;        // smallest number of active cells of the run
inline int NCELLACT = 0;        // active-cell count: set by the grid set-up, moved by the layer adjustment

// Layer and segment adjustment
inline bool LAYADDPEND = false;  // the add test holds for the current waterbody
inline bool LAYSUBPEND = false;  // the subtract test holds for the current waterbody
inline int KBLOW = 0;            // deepest KBOT over the active segments of the current waterbody
inline int IZLOWBR = 0;          // branch of the segment IZLOW
inline bool LAY2WARNED = false;  // the water-surface-above-layer-2 warning has been written

}  // namespace veldra
