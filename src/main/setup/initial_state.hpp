// Start-up stages of the initial state, after the control input and before
// the structure set-up, in the order run_startup() calls them:
//
//   open_error_and_warning_files()  "vd.err" (unit 33), "vd.wrn" (WRNUNIT)
//   zero_state_arrays()             working arrays every run; the restart
//                                   state on a fresh run only
//   set_default_values()            start values, right-adjusted names
//   decode_option_switches()        option words to switches, branch
//                                   boundary switches
//   check_kinetic_coefficients()    curves and settling velocities (WQON)
//   set_flux_names()                names of the 79 kinetic flux slots
//   convert_rate_units()            per day to per second (only when WQON)
//   initialise_run_clock()          clock, first step, schedules
//
// and, after the structure and withdrawal-group stages:
//
//   build_constituent_and_output_lists()  CNLIST, inflow columns, DRVSEL,
//                                         FLUXSEL (only when WQON)
//   set_listing_control_texts()           CELSIUSTXT, PRTESCAPE
//   stamp_run_title()                     HEADLN(11)
//
// Every switch that these stages set lives in the state header of its group
// (waterbodies, branches, structures, schedules, outputs, constituents,
// kinetics_state, heat, grid). None of them is in the restart file: a
// restart derives them again from its own control file.
//
// Option words are compared as all 8 characters, blanks and case included
// ("      ON" is matched only by six blanks and two capitals). A word that
// matches no keyword leaves its switch false, except the direction words of
// pipes, spillways, gates and pumps: every word but "    DOWN" sets the
// switch.
#pragma once

#include <string_view>

#include "core/text.hpp"
// branch_holding_segment and waterbody_holding_branch, used with these stages.
#include "state/branch_loops.hpp"

namespace veldra {

// Opens the error file "vd.err" on unit 33, then the warning file "vd.wrn"
// on unit WRNUNIT, both for writing and cut to empty when they exist, so a
// run never leaves the lines of an earlier run in them. A failed open is the
// fatal open report naming the unit and the file.
void open_error_and_warning_files();

// A warning of the start-up: one line in the warning file (when it is open)
// and on the console; sets WARNED.
void write_startup_warning(std::string_view text);

// Warns (write_startup_warning) of every option word of the control file
// that is probably a typing error: a switch word that is neither "      ON",
// "     OFF" nor blank, and a word that matches none of its card's keywords
// but differs from one only in letter case or justification or in one
// character. Nothing else changes: the word keeps its meaning.
void warn_of_unmatched_option_words();

// Zeroes the working arrays, counters and accumulators filled again by every
// run (KLOC = ILOC = 1), then, unless RSTREAD is set, the state that a
// restart file supplies (temperatures, concentrations, velocities, balances,
// head-boundary fluxes, surface, kinetic compartments; KLIM = ILIM = 1).
void zero_state_arrays();

// Start values of every run: ICEFREE 1, LAYHMIN and SEGLENMIN 1.0e10, ZLOW
// -1000, the cell texts, HEADLN(11) blank; CONSTNAME, DERIVNAME and AVVAR
// right-adjusted in their 8 characters.
void set_default_values();

// The whole option decoding of the start-up:
//  - the wind-measurement heights are checked (fatal input report);
//  - with WQON false no algal, epiphyton, suspended-solids or CBOD group
//    is counted (NALG, NEPIG, NSSG, NCBODG = 0);
//  - start-up flags and every switch array filled only in part are cleared;
//    ANYBARR, ANYGATE, ANYPIPE, ANYPUMP, ANYSPILL, ANYTRIB, ANYWDRAW from
//    the counts;
//  - waterbody, branch and item switches from their words, the ice season,
//    ANYICE, the extinction switch, the internal-barrier cells, LEAPFLAG;
//  - constituent, kinetics and output switches;
//  - last, the branch boundary switches (derive_branch_switches).
void decode_option_switches();

// The constituent, kinetics and output switches of every run; the flux
// switches, SSACTIVE, the print switches, RATEUPD and ALGPRINT only when WQON
// is set. Part of decode_option_switches.
void decode_constituent_switches();

// The branch boundary switches from the junction items BRCARD3 and BRCARD4:
// QINON, UPFLOWJOIN, UPINTERNAL, UPINTFLAG2, UPHEADANY, UHEAD, UHEADEXT,
// STRON, DNHEADANY, DHEAD, DHEADEXT, STRTOBR, DNJOINSEG per branch and
// HEADEXTWB, FLATWB per waterbody. A BRCARD3 of minus the last segment of a
// branch (that branch's outlet outflow feeds this branch) is made positive.
// A junction item that is not 0, -1 or a segment of some branch (or, for
// BRCARD3, minus the last segment of a branch) is a fatal input report
// naming card 12 and the branch. Part of decode_option_switches.
void derive_branch_switches();

// Only when WQON is set, for the processes and groups that run: a
// temperature curve (cards 92, 99, 103, 107, 112, 114, 123) with a fraction
// outside (0, 1), two equal fractions or two equal temperatures, a negative
// settling velocity of a computed generic constituent (card 89) or
// suspended-solids group (card 90), and a negative temperature coefficient of
// a computed generic constituent, are fatal input reports naming the card,
// the item and the value. Values as read (before convert_rate_units).
void check_kinetic_coefficients();

// Fills FLUXNAME(1 .. NFLUXK) with the names of the kinetic flux slots.
void set_flux_names();

// Only when WQON is set: multiplies every kinetic rate and velocity read per
// day by 1/86400, and SODSEG of every waterbody's segments (boundary
// segments included) by SEDK122E of the waterbody and 1/86400.
void convert_rate_units();

// Branch angles (every run); on a fresh run JDAY, the day counters, ELTSEC,
// FLUXELTSEC, the step counters, the first time step and every schedule
// pointer and next day (start dates before the start day raised to it);
// on every run the unused tails of the
// date lists (DAYEND + 1), NXTREAD, NEXTIDAY, NXTCTRL and DLTNEXT.
void initialise_run_clock();

// Only when WQON is set: the active constituents CNLIST/NACTIVE, the
// concentration-file columns of every branch inflow, distributed tributary,
// precipitation and tributary (CINSW/CINNCON, CDTSW/CDTNCON, CPRSW/PRCNCON,
// CTRSW/CTRNCON), and per waterbody the selected derived quantities
// DRVSEL/NDRVSEL and kinetic fluxes FLUXSEL/FLUXCNT. Each list is rebuilt
// from empty, so a second call gives the same lists.
void build_constituent_and_output_lists();

// CELSIUSTXT (the degree sign of code page 437, byte 248, and "C") and
// PRTESCAPE (the escape character) of the snapshot listing.
void set_listing_control_texts();

// RUNDATE and RUNHMS from the local clock, and HEADLN(11): "Model run at
// hh:mm:ss on mm/dd/yy", or on a restart "Model restarted at hh:mm:ss on
// mm/dd/yy", padded with blanks.
void stamp_run_title();

// RUNDATE (CCYYMMDD) and RUNHMS (hhmmss.sss) from the local clock.
void stamp_run_clock();

// "hh:mm:ss on mm/dd/yy" of RUNHMS and RUNDATE.
Text<20> run_clock_text();

}  // namespace veldra
