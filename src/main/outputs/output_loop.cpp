// The output stage of an accepted step, after the time advance. Per
// waterbody, in this order and each when due: the snapshot listing, the
// profile, spreadsheet, vector, contour and kinetic-flux files and the
// console status line; then the time-series files, the withdrawal outputs
// and the restart file. A waterbody's records of a step are written before
// those of the next waterbody.
#include "main/outputs/output_loop.hpp"

#include <algorithm>

#include "state/branch_loops.hpp"
#include "main/outputs/output_files.hpp"
#include "main/outputs/output_schedule.hpp"
#include "main/outputs/restart_file.hpp"
#include "main/outputs/snapshot_listing.hpp"
#include "output/calendar.hpp"
#include "output/snapshot_tables.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Entries of a schedule's lists that the due test may move to: the dates the
// control file gave (at least the first entry, which a schedule without
// dates holds as a day the run never reaches), never past the storage.
int given_entries(int given, index_t stored) {
  return static_cast<int>(std::clamp<index_t>(given, 1, std::max<index_t>(stored, 1)));
}

bool due(bool on, double& next_day, int& pointer, const Array<double, 2>& dates,
         const Array<double, 2>& freqs, int given, int w, const char* kind) {
  if (!on) return false;
  if (dates.extent(1) == 0 || freqs.extent(1) < dates.extent(1) || w > dates.extent(2) ||
      w > freqs.extent(2))
    return output_due(on, next_day, pointer, nullptr, nullptr, 0, kind);
  return output_due(on, next_day, pointer, &dates(1, w), &freqs(1, w),
                    given_entries(given, dates.extent(1)), kind);
}

bool due(bool on, double& next_day, int& pointer, const Array<double, 1>& dates,
         const Array<double, 1>& freqs, int given, const char* kind) {
  if (!on) return false;
  if (dates.extent(1) == 0 || freqs.extent(1) < dates.extent(1))
    return output_due(on, next_day, pointer, nullptr, nullptr, 0, kind);
  return output_due(on, next_day, pointer, dates.data(), freqs.data(),
                    given_entries(given, dates.extent(1)), kind);
}

}  // namespace

void list_output_segments() {
  const int w = LWB;
  find_inactive_positions(w, SNAPFIRST(w), SNAPSKIP.slice(w), NSNAPSKIP(w));
  LSG = std::max(SNAPNSEG(w) - 1, 0);
  LBR = LSG >= 1 ? std::max(branch_holding_segment(w, SNAPSEG(LSG, w)), BRFIRST(w)) : BRFIRST(w);
}

void write_step_outputs() {
  for_each_waterbody([](int w) {
    list_output_segments();
    if (due(SNAPON(w), SNAPNEXT(w), SNAPDP(w), SNAPDATE, SNAPFREQ, SNAPNDATE(w), w, "snapshot")) {
      LWB = w;
      KT = KTSURF(w);
      write_snapshot_file();
    }
    if (due(PROFON(w), PROFNEXT(w), PROFDP(w), PROFDATE, PROFFREQ, PROFNDATE(w), w, "profile")) {
      LWB = w;
      write_profile_output();
    }
    if (due(SPRDON(w), SPRDNEXT(w), SPRDDP(w), SPRDDATE, SPRDFREQ, SPRDNDATE(w), w,
            "spreadsheet")) {
      LWB = w;
      write_spreadsheet_output();
    }
    if (due(VECON(w), VECNEXT(w), VECDP(w), VECDATE, VECFREQ, VECNDATE(w), w, "vector")) {
      LWB = w;
      write_vector_output();
    }
    if (due(CONTON(w), CONTNEXT(w), CONTDP(w), CONTDATE, CONTFREQ, CONTNDATE(w), w, "contour")) {
      LWB = w;
      write_contour_output();
    }
    if (due(FLUXOUTON(w), FLUXNEXT(w), FLUXDP(w), FLUXDATE, FLUXFREQ, FLUXNDATE(w), w,
            "kinetic-flux")) {
      LWB = w;
      write_kinetic_flux_output();
    }
    if (due(SCRNON(w), SCRNNEXT(w), SCRNDP(w), SCRNDATE, SCRNFREQ, SCRNNDATE(w), w,
            "console status")) {
      LWB = w;
      KT = KTSURF(w);
      screen_status();
    }
  });
  if (due(TSOUTON, NXTTSDAY, DPTS, TSDATE, TSFREQ, NTSDATE, "time-series")) write_time_series_output();
  if (due(WDOUTON, NXTWDDAY, DPWD, WDODATE, WDOFREQ, NWDODATE, "withdrawal-output"))
    write_withdrawal_files();
  if (due(RSTWRITE, NXTRSDAY, DPRS, RSODATE, RSOFREQ, NRSODATE, "restart")) write_restart_file();
}

}  // namespace veldra
