// Organic matter (labile and refractory, dissolved and particulate), the CBOD
// groups, the algal groups and the zooplankton. The decay terms and the rates
// of the biota come from the shared process rates; these entries add the
// sources from algal, epiphyton and zooplankton losses and the settling of
// the particulate pools, and net each pool's rate.
#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "kinetics/settling.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

bool algae_computed(int j) { return constituent_computed(CIXALG1 + j - 1); }

}  // namespace

void labile_dom_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB;
  clear_branch_columns({&FLX47, &FLX48});
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      // What algae and epiphyton excrete and the share of their mortality
      // that does not become particulate.
      for (int j = 1; j <= NALG; ++j)
        if (algae_computed(j))
          FLX47(k, i) += ((1.0 - ALGPOMFR(j)) * AMORT(k, i, j) + AEXCR(k, i, j)) * CALG(k, i, j);
      for (int g = 1; g <= NEPIG; ++g)
        if (EPIONWB(w, g))
          FLX48(k, i) += ((1.0 - EPIPOMFR(g)) * EMORT(k, i, g) + EEXCR(k, i, g)) * EPICONC(k, i, g);
      SLDOM(k, i) = FLX47(k, i) + FLX48(k, i) - FLX44(k, i) - FLX45(k, i);
    }
  }
}

void refractory_dom_kinetics() {
  const SavedLoopIndices saved;
  for (int i = SEGUP; i <= SEGDN; ++i)
    for (int k = KT; k <= KBOT(i); ++k) SRDOM(k, i) = FLX45(k, i) - FLX46(k, i);
}

void labile_pom_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB;
  clear_branch_columns({&FLX52});
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      const double lpom = CLPOM(k, i);
      for (int j = 1; j <= NALG; ++j)
        if (algae_computed(j)) FLX52(k, i) += AMORT(k, i, j) * CALG(k, i, j) * ALGPOMFR(j);
      // Zooplankton: what they do not assimilate and their dead become
      // labile POM, less the labile POM they graze.
      const double food = ZOOFOOD(k, i);
      const double grazed_share = food > 0.0 ? ZOOPOMPREF * lpom / food : 0.0;
      FLX56(k, i) = ((1.0 - (grazed_share + ZOOASSIM)) * ZINGEST(k, i) + ZMORT(k, i)) * CZOO(k, i);
      FLX54(k, i) = sinking_term(k, i, POMSETV(w), k > KT ? CLPOM(k - 1, i) : 0.0, lpom);
      SLPOM(k, i) = FLX52(k, i) - FLX49(k, i) + FLX54(k, i) - FLX50(k, i) + FLX56(k, i);
    }
  }
}

void refractory_pom_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB;
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      FLX55(k, i) = sinking_term(k, i, POMSETV(w), k > KT ? CRPOM(k - 1, i) : 0.0, CRPOM(k, i));
      SRPOM(k, i) = FLX50(k, i) + FLX55(k, i) - FLX51(k, i);
    }
  }
}

void cbod_kinetics(int& g) {
  const SavedLoopIndices saved;
  for (int i = SEGUP; i <= SEGDN; ++i)
    for (int k = KT; k <= KBOT(i); ++k) SCBOD(k, i, g) = -CBODDECAY(k, i, g) * CCBOD(k, i, g);
}

void algae_kinetics(int& j) {
  const SavedLoopIndices saved;
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      const double net = AGROW(k, i, j) - AEXCR(k, i, j) - AMORT(k, i, j) - ARESP(k, i, j);
      SALG(k, i, j) = ASETTLE(k, i, j) - AGRAZE(k, i, j) + net * CALG(k, i, j);
    }
  }
}

void zooplankton_kinetics() {
  const SavedLoopIndices saved;
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      const double net = ZOOASSIM * ZINGEST(k, i) - ZMORT(k, i) - ZRESP(k, i);
      SZOO(k, i) = net * CZOO(k, i) + ZSETTLE(k, i);
    }
  }
}

}  // namespace veldra
