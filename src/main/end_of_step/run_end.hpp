// The ends of a run reached from the time loop.
//
//   terminate_run()            the normal end, from the loop head once the
//                              end-of-run switch RUNFINISHED is set
//   report_unstable_surface()  the fatal end of the time-step limiter: a
//                              negative surface-layer thickness while DLT is
//                              already at its minimum DLTFLOOR
//
// The other model stops (a withdrawal group without a withdrawal, a branch
// left with too few segments) are in control_input.hpp.
#pragma once

namespace veldra {

// The normal end: appends the run statistics to every open snapshot listing,
// closes the per-waterbody output files and the time-series files that are
// open, writes the count of accepted steps at the minimum
// step whose stable step was smaller (NDLTMINACCEPT) to the warning file
// when there were any, closes the warning file (deleting it when nothing was
// warned), closes and deletes the error file, and writes "Normal termination"
// to the console.
void terminate_run();

// Writes the unstable-surface report to the error file "vd.err" for the
// branch LBR of waterbody LWB (as the limiter leaves them): the day, the
// iteration and one row per segment from the boundary segment CUS(LBR) - 1
// to DSEG(LBR) with the water-surface and bottom elevations; then the
// console line " Abnormal termination - see the file vd.err for more
// information" and the model stop (exit status 2). Files are kept.
[[noreturn]] void report_unstable_surface();

}  // namespace veldra
