// Epiphyton: algae attached to the wetted surfaces of each cell (its side
// walls and the bed it touches). The biomass per cell volume EPICONC is not
// transported; each step it grows, respires, excretes, dies and is lost by
// its areal loss velocity in one explicit step, and EPIBIO, the biomass per
// wetted area, limits growth by crowding.
#include <algorithm>

#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "kinetics/nutrient_limits.hpp"
#include "kinetics/settling.hpp"
#include "state/model_state.hpp"

namespace veldra {

double epiphyton_perimeter_per_area(int w, int k, int i) {
  // The side walls of the cell and the bed it touches; the bottom cell's bed
  // is its whole width, as for the sediment oxygen demand, so that the
  // initial biomass per area and the one each step derives agree.
  const double walls = 2.0 * (k == KT ? HKTSEG(i) : HLAY(k, w));
  return (walls + bed_width(k, i)) / cell_area(k, i);
}

void epiphyton_kinetics(int& g) {
  const SavedLoopIndices saved;
  const int w = LWB, kt = KT;
  const double dlt = DLT;
  for (int i = SEGUP; i <= SEGDN; ++i) {
    light_limits(i, EPIISAT(g), EPILIMLT, g);
    for (int k = kt; k <= KBOT(i); ++k) {
      const double p = dissolved_phosphate(k, i);
      const double n = CNH4(k, i) + CNO3(k, i);
      const CellLimits lim = group_limits(k, i, g, EPILIMLT(k, i, g), EPIKSP(g), EPIKSN(g),
                                          EPIKSSI(g), p, n, {EPILIMP, EPILIMN, EPILIMSI});

      const double e = EPICONC(k, i, g);
      const double bio = e / epiphyton_perimeter_per_area(w, k, i);
      EPIBIO(k, i, g) = bio;
      const double room = 1.0 - bio / (bio + EPIKSB(g));
      const double t = ETMULT(k, i, g);
      const double cap = uptake_cap(p, n, e, EPIPFR(g), EPINFR(g), true);
      const double grow = std::min(t * EPIGMAX(g) * lim.smallest() * room, cap);
      const double resp = t * EPIRMAX(g) * DOPOSSW(k, i);
      const double mort = EPIMMAX(g) * (ETMRISE(k, i, g) - ETMFALL(k, i, g) + 1.0);
      const double excr = std::min((1.0 - lim.light) * EPIEMAX(g) * t, grow);
      EGROW(k, i, g) = grow;
      ERESP(k, i, g) = resp;
      EMORT(k, i, g) = mort;
      EEXCR(k, i, g) = excr;
      ERATE5(k, i, g) = EPIK97E(g);
      const double loss = EPIK97E(g) * (k == kt ? surface_settling_factor(i) : 1.0 / HLAY(k, w));
      EPICONC(k, i, g) = std::max(0.0, e + dlt * e * (grow - resp - mort - excr - loss));
    }
  }
}

}  // namespace veldra
