// Density of water from its temperature, dissolved matter and suspended solids.
#pragma once

#include <cmath>

#include "state/constituents.hpp"
#include "state/loop_indices.hpp"
#include "state/waterbodies.hpp"

namespace veldra {

// The density of water in kg/m^3.
//   T   temperature, degrees Celsius
//   X   concentration at constituent position 1: total dissolved solids (g/m^3)
//       in a fresh-water waterbody, salinity in a salt-water waterbody
//   SS  total suspended solids, g/m^3
// Reads the current waterbody LWB, its switches FRESHWB and SALTWB (each adds
// its term on X when set; both may be set) and SSACTIVE (adds the suspended-
// solids term). Negative concentrations count as 0. No state, no allocation.
//
// Pure water: 999.842594 + 6.793952e-2 T - 9.09529e-3 T^2 + 1.001685e-4 T^3
// - 1.120083e-6 T^4 + 6.536332e-9 T^5; the salinity terms are those of the
// one-atmosphere UNESCO (1981) equation of state of seawater. Inline: the step takes it for
// every cell.
inline double water_density(double T, double X, double SS) {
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
