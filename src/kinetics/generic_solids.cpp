// Generic constituents and suspended-solids groups: decay and settling. Each
// cell loses what settles out through its bottom and gains what settles out
// of the cell above (through the width the two share); what settles out of
// the bottom cell leaves the water column.
#include <algorithm>
#include <cmath>

#include "kinetics/kinetics.hpp"
#include "kinetics/settling.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Settling of the field c at velocity v into the rate s of the cells of the
// branch: s = extra(k, i, C) - settling loss + settling gain.
template <class Extra>
void settle(const Array<double, 3>& c, const Array<double, 3>& s, int j, double v, Extra&& extra) {
  const int w = LWB, kt = KT;
  for (int i = SEGUP; i <= SEGDN; ++i) {
    if (KBOT(i) < kt) continue;  // no cell
    s(kt, i, j) = extra(kt, i, c(kt, i, j)) - v * c(kt, i, j) * surface_settling_factor(i);
    for (int k = kt + 1; k <= KBOT(i); ++k) {
      const double above = c(k - 1, i, j) * shared_width_fraction(k, i);
      s(k, i, j) = extra(k, i, c(k, i, j)) + v * (above - c(k, i, j)) / HLAY(k, w);
    }
  }
}

}  // namespace

void generic_constituent_kinetics(int& j) {
  const SavedLoopIndices saved;
  const double theta = GENTHETA(j), k0 = GENK0(j), k1 = GENK1(j);
  // theta^(T - 20) as exp((T - 20) ln theta): the same power, at half the
  // cost of the general power function in every cell (the start-up refuses a
  // negative coefficient).
  const double log_theta = theta > 0.0 ? std::log(theta) : 0.0;
  // A zero-order decay takes at most what the cell holds over the steps
  // until the next update; a negative rate is a source.
  const double horizon = kinetic_horizon();
  settle(CGEN, SGEN, j, GENSETV(j), [&](int k, int i, double c) {
    const double f = theta == 0.0 ? 1.0 : std::exp((T2(k, i) - 20.0) * log_theta);
    const double zero_order = k0 > 0.0 ? std::min(k0, std::max(0.0, c) / horizon) : k0;
    return -(zero_order + k1 * f * c);
  });
}

void suspended_solids_kinetics(int& j) {
  const SavedLoopIndices saved;
  settle(CSS, SSS, j, SSSETV(j), [](int, int, double) { return 0.0; });
}

}  // namespace veldra
