/*
 * Ends a run in one of two ways. The normal end writes the closing snapshot statistics, closes the
 * output units, keeps the warning file only if a warning was given and deletes the error file. The
 * unstable end lists surface and bottom elevations along the current branch in the error file,
 * then calls the abnormal stop.
 */
#include "main/end_of_step/run_end.hpp"

#include <algorithm>

#include "core/format.hpp"
#include "core/units.hpp"
#include "main/input/control_input.hpp"
#include "main/outputs/snapshot_listing.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

void close_if_open(int number) {
  if (number > 0 && unit_open(number)) close_unit(number);
}

// Elevation of the top of layer k at segment i, the layer held inside the grid.
double top_of_layer(int k, int i) {
  k = std::clamp(k, 1, static_cast<int>(ELTOP.extent(1)));
  return ELTOP(k, i);
}

}  // namespace

void terminate_run() {
  for (int w = 1; w <= NWBOD; ++w) {
    if (SNAPON(w) && unit_open(SNAPUNIT(w))) {
      // Must precede the close, since the statistics go to this unit.
      write_snapshot_run_statistics(w);
      close_unit(SNAPUNIT(w));
    }
    if (VECON(w)) close_if_open(VECUNIT(w));
    if (PROFON(w)) close_if_open(PROFUNIT(w));
    if (SPRDON(w)) close_if_open(SPRDUNIT(w));
    if (CONTON(w)) close_if_open(CONTUNIT(w));
  }
  if (TSOUTON)
    for (int j = 1; j <= std::min(NTSOUT, static_cast<int>(TSUNIT.extent(1))); ++j)
      close_if_open(TSUNIT(j));

  if (unit_open(WRNUNIT)) {
    if (NDLTMINACCEPT > 0) {
      unit(WRNUNIT).write(edit("(A,I0)", "Unstable time steps accepted at the minimum time step = ",
                               NDLTMINACCEPT));
      // Set before the test below, so a run whose only warning is this count keeps its file.
      WARNED = true;
    }
    if (WARNED)
      close_unit(WRNUNIT);
    else
      close_and_delete_unit(WRNUNIT);
  }
  if (unit_open(ERRUNIT)) close_and_delete_unit(ERRUNIT);

  Unit& out = console();
  out.write(edit("(/A)", "                           Normal termination"));
  out.flush();
}

void report_unstable_surface() {
  Unit& err = unit(ERRUNIT);
  err.write(edit("(A,F0.3/A,I0)", "Unstable water surface elevation on day ", JDAY,
                 ", negative surface layer thickness using minimum timestep at iteration ", NIT));
  err.write(edit("(A)",
                 "Segment, Water surface elevation, m  Bottom elevation, m  Elevation difference, m"));
  // Both indices must be valid for the lookups below; otherwise the report holds only its
  // headings.
  if (LWB >= 1 && LWB <= NWBOD && LBR >= 1 && LBR <= NBRAN) {
    const int kt = KTSURF(LWB);
    const int first = std::max(1, CUS(LBR) - 1);
    const int last = std::min(DSEG(LBR), NSEG);
    for (int i = first; i <= last; ++i) {
      // Z is measured downward from the layer top: top 100.0, Z 0.5 and BRCOS 1 give 99.5.
      const double surface = top_of_layer(kt, i) - Z(i) * BRCOS(LBR);
      const double bottom = top_of_layer(KBOT(i), i);
      err.write(edit("(T6,I3,T21,F8.3,T47,F8.3,T69,F8.3)", i, surface, bottom, surface - bottom));
    }
  }
  err.flush();
  abnormal_termination_stop();
}

}  // namespace veldra
