// The process rates that several constituents share: the oxygen switches,
// sediment decay and demand, nitrification, denitrification, organic-matter
// and CBOD decay, the settling of inorganic particles, and (biota_rates.cpp)
// the zooplankton and algal rates. A process whose
// multiplier is not computed (it does not run, see NITRIFRUN ...) keeps its
// fluxes as they are, zero from the start.
#include <algorithm>
#include <cmath>

#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "kinetics/settling.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// 0.5 + 0.5 sign(x), sign(0) = +1.
inline double on_off(double x) { return x >= 0.0 ? 1.0 : 0.0; }

// Stage 1: switches, decay, nitrification and denitrification of each cell.
void cell_rates(int w) {
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      const double o2 = CDO(k, i);
      OXICSW(k, i) = on_off(o2 - DOANOX);
      ANOXSW(k, i) = on_off(DOANOX - o2);
      DOPOSSW(k, i) = on_off(o2 - 1e-10);
      const double present = DOPOSSW(k, i);
      if (SEDDECAYRUN) FLX74(k, i) = SEDTMULT(k, i) * SEDDK(w) * SEDMASS(k, i) * present;
      if (NITRIFRUN) FLX16(k, i) = NITTMULT(k, i) * NH4NITK(w) * CNH4(k, i) * OXICSW(k, i);
      if (DENITRUN) FLX29(k, i) = DNTTMULT(k, i) * DENITK(w) * CNO3(k, i) * ANOXSW(k, i);
      if (OMDECAYRUN) {
        const double m = OMTMULT(k, i) * present;
        FLX44(k, i) = m * LDOMDK(w) * CLDOM(k, i);
        FLX46(k, i) = m * RDOMDK(w) * CRDOM(k, i);
        FLX49(k, i) = m * LPOMDK(w) * CLPOM(k, i);
        FLX51(k, i) = m * RPOMDK(w) * CRPOM(k, i);
        FLX45(k, i) = m * LRDOMK(w) * CLDOM(k, i);
        FLX50(k, i) = m * LRPOMK(w) * CLPOM(k, i);
      }
      double cbod = 0.0;
      for (int g = 1; g <= NCBODG; ++g) {
        if (!constituent_computed(CIXCBOD1 + g - 1)) continue;
        const double r = std::pow(CBODTHETA(g), T2(k, i) - 20.0) * CBODK(g) * present;
        CBODDECAY(k, i, g) = r;
        cbod += r * CCBOD(k, i, g);
      }
      FLX57(k, i) = cbod;
    }
  }
}

// Stage 2: the sediment oxygen demand of the bed each cell touches, per cell
// volume.
void sediment_demand() {
  for (int i = SEGUP; i <= SEGDN; ++i) {
    const double s = SODSEG(i);
    for (int k = KT; k <= KBOT(i); ++k) FLX78(k, i) = s * SEDTMULT(k, i) * bed_per_volume(k, i);
  }
}

// Stages 3 and 4: inorganic particles settle out of every cell (iron only
// where the water is oxic); a cell receives what leaves the cell above,
// through the width they share.
void particle_settling(int w) {
  clear_branch_columns({&FLX01, &FLX02, &DQTISS, &PARTSETIN, &PARTSETOUT});
  for (int i = SEGUP; i <= SEGDN; ++i) {
    const int kt = KT, kb = KBOT(i);
    if (kb < kt) continue;  // no cell
    // Per unit area first.
    for (int k = kt; k <= kb; ++k) {
      if (k > kt) {
        FLX01(k, i) = FLX02(k - 1, i);
        PARTSETIN(k, i) = PARTSETOUT(k - 1, i);
      }
      double out = 0.0, solids = 0.0;
      for (int s = 1; s <= NSSG; ++s) {
        solids += CSS(k, i, s);
        out += SSSETV(s) * CSS(k, i, s);
      }
      DQTISS(k, i) = solids;
      FLX02(k, i) = out;
      PARTSETOUT(k, i) = FESETV(w) * CFE(k, i) * OXICSW(k, i) + out;
    }
    // Per cell volume.
    const double top = surface_settling_factor(i);
    FLX02(kt, i) *= top;
    PARTSETOUT(kt, i) *= top;
    for (int k = kt + 1; k <= kb; ++k) {
      const double h = HLAY(k, w);
      const double shared = shared_width_fraction(k, i) / h;
      FLX01(k, i) *= shared;
      PARTSETIN(k, i) *= shared;
      FLX02(k, i) /= h;
      PARTSETOUT(k, i) /= h;
    }
  }
}

}  // namespace

void process_rates() {
  const SavedLoopIndices saved;
  const int w = LWB;
  cell_rates(w);
  if (SEDDECAYRUN) sediment_demand();
  particle_settling(w);
  biota_rates();
}

}  // namespace veldra
