// The organic sediment store of each cell (SEDMASS, mass per cell volume):
// it gains the algae, particulate organic matter and zooplankton that settle
// onto the bed the cell touches and the share of the epiphyton mortality that
// becomes particulate, passes part of itself down to the cell below, and
// decays (flux 74 of the last rate update).
#include <algorithm>

#include "kinetics/kinetics.hpp"
#include "kinetics/settling.hpp"
#include "state/model_state.hpp"

namespace veldra {

void sediment_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB, kt = KT;
  const double dlt = DLT;
  const double pom_velocity = POMSETV(w);
  const double zoo_velocity = std::max(0.0, SETLVEL);
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = 1; k <= NLAY; ++k) {
      FLX53(k, i) = 0.0;
      FLX75(k, i) = 0.0;
    }
  }
  for (int i = SEGUP; i <= SEGDN; ++i) {
    const int kb = KBOT(i);
    // Mass of the store passed on to the cell below, g/s per metre of
    // segment, by the cell above the current one.
    double passed_in = 0.0;
    for (int k = kt; k <= kb; ++k) {
      const double a = bed_per_volume(k, i);
      const double area = cell_area(k, i);
      double algae = 0.0;
      for (int j = 1; j <= NALG; ++j)
        if (constituent_computed(CIXALG1 + j - 1))
          algae += std::max(0.0, ALGSETV(j)) * CALG(k, i, j);
      FLX75(k, i) += algae * a;
      FLX79(k, i) = zoo_velocity * CZOO(k, i) * a;
      for (int g = 1; g <= NEPIG; ++g)
        if (EPIONWB(w, g)) FLX53(k, i) += EMORT(k, i, g) * EPICONC(k, i, g) * EPIPOMFR(g);
      FLX76(k, i) =
          pom_velocity * (CLPOM(k, i) * LPOMDK(w) + CRPOM(k, i) * RPOMDK(w)) / SEDDK(w) * a;
      // What the cell passes down leaves through the width of the cell
      // below; the cell below receives the same mass over its own area.
      const double passed_out = k < kb ? pom_velocity * SEDMASS(k, i) * BWIDTH(k + 1, i) : 0.0;
      FLX77(k, i) = (passed_in - passed_out) / area;
      passed_in = passed_out;
    }
    for (int k = kt; k <= kb; ++k) {
      const double change =
          FLX53(k, i) + FLX75(k, i) + FLX79(k, i) + FLX76(k, i) + FLX77(k, i) - FLX74(k, i);
      SEDMASS(k, i) = std::max(0.0, SEDMASS(k, i) + dlt * change);
    }
  }
}

}  // namespace veldra
