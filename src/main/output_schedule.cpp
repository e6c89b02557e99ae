#include "main/output_schedule.hpp"

#include <string>

#include "core/fatal.hpp"
#include "output/calendar.hpp"
#include "state/model_state.hpp"

namespace veldra {

bool output_due(bool on, double& next_day, int& pointer, const double* dates,
                const double* freqs, int entries, const char* kind) {
  if (!on) return false;
  if (pointer < 1 || pointer > entries)
    fatal_input(std::string("Fatal error: the ") + kind + " schedule points at date entry " +
                std::to_string(pointer) + ", outside its list of " + std::to_string(entries) +
                " entries");
  const bool reached_next = JDAY >= next_day;
  // The start date after the one in force; past the end of the list there is none.
  const bool new_entry = pointer < entries && JDAY >= dates[pointer];
  if (!reached_next && !new_entry) return false;
  if (new_entry) {
    ++pointer;
    next_day = dates[pointer - 1];
  }
  next_day += freqs[pointer - 1];
  return true;
}

bool output_due(bool on, double& next_day, int& pointer, const Array<double, 2>& dates,
                const Array<double, 2>& freqs, int w, const char* kind) {
  if (!on) return false;
  const int entries = static_cast<int>(dates.extent(1));
  if (entries == 0 || freqs.extent(1) < entries)
    return output_due(on, next_day, pointer, nullptr, nullptr, 0, kind);
  return output_due(on, next_day, pointer, &dates(1, w), &freqs(1, w), entries, kind);
}

bool output_due(bool on, double& next_day, int& pointer, const Array<double, 1>& dates,
                const Array<double, 1>& freqs, const char* kind) {
  if (!on) return false;
  int entries = static_cast<int>(dates.extent(1));
  if (freqs.extent(1) < entries) entries = 0;
  return output_due(on, next_day, pointer, dates.data(), freqs.data(), entries, kind);
}

void write_step_outputs() {
  for (LWB = 1; LWB <= NWBOD; ++LWB) {
    const int w = LWB;
    // Output segment lists and the snapshot listing, profile, spreadsheet,
    // vector, contour and kinetic-flux files: their writers come with the
    // output work and are called here, in this order, when due.
    output_due(SNAPON(w), SNAPNEXT(w), SNAPDP(w), SNAPDATE, SNAPFREQ, w, "snapshot");
    output_due(PROFON(w), PROFNEXT(w), PROFDP(w), PROFDATE, PROFFREQ, w, "profile");
    output_due(SPRDON(w), SPRDNEXT(w), SPRDDP(w), SPRDDATE, SPRDFREQ, w, "spreadsheet");
    output_due(VECON(w), VECNEXT(w), VECDP(w), VECDATE, VECFREQ, w, "vector");
    output_due(CONTON(w), CONTNEXT(w), CONTDP(w), CONTDATE, CONTFREQ, w, "contour");
    output_due(FLUXOUTON(w), FLUXNEXT(w), FLUXDP(w), FLUXDATE, FLUXFREQ, w, "kinetic-flux");
    if (output_due(SCRNON(w), SCRNNEXT(w), SCRNDP(w), SCRNDATE, SCRNFREQ, w, "console status")) {
      KT = KTSURF(w);
      screen_status();
    }
  }
  // Time-series files, withdrawal outputs and the restart file: their writers
  // come with the output work.
  output_due(TSOUTON, NXTTSDAY, DPTS, TSDATE, TSFREQ, "time-series");
  output_due(WDOUTON, NXTWDDAY, DPWD, WDODATE, WDOFREQ, "withdrawal-output");
  output_due(RSTWRITE, NXTRSDAY, DPRS, RSODATE, RSOFREQ, "restart");
}

}  // namespace veldra
