// Scheduled outputs: the due test and advance rule shared by every output
// kind, and the output stage that ends every accepted time step.
//
// A schedule is a list of start dates with one output frequency each, the
// entry in force (its pointer, from 1) and the next day at or after which the
// output falls due. An output is due at the first step that ends at or after
// its next day; the following one falls due one frequency after that
// scheduled day, so the outputs stay on the grid start + n x frequency
// however the time step varies. When the simulated day reaches the start date
// after the one in force, the schedule moves to that entry (one entry per
// step at most) and restarts from its date with its frequency. A frequency of
// 0 makes the kind due at every step while its entry is in force.
#pragma once

#include "core/array.hpp"

namespace veldra {

// The due test of one schedule at the current day JDAY. `on` is the kind's
// switch: a kind that is off is never due and its schedule never moves.
// When the output is due, `next_day` (and, at a new entry, `pointer`) have
// been advanced when this returns true. `dates` and `freqs` are the kind's
// lists (for the per-waterbody kinds the waterbody's column); the start date
// after the last entry of the lists counts as never reached. `kind` names the
// schedule in the report of a pointer outside its list (a fatal report).
bool output_due(bool on, double& next_day, int& pointer, const double* dates,
                const double* freqs, int entries, const char* kind);

// The same for a per-waterbody kind (lists MXDATES x NWBOD, column w).
bool output_due(bool on, double& next_day, int& pointer, const Array<double, 2>& dates,
                const Array<double, 2>& freqs, int w, const char* kind);

// The same for a whole-model kind (lists of MXDATES entries).
bool output_due(bool on, double& next_day, int& pointer, const Array<double, 1>& dates,
                const Array<double, 1>& freqs, const char* kind);

// The output stage of an accepted step, after the time advance: per
// waterbody the output segment lists, then the snapshot listing, profile,
// spreadsheet, vector, contour and kinetic-flux files and the console status
// line, each when due; then the time-series files, the withdrawal outputs
// and the restart file when due (main/outputs/output_loop.cpp). A schedule moves on
// to its next start date only among the dates the control file gave.
void write_step_outputs();

}  // namespace veldra
