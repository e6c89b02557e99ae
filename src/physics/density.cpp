#include "physics/density.hpp"

#include <cmath>

#include "state/constituents.hpp"
#include "state/loop_indices.hpp"
#include "state/waterbodies.hpp"

namespace veldra {

double water_density(double T, double X, double SS) {
  // A negative (or not-a-number) concentration counts as none.
  const double x = X > 0.0 ? X : 0.0;
  const double ss = SS > 0.0 ? SS : 0.0;

  // The excess over 999.0, built term by term; 999.0 is added last so that the
  // small terms keep their digits.
  double rho = ((((6.536332e-9 * T - 1.120083e-6) * T + 1.001685e-4) * T - 9.09529e-3) * T +
                6.793952e-2) * T + 0.842594;
  if (SSACTIVE) rho += 6.2e-4 * ss;
  if (FRESHWB(LWB)) rho += ((4.99e-8 * T - 3.87e-6) * T + 8.221e-4) * x;
  if (SALTWB(LWB)) {
    rho += std::pow(x, 1.5) * ((1.0227e-4 - 1.6546e-6 * T) * T - 5.72466e-3);
    rho += x * ((((5.3875e-9 * T - 8.2467e-7) * T + 7.6438e-5) * T - 4.0899e-3) * T + 0.824493);
    rho += 4.8314e-4 * x * x;
  }
  return rho + 999.0;
}

}  // namespace veldra
