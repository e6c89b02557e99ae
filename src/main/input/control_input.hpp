// Control input beside the control-file cards: the operations that the
// start-up stages of main/input/startup.hpp (geometry files, graph file,
// initial-condition switches) and later stages use.
//
//   sloped_elevation_walk()        layer elevations of a sloped waterbody
//   mark_sediment_profile_files()  profile-file marks of the sediment
//   withdrawal_group_stop(group)   a withdrawal group without a withdrawal
//   abnormal_termination_stop()    the console line of an abnormal end
//   insufficient_segments_stop()   a branch left with too few segments
//
// The three stops write their fixed texts and end the run through
// model_stop() (FatalError, exit status 2); they delete no file, so "vd.err"
// and "vd.wrn" stay with what was written to them.
#pragma once

#include <string_view>

namespace veldra {

// Elevations ELTOP of every layer interface at every segment of the current
// waterbody LWB (one whose branches are not all flat). The caller sets
// ELEVDONE to 0 for every branch once, before its loop over the waterbodies,
// and sets BRSIN, BRCOS, UPHEADANY and DNHEADANY first.
//
// The waterbody's bottom WBELBOT goes into the downstream boundary segment of
// its reference branch WBCARD6; each branch is then walked along its slope,
// and the next branch is found through the junction items BRCARD3/BRCARD4
// (four kinds of junction). Every walked branch ends with its boundary
// columns, also one walked both ways from an inner junction segment.
//
// A reference branch outside the waterbody, a branch whose segments leave
// the grid, or branches that no junction reaches are fatal input reports
// naming the waterbody (and the branches not reached).
void sloped_elevation_walk();

// Sets VPRFWB(LWB) when the sediment of LWB comes from the vertical-profile
// file (SEDVPRFWB) and LPRFWB(LWB) when it comes from the longitudinal one
// (SEDLPRFWB). Changes nothing else.
void mark_sediment_profile_files();

// Group `group` (from 1 to the largest WDGROUP) has no withdrawal: writes
// " ***** ERROR *****" and " ***** At least one withdrawal must be assigned
// to each withdrawal group. *****" to standard output, one line naming the
// group to standard error, and stops (status 2). The caller passes the
// first group found empty.
[[noreturn]] void withdrawal_group_stop(int group);

// Writes " Abnormal termination - see the file vd.err for more information"
// to standard output and stops (status 2). The caller has written its
// report to the error file first.
[[noreturn]] void abnormal_termination_stop();

// Branch LBR would keep fewer than two active segments: writes to the error
// file (unit 33) the branch, JDAY, KT, IZLOW(LWB) and KBOT(IZLOW(LWB)), then
// ends as abnormal_termination_stop().
[[noreturn]] void insufficient_segments_stop();

}  // namespace veldra
