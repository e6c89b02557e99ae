// The model's own fatal stops. Each writes its fixed texts and ends the run
// through model_stop() (exit status 2). No file is deleted: the entry point
// closes every unit, so "vd.err" and "vd.wrn" keep what was written to them.
#include <cstdio>
#include <string>

#include "core/fatal.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "main/input/control_input.hpp"
#include "state/model_state.hpp"

namespace veldra {

void withdrawal_group_stop(int group) {
  Unit& out = console();
  out.write(edit("(A)", " ***** ERROR *****"));
  out.write(edit("(A)",
                 " ***** At least one withdrawal must be assigned to each withdrawal group. *****"));
  out.flush();
  const std::string line = "Fatal error: card 46: withdrawal group " + std::to_string(group) +
                           " has no withdrawal (WDGROUP)\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  model_stop();
}

void abnormal_termination_stop() {
  Unit& out = console();
  out.write(edit("(A)", " Abnormal termination - see the file vd.err for more information"));
  out.flush();
  model_stop();
}

void insufficient_segments_stop() {
  Unit& err = unit(ERRUNIT);
  err.write(edit("(A,I0/A,F0.2,A,I0)", "Fatal error - insufficient segments in branch ", LBR,
                 "Julian day = ", JDAY, " water surface layer = ", KT));
  // IZLOW always names a segment of the waterbody when this stop is reached;
  // a value outside the grid is written with bottom layer 0 rather than read
  // out of bounds.
  const int low = LWB >= 1 && LWB <= IZLOW.size() ? IZLOW(LWB) : 0;
  const int bottom = low >= 1 && low <= KBOT.size() ? KBOT(low) : 0;
  err.write(edit("(2(A,I0))", "Minimum water surface located at segment ", low,
                 " with a bottom layer at ", bottom));
  err.flush();
  abnormal_termination_stop();
}

}  // namespace veldra
