// The transfer velocity of oxygen through the water surface of a segment:
// river formulas on the depth and velocity at the segment's downstream face,
// lake formulas on the wind, estuary formulas on both; a floor of 0.6 m/day
// and a temperature correction of 1.024^(T - 20).
#include <cmath>
#include <limits>

#include "kinetics/kinetics.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr double kFeet = 3.2808;              // feet per metre
constexpr double kMetres = 0.30480370641307;  // metres per foot
constexpr double kPerDay = 1.1574074074074073e-05;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// River equation 0: the equation that suits the depth and velocity.
int river_selection(double hf, double uf) {
  if (hf <= 2.0) return 4;
  if (uf <= 1.8) return 1;
  if (hf > 23.375 - 11.875 * uf) return 2;
  return 1;
}

// The wind term of lake equation 3, shared by estuary equation 1.
double wind_term(double w) { return 0.728 * std::sqrt(w) - 0.317 * w + 0.0372 * w * w; }

}  // namespace

bool reaeration_equation_listed(const Word& family, int eqn) {
  if (family == "   RIVER") return eqn >= 0 && eqn <= 10;
  if (family == "    LAKE") return eqn >= 1 && eqn <= 14;
  if (family == " ESTUARY") return eqn >= 0 && eqn <= 1;
  return false;
}

bool reaeration_takes_slope_root(const Word& family, int eqn) {
  return family == "   RIVER" && (eqn == 5 || eqn >= 7) && eqn <= 10;
}

double river_reaeration_rate(int eqn, const ReaerationInput& r) {
  const double hf = r.hf, uf = r.uf, s = r.slope, q = r.q;
  const double um = uf * kMetres, hm = hf * kMetres;
  const double aq = std::fabs(q);
  switch (eqn == 0 ? river_selection(hf, uf) : eqn) {
    case 1: return 12.96 * std::sqrt(uf) / std::pow(hf, 1.5);
    case 2: return 11.57 * std::pow(uf, 0.969) / std::pow(hf, 1.673);
    case 3: return (35.5 * aq < 10.0 ? 1.8 : 0.88) * uf * s * 5280.0;
    case 4: return 21.64 * std::pow(uf, 0.67) / std::pow(hf, 1.85);
    case 5:
      return 24.88 * (1.0 + std::sqrt(0.176 * uf / std::sqrt(hf))) * std::sqrt(32.2 * hf * s) / hf;
    case 6: return 7.6 * uf / std::pow(hf, 1.33);
    case 7:
      if (q == 0.0) return 0.0;
      if (aq < 0.556) return 517.0 * std::pow(um * s, 0.524) * std::pow(aq, -0.242);
      return 596.0 * std::pow(um * s, 0.528) * std::pow(aq, -0.136);
    case 8:
      if (aq < 0.556) return 88.0 * std::pow(um * s, 0.313) * std::pow(hm, -0.353);
      return 142.0 * std::pow(um * s, 0.333) * std::pow(hm, -0.66) *
             std::pow(r.surface_width, -0.243);
    case 9: return r.a * std::pow(um, r.b) * std::pow(hm, r.c) * std::pow(s, r.d);
    case 10:
      return (4.99 + 44.91 * std::pow(0.176 * uf / std::sqrt(hf), 0.25)) *
             std::sqrt(32.2 * hf * s) / hf;
    default: return kNone;
  }
}

double lake_transfer_velocity(int eqn, const ReaerationInput& r) {
  const double w = r.wind;
  switch (eqn) {
    case 1: return 0.864 * w;
    case 2: return w <= 3.5 ? 0.2 * w : 0.057 * w * w;
    case 3: return wind_term(w);
    case 4: return 0.0986 * std::pow(w, 1.64);
    case 5: {
      // The denominator vanishes near 11.1 m/s: the wind is held at 11.
      const double wc = std::fmin(w, 11.0);
      return 0.000176256 / (0.0002 - 0.00006 * std::sqrt(wc));
    }
    case 6: return 0.5 + 0.05 * w * w;
    case 7: return w <= 5.5 ? 0.362 * std::sqrt(w) : 0.0277 * w * w;
    case 8: return 0.64 + 0.128 * w * w;
    case 9: return w <= 4.1 ? 0.156 * std::pow(w, 0.63) : 0.0269 * std::pow(w, 1.9);
    case 10: return 0.0276 * w * w;
    case 11: return 0.0432 * w * w;
    case 12: return 0.319 * w;
    case 13: return w <= 1.6 ? 0.398 : 0.155 * w * w;
    case 14: return r.a + r.b * std::pow(w, r.c);
    default: return kNone;
  }
}

double surface_transfer_velocity(const Word& family, int eqn, const ReaerationInput& r) {
  double kl = kNone;
  if (reaeration_equation_listed(family, eqn)) {
    if (family == "    LAKE") {
      kl = lake_transfer_velocity(eqn, r);
    } else if (r.hf > 0.0) {
      // Rates of the river formulas times the depth; the estuary adds the
      // wind to a flow term.
      if (family == "   RIVER" || eqn == 0) {
        kl = river_reaeration_rate(eqn, r) * r.hf * kMetres;
      } else {
        const double um = r.uf * kMetres, hm = r.hf * kMetres;
        kl = 3.93 * std::sqrt(um) / std::sqrt(hm) + wind_term(r.wind);
      }
    }
  }
  // No formula, a dry face, or a formula without a finite value here: the
  // floor.
  if (!std::isfinite(kl) || kl <= kMinimumTransfer) kl = kMinimumTransfer;
  return kl;
}

void reaeration_coefficient() {
  const int w = LWB, i = LSG, kt = KT;
  ReaerationInput r;
  // The wetted section of the downstream face.
  double area = BHRKT1(i);
  for (int k = kt + 1; k <= KBFACE(i); ++k) area += BHFACE(k, i);
  const double face_width = BWFACE(KTSEG(i), i);
  if (area > 0.0 && face_width > 0.0) {
    r.hf = area / face_width * kFeet;
    r.uf = std::fabs(QC(i)) / area * kFeet;
  }
  r.q = QC(i);
  r.slope = BRSLOPE(LBR);
  r.surface_width = BWIDTH(KTSEG(i), i);
  r.wind = WINDSEG(i);
  r.a = REAK125A(w);
  r.b = REAK125B(w);
  r.c = REAK125C(w);
  r.d = REAK125D(w);
  const double kl = surface_transfer_velocity(REAWORD(w), REAEQN(w), r);
  REAVEL(i) = kl * std::pow(1.024, T2(kt, i) - 20.0) * kPerDay;
}

}  // namespace veldra
