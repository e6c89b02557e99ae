// The ends of a run reached from the time loop.
#pragma once

namespace veldra {

// A surface cell of branch LBR (waterbody LWB) has no thickness left although
// the time step is already at its minimum: writes the unstable-surface report
// to the error file "vd.err" (day, iteration and the level table of the
// branch from CUS(LBR)-1 to DSEG(LBR)), then ends as
// abnormal_termination_stop() (exit status 2). Called by the time-step limiter.
[[noreturn]] void report_unstable_surface();

}  // namespace veldra
