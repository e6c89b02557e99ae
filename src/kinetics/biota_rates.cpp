// The last stages of the shared process rates: the zooplankton (food,
// ingestion, respiration, mortality, settling, and the grazing of each algal
// group) and every computed algal group (light and nutrient limits, growth,
// respiration, excretion, mortality and settling).
#include <algorithm>

#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "kinetics/nutrient_limits.hpp"
#include "kinetics/settling.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

inline double on_off(double x) { return x >= 0.0 ? 1.0 : 0.0; }

// Below this oxygen concentration (g/m^3) zooplankton do not feed and die
// twice as fast.
constexpr double kZooOxygen = 2.0;

void zooplankton_rates() {
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      const double zoo = CZOO(k, i);
      double food = ZOOPOMPREF * CLPOM(k, i);
      for (int j = 1; j <= NALG; ++j) food += ALGZPREF(j) * CALG(k, i, j);
      ZOOFOOD(k, i) = food;
      double z = on_off(zoo - ZOOFLOOR);
      ZRESP(k, i) = ZOORATE2 * ZTMRISE(k, i) * z * DOPOSSW(k, i);
      const bool oxic = CDO(k, i) >= kZooOxygen;
      if (food > 0.0 && oxic) {
        const double ingest =
            std::max(0.0, ZOOGRZMAX * ZTMULT(k, i) * (food - ZOOFDMIN) / (ZOOHSAT + food));
        ZINGEST(k, i) = ingest;
        for (int j = 1; j <= NALG; ++j)
          AGRAZE(k, i, j) = ingest * zoo * ALGZPREF(j) * CALG(k, i, j) / food;
      } else {
        ZINGEST(k, i) = 0.0;
        for (int j = 1; j <= NALG; ++j) AGRAZE(k, i, j) = 0.0;
        if (!oxic) z *= 2.0;
      }
      ZMORT(k, i) = std::max(0.02, 1.0 - ZTMFALL(k, i)) * ZOORATE3 * z;
      ZSETTLE(k, i) = settling_term(k, i, SETLVEL, [i](int kk) { return CZOO(kk, i); });
    }
  }
}

void algal_rates(int j) {
  const bool fixer = ALGKSN(j) == 0.0;
  for (int i = SEGUP; i <= SEGDN; ++i) {
    light_limits(i, ALGISAT(j), ALGLIMLT, j);
    for (int k = KT; k <= KBOT(i); ++k) {
      const double alg = CALG(k, i, j);
      const double p = dissolved_phosphate(k, i);
      const double n = CNH4(k, i) + CNO3(k, i);
      const CellLimits lim = group_limits(k, i, j, ALGLIMLT(k, i, j), ALGKSP(j), ALGKSN(j),
                                          ALGKSSI(j), p, n, {ALGLIMP, ALGLIMN, ALGLIMSI});
      const double t = ATMULT(k, i, j);
      const double cap = uptake_cap(p, n, alg, ALGPFR(j), ALGNFR(j), !fixer);
      const double grow = std::min(t * ALGGMAX(j) * lim.smallest(), cap);
      AGROW(k, i, j) = grow;
      ARESP(k, i, j) = t * ALGRMAX(j) * DOPOSSW(k, i);
      AMORT(k, i, j) = (ATMRISE(k, i, j) - ATMFALL(k, i, j) + 1.0) * ALGMMAX(j);
      AEXCR(k, i, j) = std::min((1.0 - lim.light) * ALGEMAX(j) * t, grow);
      ASETTLE(k, i, j) = settling_term(k, i, ALGSETV(j), [i, j](int kk) { return CALG(kk, i, j); });
    }
  }
}

}  // namespace

void biota_rates() {
  if (ZOOACTIVE) zooplankton_rates();
  for (int j = 1; j <= NALG; ++j)
    if (constituent_computed(CIXALG1 + j - 1)) algal_rates(j);
}

}  // namespace veldra
