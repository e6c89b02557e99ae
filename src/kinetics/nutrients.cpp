// Phosphate, ammonium and nitrate: uptake by algal and epiphyton growth,
// release by their respiration, by zooplankton respiration, by the decay of
// organic matter, CBOD and the sediment, release from the sediment oxygen
// demand where the water is anoxic, nitrification and denitrification, the
// settling of sorbed phosphate and the uptake of nitrate by the bed. Each
// term goes to its kinetic flux slot.
#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "kinetics/nutrient_limits.hpp"
#include "kinetics/settling.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

bool algae_computed(int j) { return constituent_computed(CIXALG1 + j - 1); }

// Sorbed phosphate per unit sorbing particle in cell (k, i), PO4PART times
// the dissolved phosphate.
double sorbed_per_particle(int k, int i) { return PO4PART(LWB) * dissolved_phosphate(k, i); }

}  // namespace

void phosphate_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB;
  clear_branch_columns({&FLX03, &FLX04, &FLX06, &FLX07, &PO4WORK});
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      double cbod = 0.0;
      for (int g = 1; g <= NCBODG; ++g) cbod += CBODDECAY(k, i, g) * CCBOD(k, i, g) * CBODPFR(g);
      PO4WORK(k, i) = cbod;
      for (int j = 1; j <= NALG; ++j) {
        if (!algae_computed(j)) continue;
        FLX04(k, i) += AGROW(k, i, j) * CALG(k, i, j) * ALGPFR(j);
        FLX03(k, i) += ARESP(k, i, j) * CALG(k, i, j) * ALGPFR(j);
      }
      for (int g = 1; g <= NEPIG; ++g) {
        if (!EPIONWB(w, g)) continue;
        FLX07(k, i) += EGROW(k, i, g) * EPICONC(k, i, g) * EPIPFR(g);
        FLX06(k, i) += ERESP(k, i, g) * EPICONC(k, i, g) * EPIPFR(g);
      }
      FLX08(k, i) = FLX06(k, i) - FLX07(k, i);
      FLX05(k, i) = FLX03(k, i) - FLX04(k, i);
      FLX15(k, i) = STOICHP * ZRESP(k, i) * CZOO(k, i);
      FLX09(k, i) = (FLX49(k, i) + FLX51(k, i)) * OMPFR(w);
      FLX10(k, i) = (FLX44(k, i) + FLX46(k, i)) * OMPFR(w);
      FLX11(k, i) = FLX09(k, i) + FLX10(k, i);
      FLX12(k, i) = FLX74(k, i) * OMPFR(w);
      FLX13(k, i) = PO4SODFR(w) * FLX78(k, i) * ANOXSW(k, i);
      // The sorbed phosphate travels with the settling particles.
      const double in = k > KT ? PARTSETIN(k, i) * sorbed_per_particle(k - 1, i) : 0.0;
      FLX14(k, i) = in - PARTSETOUT(k, i) * sorbed_per_particle(k, i);
      SPO4(k, i) = FLX05(k, i) + FLX08(k, i) + FLX15(k, i) + FLX11(k, i) + FLX12(k, i) +
                   FLX13(k, i) + FLX14(k, i) + PO4WORK(k, i);
    }
  }
}

void ammonium_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB;
  clear_branch_columns({&FLX17, &FLX18, &FLX20, &FLX21, &NH4WORK});
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      const double nh4 = CNH4(k, i), no3 = CNO3(k, i);
      double cbod = 0.0;
      for (int g = 1; g <= NCBODG; ++g) cbod += CBODDECAY(k, i, g) * CCBOD(k, i, g) * CBODNFR(g);
      NH4WORK(k, i) = cbod;
      for (int j = 1; j <= NALG; ++j) {
        if (!algae_computed(j)) continue;
        const double alg = CALG(k, i, j);
        // A group that fixes nitrogen (no nitrogen half-saturation) takes up
        // no dissolved nitrogen.
        if (ALGKSN(j) > 0.0)
          FLX18(k, i) += AGROW(k, i, j) * alg * ALGNFR(j) *
                         ammonium_share(ALGNH4OPT(j), ALGNH4KS(j), nh4, no3);
        FLX17(k, i) += ARESP(k, i, j) * alg * ALGNFR(j);
      }
      for (int g = 1; g <= NEPIG; ++g) {
        if (!EPIONWB(w, g)) continue;
        const double e = EPICONC(k, i, g);
        FLX21(k, i) +=
            EGROW(k, i, g) * e * EPINFR(g) * ammonium_share(EPINH4OPT(g), EPINH4KS(g), nh4, no3);
        FLX20(k, i) += ERESP(k, i, g) * e * EPINFR(g);
      }
      FLX22(k, i) = FLX20(k, i) - FLX21(k, i);
      FLX19(k, i) = FLX17(k, i) - FLX18(k, i);
      FLX28(k, i) = STOICHN * ZRESP(k, i) * CZOO(k, i);
      FLX24(k, i) = (FLX44(k, i) + FLX46(k, i)) * OMNFR(w);
      FLX23(k, i) = (FLX49(k, i) + FLX51(k, i)) * OMNFR(w);
      FLX25(k, i) = FLX24(k, i) + FLX23(k, i);
      FLX26(k, i) = FLX74(k, i) * OMNFR(w);
      FLX27(k, i) = NH4SODFR(w) * FLX78(k, i) * ANOXSW(k, i);
      SNH4(k, i) = FLX19(k, i) + FLX22(k, i) + FLX28(k, i) + FLX25(k, i) + FLX26(k, i) +
                   FLX27(k, i) + NH4WORK(k, i) - FLX16(k, i);
    }
  }
}

void nitrate_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB;
  clear_branch_columns({&FLX30, &FLX31});
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      const double nh4 = CNH4(k, i), no3 = CNO3(k, i);
      // Uptake by the bed the cell touches.
      FLX32(k, i) = NO3SEDK(w) * DNTTMULT(k, i) * no3 * bed_per_volume(k, i);
      for (int j = 1; j <= NALG; ++j) {
        if (!algae_computed(j) || !(ALGKSN(j) > 0.0)) continue;
        const double share = 1.0 - ammonium_share(ALGNH4OPT(j), ALGNH4KS(j), nh4, no3);
        FLX30(k, i) += AGROW(k, i, j) * CALG(k, i, j) * share * ALGNFR(j);
      }
      for (int g = 1; g <= NEPIG; ++g) {
        if (!EPIONWB(w, g)) continue;
        const double share = 1.0 - ammonium_share(EPINH4OPT(g), EPINH4KS(g), nh4, no3);
        FLX31(k, i) += EGROW(k, i, g) * EPICONC(k, i, g) * share * EPINFR(g);
      }
      SNO3(k, i) = FLX16(k, i) - FLX29(k, i) - FLX30(k, i) - FLX31(k, i) - FLX32(k, i);
    }
  }
}

}  // namespace veldra
