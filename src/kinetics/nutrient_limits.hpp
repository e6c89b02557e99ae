// Nutrient terms that algae and epiphyton share: the dissolved phosphate a
// cell offers, the half-saturation limits, the uptake cap of one time step,
// and the share of the nitrogen demand taken from ammonium.
#pragma once

#include <algorithm>

#include "state/model_state.hpp"

namespace veldra {

// Phosphate of cell (k, i) that is not sorbed on particulate iron (oxic
// cells only) and inorganic suspended solids, g/m^3.
inline double dissolved_phosphate(int k, int i) {
  return CPO4(k, i) / (1.0 + PO4PART(LWB) * (CFE(k, i) * OXICSW(k, i) + DQTISS(k, i)));
}

// The Monod limit c / (ks + c); 1 (no limit) for a half-saturation of 0.
inline double saturation_limit(double ks, double c) { return ks != 0.0 ? c / (ks + c) : 1.0; }

// The four limits of a group at a cell and the smallest of them.
struct CellLimits {
  double light = 0.0, phosphorus = 1.0, nitrogen = 1.0, silica = 1.0;
  double smallest() const { return std::min({light, silica, nitrogen, phosphorus}); }
};

// The limits of group g at cell (k, i): the light limit `light` as computed,
// the phosphorus, nitrogen and silica limits of its half-saturations on the
// dissolved phosphate p and nitrogen n, each stored in the group's array.
struct LimitArrays {
  const Array<double, 3>& phosphorus;
  const Array<double, 3>& nitrogen;
  const Array<double, 3>& silica;
};
inline CellLimits group_limits(int k, int i, int g, double light, double ksp, double ksn,
                               double kssi, double p, double n, const LimitArrays& out) {
  CellLimits lim;
  lim.light = light;
  lim.phosphorus = saturation_limit(ksp, p);
  lim.nitrogen = saturation_limit(ksn, n);
  lim.silica = saturation_limit(kssi, CDSI(k, i));
  out.phosphorus(k, i, g) = lim.phosphorus;
  out.nitrogen(k, i, g) = lim.nitrogen;
  out.silica(k, i, g) = lim.silica;
  return lim;
}

// The growth rate that would take all of the nutrient available in one time
// step, for biomass b with phosphorus and nitrogen contents pfr and nfr;
// without the nitrogen term for a group that fixes nitrogen.
inline double uptake_cap(double p, double n, double b, double pfr, double nfr, bool nitrogen) {
  const double phosphorus_cap = p / (DLT * pfr * b + 1e-20);
  if (!nitrogen) return phosphorus_cap;
  return std::min(n / (DLT * nfr * b + 1e-20), phosphorus_cap);
}

// The share of a group's nitrogen uptake taken from ammonium (the rest is
// nitrate): option 1 in proportion to the two; option 2 with the
// half-saturation kh of ammonium preference (the start-up admits only these
// two options, and option 2 only with a positive kh).
inline double ammonium_share(int option, double kh, double nh4, double no3) {
  if (option == 2)
    return nh4 * kh / ((no3 + nh4 + 1e-20) * (kh + no3)) + nh4 * no3 / ((kh + nh4) * (kh + no3));
  return nh4 / (no3 + nh4 + 1e-20);
}

}  // namespace veldra
