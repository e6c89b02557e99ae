// Units of the output files whose counts come from the output cards: the
// per-waterbody output files, the time-series stations and the
// withdrawal-output segments, numbered consecutively from NEXTUNIT.
#include <string>

#include "core/fatal.hpp"
#include "core/units.hpp"
#include "main/input/startup.hpp"
#include "state/model_state.hpp"

namespace veldra {

void number_output_units() {
  const int nts = NTSOUT > 0 ? NTSOUT : 0;
  const int nseg = NSEGOUT > 0 ? NSEGOUT : 0;
  // Every number must stay a valid unit; check before counting up.
  const long long last = static_cast<long long>(NEXTUNIT) - 1 + 7LL * NWBOD + nts + 4LL * nseg;
  if (last > kMaxUnitNumber)
    fatal_input("Fatal error: the output files need unit numbers up to " + std::to_string(last) +
                ", beyond the largest unit " + std::to_string(kMaxUnitNumber));
  TSUNIT.allocate(nts);
  WDOSEGUNIT.allocate(nseg, 4);
  // Column by column: the snapshot files of every waterbody, then the profile
  // files, and so on; column 7 is numbered but has no file.
  for (int col = 1; col <= 7; ++col)
    for (int w = 1; w <= NWBOD; ++w) OUTUNIT(w, col) = NEXTUNIT++;
  for (int j = 1; j <= nts; ++j) TSUNIT(j) = NEXTUNIT++;
  // The flow, temperature, concentration and derived files of each segment.
  for (int k = 1; k <= nseg; ++k)
    for (int m = 1; m <= 4; ++m) WDOSEGUNIT(k, m) = NEXTUNIT++;
}

}  // namespace veldra
