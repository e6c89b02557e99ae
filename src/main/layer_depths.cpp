// Depths of the layers below the water surface, after an accepted step.
#include "main/time_step.hpp"
#include "state/model_state.hpp"

namespace veldra {

// For every waterbody and branch, every segment from the active upstream
// segment (its boundary segment too when the upstream level is imposed) to the
// last one: the depth of the bottom and of the centre of each layer from the
// surface layer KT down, measured from the water surface with the current
// surface-cell thickness HKTSEG2.
void layer_depths() {
  const int nlay = NLAY;
  for (int w = 1; w <= NWBOD; ++w) {
    LWB = w;
    const int kt = KTSURF(w);
    KT = kt;
    if (kt < 1 || kt > nlay) continue;
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      LBR = b;
      const int first = UPHEADANY(b) ? CUS(b) - 1 : CUS(b);
      for (int i = first; i <= DSEG(b); ++i) {
        const double h = HKTSEG2(i);
        DEPTHBOT(kt, i) = h;
        DEPTHMID(kt, i) = 0.5 * h;
        if (kt + 1 > nlay) continue;
        DEPTHBOT(kt + 1, i) = h + HLAY(kt + 1, w);
        DEPTHMID(kt + 1, i) = 0.5 * DEPTHBOT(kt + 1, i) + 0.5 * h;
        for (int k = kt + 2; k <= nlay; ++k) {
          DEPTHBOT(k, i) = DEPTHBOT(k - 1, i) + HLAY(k, w);
          DEPTHMID(k, i) = DEPTHMID(k - 1, i) + 0.5 * (HLAY(k - 1, w) + HLAY(k, w));
        }
      }
    }
  }
}

}  // namespace veldra
