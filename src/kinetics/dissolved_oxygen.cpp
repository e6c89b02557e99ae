// Dissolved oxygen: produced by algal and epiphyton growth, used by their
// respiration, by zooplankton respiration, by the decay of organic matter,
// CBOD and the sediment, by nitrification and by the sediment oxygen demand;
// exchanged with the air through the water surface of each ice-free segment.
#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "kinetics/settling.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"

namespace veldra {

void dissolved_oxygen_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB, kt = KT;
  // The exchange slot is cleared over the whole column: a segment under ice
  // and a cell that was the surface cell before keep no stale exchange.
  clear_branch_columns({&FLX58, &FLX59, &FLX60, &FLX61, &FLX67, &FLX68});
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = kt; k <= KBOT(i); ++k) {
      for (int g = 1; g <= NCBODG; ++g)
        FLX67(k, i) += CBODRATIO(g) * CBODDECAY(k, i, g) * CCBOD(k, i, g);
      for (int j = 1; j <= NALG; ++j) {
        if (!constituent_computed(CIXALG1 + j - 1)) continue;
        FLX58(k, i) += AGROW(k, i, j) * CALG(k, i, j) * ALGO2G(j);
        FLX60(k, i) += ARESP(k, i, j) * CALG(k, i, j) * ALGO2R(j);
      }
      for (int g = 1; g <= NEPIG; ++g) {
        if (!EPIONWB(w, g)) continue;
        FLX59(k, i) += EGROW(k, i, g) * EPICONC(k, i, g) * EPIO2G(g);
        FLX61(k, i) += ERESP(k, i, g) * EPICONC(k, i, g) * EPIO2R(g);
      }
      FLX63(k, i) = (FLX49(k, i) + FLX51(k, i)) * O2OMR(w);
      FLX64(k, i) = (FLX44(k, i) + FLX46(k, i)) * O2OMR(w);
      FLX65(k, i) = FLX63(k, i) + FLX64(k, i) + FLX67(k, i);
      FLX66(k, i) = FLX16(k, i) * O2NH4R(w);
      FLX69(k, i) = FLX74(k, i) * O2OMR(w);
      FLX70(k, i) = FLX78(k, i) * DOPOSSW(k, i);
      FLX62(k, i) = ZRESP(k, i) * CZOO(k, i) * DOSINKCOEF;
      SDO(k, i) = FLX58(k, i) + FLX59(k, i) - FLX60(k, i) - FLX61(k, i) - FLX65(k, i) -
                  FLX66(k, i) - FLX70(k, i) - FLX69(k, i) - FLX62(k, i);
    }
    if (ICEON(i) || KBOT(i) < kt) continue;
    LSG = i;
    reaeration_coefficient();
    const double saturation = oxygen_saturation(T2(kt, i), CDSOL(kt, i), ALTFAC, SALTWB(w));
    FLX68(kt, i) = (saturation - CDO(kt, i)) * REAVEL(i) * surface_settling_factor(i);
    SDO(kt, i) += FLX68(kt, i);
  }
}

}  // namespace veldra
