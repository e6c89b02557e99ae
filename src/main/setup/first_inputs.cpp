// The last work of the initial state: the start-of-step copies that a
// repeated step restores, the calendar date of the start day, the first
// reading of every time-varying input, and the first kinetic rates.
#include <algorithm>
#include <string>

#include "boundary/boundary_series.hpp"
#include "core/fatal.hpp"
#include "kinetics/kinetics.hpp"
#include "state/branch_loops.hpp"
#include "main/setup/initial_setup.hpp"
#include "output/calendar.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

template <class T, int R>
void copy_array(const Array<T, R>& to, const Array<T, R>& from, const char* name) {
  if (to.size() != from.size())
    fatal_input(std::string("Fatal error: the saved copy ") + name +
                " does not have the size of the array it copies");
  std::copy(from.begin(), from.end(), to.begin());
}

}  // namespace

void read_first_inputs_and_rates() {
  copy_array(ZSAVE, Z, "ZSAVE");
  copy_array(USAVE, U, "USAVE");
  copy_array(WVELSAVE, WVEL, "WVELSAVE");
  copy_array(EDDYVSAVE, EDDYVISC, "EDDYVSAVE");
  copy_array(KTSEGSAVE, KTSEG, "KTSEGSAVE");
  copy_array(BKTSAVE, BKTSEG, "BKTSAVE");
  copy_array(DZKTSAVE, DZKTSEG, "DZKTSAVE");
  copy_array(SEGSAVE9, HKTFACE, "SEGSAVE9");

  calendar_date();
  open_boundary_series();
  advance_boundary_series(NXTREAD);

  if (!WQON) return;
  // The rates of the whole branch, from its first segment (SEGUP = USEG in
  // place of the active CUS), with the waterbody's surface layer.
  for (int w = 1; w <= NWBOD; ++w) {
    for_each_branch_of(w, [] {
      SEGUP = USEG(LBR);
      ALTFAC = branch_altitude_factor();
      thermal_rate_factors();
      process_rates();
    });
  }
}

}  // namespace veldra
