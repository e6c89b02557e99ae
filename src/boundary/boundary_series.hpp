// Time-varying boundary input: the 26 kinds of input file that give the
// weather, inflows and their temperatures and concentrations, outflows,
// precipitation, external water levels with their profiles, gate settings,
// wind sheltering and shade.
//
// Every file has three header lines and then records, each beginning with
// its day (on the scale of JDAY) in columns 1-8, values in 8-column fields:
//   single line: day and values in columns 9, 17, ... of one line;
//   wrapped:     day and up to 9 values on the first line, then lines of an
//                ignored 8-column label and up to 9 further values;
//   blocks:      one wrapped record per constituent (head concentrations);
//   shade table: one line per segment, no days, read once.
//
// A file holds two records at a time: the one in force (LAST) and the next
// one (NEXT). A record comes due when JDAY reaches its day; the values of the
// record in force are the current values (a step function) unless the
// input's interpolation switch is set, in which case the current value is
// interpolated linearly between the two records. Before a file's first
// record the first record's values hold. A file whose records carry no
// values in this run (a head concentration file when no active constituent
// has a block) is opened and its header skipped, and no record of it ever
// falls due.
//
// Read failures (missing file, bad number, end of file where a record is
// expected, a record whose day lies before the day of the file's record
// before it) are fatal reports naming the unit, the file and the line; a
// file that cannot be opened is also reported with the card and line of the
// control file that name it.
// Saved state: boundary_state.hpp.
#pragma once

namespace veldra {

// Opens every time-varying input file that the run uses (status old, units
// numbered from NEXTUNIT in a fixed order; NEXTUNIT is left after them),
// skips the header lines, reads the first two records of each file and makes
// the first record's values current; reads the shade table. Computes WIND2M.
// Called once per run, before the first advance_boundary_series.
void open_boundary_series();

// Reads on in every open file while its next record's day is at or before
// JDAY (each due record's values become the current and LAST values), then
// computes WIND2M, applies the input-off switches of the waterbodies and sets
// NXTREAD to the earliest next-record day of all open files (> JDAY; 1.0E10
// when none). No allocation; the shared loop indices are left as they are.
void advance_boundary_series(double& NXTREAD);

// Sets every input whose interpolation switch is on to the linear
// interpolation at JDAY between its last and next records (the wind
// direction along the shorter arc; held at the first record before it, a
// step at records of equal days). No allocation, no failure; the shared loop
// indices are left as they are.
void interpolate_boundary_series();

}  // namespace veldra
