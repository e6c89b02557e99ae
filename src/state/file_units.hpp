// File units: the fixed units of the control, restart, warning and error files, the
// numbered units of the per-waterbody input and output files, and the next free unit.
#pragma once

#include <cstdint>

#include "core/array.hpp"

namespace veldra {

// Fixed units
inline constexpr int CONTROLUNIT = 10;  // control file "vd_con.npt"
inline constexpr int RSTINUNIT = 11;    // restart file read at start-up
inline constexpr int RSTOUTUNIT = 31;   // restart files written during the run
inline int WRNUNIT = 32;                // warning file "vd.wrn" (a variable: it is passed by reference)
inline constexpr int ERRUNIT = 33;      // error file "vd.err"
inline bool WARNED = false;             // a warning has been written to the warning file

// Input units of each waterbody, and the graph file
inline Array<int, 1> GEOUNIT;  // NWBOD: geometry file, 40 + 3(w - 1)
inline Array<int, 1> VPRUNIT;  // NWBOD: vertical-profile file, 41 + 3(w - 1)
inline Array<int, 1> LPRUNIT;  // NWBOD: longitudinal-profile file, 42 + 3(w - 1)
inline int GRAPHUNIT = 0;      // graph file, 40 + 3 NWBOD
inline int NEXTUNIT = 0;       // next free unit

// Output units of each waterbody, NWBOD x 7 (column 7 has no file)
inline Array<int, 2> OUTUNIT;   // NWBOD x 7
inline Array<int, 1> SNAPUNIT;  // view of OUTUNIT(..., 1): snapshot listing
inline Array<int, 1> PROFUNIT;  // view of OUTUNIT(..., 2): profile file
inline Array<int, 1> VECUNIT;   // view of OUTUNIT(..., 3): vector file
inline Array<int, 1> CONTUNIT;  // view of OUTUNIT(..., 4): contour file
inline Array<int, 1> SPRDUNIT;  // view of OUTUNIT(..., 5): spreadsheet file
inline Array<int, 1> FLUXUNIT;  // view of OUTUNIT(..., 6): kinetic-flux file

// Other output units
inline Array<int, 1> TSUNIT;      // NTSOUT: time-series station files
inline Array<int, 2> WDOSEGUNIT;  // NSEGOUT x 4: the four withdrawal-output files of each output segment
inline Array<int, 2> WDOUNIT;     // NWDRAW x 4: the four output files of each withdrawal
inline int BLENDUNIT = 0;         // "blend_ratios.opt"
inline int AVOIDUNIT = 0;         // "avoidance_log.opt"

// Restart: the byte length of every file that a restart cuts back, as the
// restart file gives it, in the order of restart_cut_lengths
// (main/outputs/output_files.hpp); set by set_restart_cut_lengths
inline Array<std::int64_t, 1> RSTCUTLEN;

}  // namespace veldra
