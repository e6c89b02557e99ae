// Temperature rate multipliers: each kinetic process scales its maximum rate
// by a rising logistic limb of the temperature and, for algae, epiphyton and
// zooplankton, a falling one too. Both limbs are written as
// 1 / (1 + a exp(s (T - T0))): far beyond the curve the exponential runs to
// infinity or zero and the limb to 0 or 1, never inf / inf.
#include <cmath>

#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

struct Limb {
  double a = 0.0, s = 0.0, t0 = 0.0;
  double operator()(double t) const { return 1.0 / (1.0 + a * std::exp(s * (t - t0))); }
};

Limb rising(double t1, double t2, double k1, double k2) {
  const double g = std::log(k2 * (1.0 - k1) / (k1 * (1.0 - k2))) / (t2 - t1);
  return {1.0 / k1 - 1.0, -g, t1};
}

Limb falling(double t3, double t4, double k3, double k4) {
  const double g = std::log(k3 * (1.0 - k4) / (k4 * (1.0 - k3))) / (t4 - t3);
  return {1.0 / k4 - 1.0, g, t4};
}

// The cells of the branch: f(k, i, T2(k, i)).
template <class F>
void for_each_cell(F&& f) {
  for (int i = SEGUP; i <= SEGDN; ++i)
    for (int k = KT; k <= KBOT(i); ++k) f(k, i, T2(k, i));
}

void single_limb(const Array<double, 2>& out, const Limb& limb) {
  for_each_cell([&](int k, int i, double t) { out(k, i) = limb(t); });
}

void two_limbs(const Array<double, 2>& up, const Array<double, 2>& down,
               const Array<double, 2>& both, const Limb& rise, const Limb& fall) {
  for_each_cell([&](int k, int i, double t) {
    const double ka = rise(t), kb = fall(t);
    up(k, i) = ka;
    down(k, i) = kb;
    both(k, i) = ka * kb;
  });
}

}  // namespace

double rising_limb(double t, double t1, double t2, double k1, double k2) {
  return rising(t1, t2, k1, k2)(t);
}

double falling_limb(double t, double t3, double t4, double k3, double k4) {
  return falling(t3, t4, k3, k4)(t);
}

void thermal_rate_factors() {
  const SavedLoopIndices saved;
  const int w = LWB;
  if (NITRIFRUN) single_limb(NITTMULT, rising(NITTC1(w), NITTC2(w), NITKC1(w), NITKC2(w)));
  if (DENITRUN) single_limb(DNTTMULT, rising(DNTTC1(w), DNTTC2(w), DNTKC1(w), DNTKC2(w)));
  if (OMDECAYRUN) single_limb(OMTMULT, rising(OMTC1(w), OMTC2(w), OMKC1(w), OMKC2(w)));
  if (SEDDECAYRUN) single_limb(SEDTMULT, rising(SEDTC1(w), SEDTC2(w), SEDKC1(w), SEDKC2(w)));
  for (int j = 1; j <= NALG; ++j) {
    if (!constituent_computed(CIXALG1 + j - 1)) continue;
    two_limbs(ATMRISE.slice(j), ATMFALL.slice(j), ATMULT.slice(j),
              rising(ALGTC1(j), ALGTC2(j), ALGKC1(j), ALGKC2(j)),
              falling(ALGTC3(j), ALGTC4(j), ALGKC3(j), ALGKC4(j)));
  }
  for (int g = 1; g <= NEPIG; ++g) {
    if (!EPIONWB(w, g)) continue;
    two_limbs(ETMRISE.slice(g), ETMFALL.slice(g), ETMULT.slice(g),
              rising(EPITC1(g), EPITC2(g), EPIKC1(g), EPIKC2(g)),
              falling(EPITC3(g), EPITC4(g), EPIKC3(g), EPIKC4(g)));
  }
  if (ZOOACTIVE)
    two_limbs(ZTMRISE, ZTMFALL, ZTMULT, rising(TCZOOT1, TCZOOT2, TCZOOK1, TCZOOK2),
              falling(TCZOOT3, TCZOOT4, TCZOOK3, TCZOOK4));
}

}  // namespace veldra
