// The restart file: written by the output stage when the restart schedule
// is due, read back at the start-up of a run whose card 82 asks for it. The
// layout of its records is main/outputs/restart_records.hpp.
#pragma once

#include <string>

namespace veldra {

// The name of the restart file of day `jday`: "rso" + INT(jday) + ".opt",
// never cut ("rso123.opt" at day 123.75, "rso1234567.opt").
std::string restart_file_name(double jday);

// Writes every record of the restart file of the current day (unit 31,
// RSOFILE), after every other output of the step, and closes it. A second
// file of the same whole day in the run replaces the first, with a line in
// the warning file.
void write_restart_file();

// When RSTREAD: reads the restart file RSTFILE on unit 11 (right after the
// initial-condition switches, before the state zeroing): records 1 to 13 (the
// state, the clock and calendar) into the model state; every record is read
// again, the later ones checked, by restore_restart_continuation. A missing,
// empty or truncated file, a value that is not a number of its kind, a record
// that does not hold exactly the values this run's dimensions need, and
// anything after the last record end the run with a fatal report (status 1)
// naming unit 11, the file, the record and what was expected.
void read_restart_file();

// When RSTREAD, as the last stage of the start-up before the output files:
// every record read again and applied over what the start-up stages set on
// every run (zeroing, defaults, clock, culvert tables, grid, first inputs),
// so that the first step starts from the state the restart file was written
// at; the cut-back lengths passed to the output files.
void restore_restart_continuation();

}  // namespace veldra
