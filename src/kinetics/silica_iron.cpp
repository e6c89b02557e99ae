// Dissolved and particulate biogenic silica and iron. Silica cycles from the
// dissolved form through algal and epiphyton uptake into biomass, from dead
// algae into biogenic silica and back by its dissolution; it also travels
// sorbed on the settling inorganic solids. Particulate iron and biogenic
// silica settle only out of oxic water; iron and silica are released from
// the sediment oxygen demand where it is anoxic.
#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "kinetics/settling.hpp"
#include "state/model_state.hpp"

namespace veldra {

void dissolved_silica_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB;
  clear_branch_columns({&FLX33, &FLX34});
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      for (int j = 1; j <= NALG; ++j)
        if (constituent_computed(CIXALG1 + j - 1))
          FLX33(k, i) += AGROW(k, i, j) * CALG(k, i, j) * ALGSIFR(j);
      for (int g = 1; g <= NEPIG; ++g)
        if (EPIONWB(w, g)) FLX34(k, i) += EGROW(k, i, g) * EPICONC(k, i, g) * EPISIFR(g);
      FLX35(k, i) = PBSIDK(w) * CPBSI(k, i);
      FLX36(k, i) = FLX74(k, i) * OMSIFR(w);
      FLX37(k, i) = DSISODFR(w) * FLX78(k, i) * ANOXSW(k, i);
      // Sorbed in proportion to the solids, without saturation; nothing
      // arrives in the surface cell.
      const double in = k > KT ? FLX01(k, i) * CDSI(k - 1, i) : 0.0;
      FLX38(k, i) = (in - FLX02(k, i) * CDSI(k, i)) * DSIPART(w);
      SDSI(k, i) =
          FLX35(k, i) + FLX36(k, i) + FLX37(k, i) + FLX38(k, i) - FLX33(k, i) - FLX34(k, i);
    }
  }
}

void biogenic_silica_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB;
  clear_branch_columns({&FLX39});
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      for (int j = 1; j <= NALG; ++j)
        if (constituent_computed(CIXALG1 + j - 1))
          FLX39(k, i) += AMORT(k, i, j) * CALG(k, i, j) * ALGSIFR(j);
      FLX41(k, i) = PBSIDK(w) * CPBSI(k, i);
      FLX40(k, i) =
          sinking_term(k, i, PBSISETV(w), k > KT ? CPBSI(k - 1, i) * OXICSW(k - 1, i) : 0.0,
                       CPBSI(k, i) * OXICSW(k, i));
      SPBSI(k, i) = FLX39(k, i) - FLX41(k, i) + FLX40(k, i);
    }
  }
}

void iron_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB;
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      FLX42(k, i) = sinking_term(k, i, FESETV(w), k > KT ? CFE(k - 1, i) * OXICSW(k - 1, i) : 0.0,
                                 CFE(k, i) * OXICSW(k, i));
      FLX43(k, i) = FESODFR(w) * FLX78(k, i) * ANOXSW(k, i);
      SFE(k, i) = FLX43(k, i) + FLX42(k, i);
    }
  }
}

}  // namespace veldra
