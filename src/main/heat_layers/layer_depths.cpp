// Depths of the layers below the water surface, after an accepted step.
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"

namespace veldra {

void column_layer_depths(int i, int w, int kt) {
  const int nlay = NLAY;
  const double h = HKTSEG2(i);
  DEPTHBOT(kt, i) = h;
  DEPTHMID(kt, i) = 0.5 * h;
  if (kt + 1 > nlay) return;
  DEPTHBOT(kt + 1, i) = h + HLAY(kt + 1, w);
  DEPTHMID(kt + 1, i) = 0.5 * DEPTHBOT(kt + 1, i) + 0.5 * h;
  for (int k = kt + 2; k <= nlay; ++k) {
    DEPTHBOT(k, i) = DEPTHBOT(k - 1, i) + HLAY(k, w);
    DEPTHMID(k, i) = DEPTHMID(k - 1, i) + 0.5 * (HLAY(k - 1, w) + HLAY(k, w));
  }
}

// For every waterbody and branch, every segment from the active upstream
// segment (its boundary segment too when the upstream level is imposed) to the
// last one: the depths of its layers (column_layer_depths).
void layer_depths() {
  for (int w = 1; w <= NWBOD; ++w) {
    LWB = w;
    const int kt = KTSURF(w);
    KT = kt;
    if (kt < 1 || kt > NLAY) continue;
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      LBR = b;
      const int first = UPHEADANY(b) ? CUS(b) - 1 : CUS(b);
      for (int i = first; i <= DSEG(b); ++i) column_layer_depths(i, w, kt);
    }
  }
}

}  // namespace veldra
