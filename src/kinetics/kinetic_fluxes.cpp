// Time integration of the tracked kinetic fluxes: the mass each selected
// process moves in a cell over a step, accumulated until the kinetic-flux
// file writes and clears the sums.
#include "kinetics/kinetics.hpp"
#include "state/model_state.hpp"

namespace veldra {

void integrate_kinetic_fluxes() {
  const SavedLoopIndices saved;
  const int w = LWB, kt = KTSURF(w);
  const double dlt = DLT;
  for (int j = 1; j <= FLUXCNT(w); ++j) {
    const int f = FLUXSEL(j, w);
    // Each branch over its active segments only: the cells of segments that
    // have left the grid and of the boundary segments between branches keep
    // their sums.
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      for (LSG = CUS(b); LSG <= DSEG(b); ++LSG) {
        const int i = LSG;
        KINFLUXSUM(kt, i, f) += KINFLUX(kt, i, f) * VOLKTSEG(i) * dlt;
        for (int k = kt + 1; k <= KBOT(i); ++k)
          KINFLUXSUM(k, i, f) += KINFLUX(k, i, f) * VOLCELL(k, i) * dlt;
      }
    }
  }
}

}  // namespace veldra
