// Vertical turbulence closure of one branch (LWB, LBR, KT, HYDSEGUP, HYDSEGDN set by the
// branch boundary stage): squared vertical shear, eddy viscosity and eddy diffusivity of
// every active face column, then the diffusivities of the cell columns.
//
// The closure is chosen per waterbody by its closure word: "    NICK" (Nikuradse mixing
// length), "   PARAB" (parabolic profile), "     RNG" (renormalization-group form),
// "     VDN" (mixing length with the lateral shear of the wind and of junction cross flows);
// any other word takes the VDN form with the square of the largest layer thickness as the
// squared mixing length. All share the Richardson-number damping and the floors.
#include <algorithm>
#include <cmath>

#include "core/kept_value.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr double kViscFloor = 1.4e-6;    // m^2/s
constexpr double kDiffFloor = 1.4e-7;    // m^2/s
constexpr double kDiffOffset = 1.96e-8;  // 0.14 x kDiffFloor
constexpr double kDiffCap = 1.0e-4;      // cap of the diffusivity the transport limits with
constexpr double kConvectiveDiff = 1000.0;

enum class Closure { nick, parab, rng, vdn, largest_layer };

Closure closure_of(const Word& word) {
  if (word == "    NICK") return Closure::nick;
  if (word == "   PARAB") return Closure::parab;
  if (word == "     RNG") return Closure::rng;
  if (word == "     VDN") return Closure::vdn;
  return Closure::largest_layer;
}

// Molecular kinematic viscosity of water at temperature t, m^2/s.
double molecular_viscosity(double t) {
  return t <= 30.0 ? std::exp((495.691 + t) / (-37.3877)) : std::exp((782.19 + t) / (-57.76));
}

double cube(double x) { return x * x * x; }

// Largest exponent of the Richardson-number damping (a strongly stratified face), and its
// damping factor exp(-15), kept once computed: many faces of a stratified reservoir have it.
constexpr double kMaxDamping = 1.5 * 10.0;
KeptValue max_damping;

// Nikuradse mixing length of a face at relative height f above the bed of a column of mean
// depth hm.
double mixing_length(double hm, double f) {
  const double g = 1.0 - f;
  const double g2 = g * g;
  return hm * (0.14 - 0.08 * g2 - 0.06 * g2 * g2);
}

// Viscosity A of the mixing-length forms with a lateral shear: A = c sqrt(S2 + (tau/A)^2),
// the lateral shear being the stress tau over the viscosity itself. The closed form
// A^2 = (c^2 S2 + sqrt(c^4 S2^2 + 4 c^2 tau^2)) / 2 takes this step's own viscosity; the
// damped viscosity of the previous step in the divisor would make the two steps swing
// between a large and a floor value.
double lateral_shear_viscosity(double c, double shear2, double tau) {
  const double a = c * c * shear2;
  return std::sqrt(0.5 * (a + std::sqrt(a * a + 4.0 * c * c * tau * tau)));
}

// Closure values of face column i (faces KT .. KBFACE(i)-1).
void close_face_column(Closure closure, int w, int br, int kt, int i) {
  const int kb = KBFACE(i);
  const double cs = BRCOS(br);
  const double amax = WBR22C(w);

  // Squared vertical shear.
  if (kt <= kb - 1) {
    const double dz = (DZKTSEG(i) + DZKTSEG(i + 1)) * 0.5;
    const double s = (U(kt + 1, i) - U(kt, i)) / dz;
    HYDQ07(kt, i) = s * s;
  }
  for (int k = kt + 1; k <= kb - 1; ++k) {
    const double s = (U(k + 1, i) - U(k, i)) / HLAYAVG(k, w);
    HYDQ07(k, i) = s * s;
  }
  if (kt > kb - 1) return;

  // Depths of the two columns of the face.
  const int kb1 = KBOT(i), kb2 = KBOT(i + 1);
  const double h1 = (ELTOP(kt, i) - ELTOP(kb1, i) + (HLAY(kb1, w) - Z(i)) * cs) / cs;
  const double h2 = (ELTOP(kt, i + 1) - ELTOP(kb2, i + 1) + (HLAY(kb2, w) - Z(i + 1)) * cs) / cs;
  const double hs = h1 + h2;
  const double hm = hs * 0.5;
  // A face without water depth has no mixing length: the closures give their floors.
  const bool deep = hs > 0.0;

  // Friction velocity of the parabolic and renormalization-group forms: from the bottom
  // slope, or (without a downhill slope) the mean square root of the kinematic shear
  // stress, viscosity times shear (m^2/s^2), of the face column's interfaces KT ..
  // KBFACE-1: this step's shear with the viscosity the previous step left. The row above
  // the surface holds nothing of this column and is not counted.
  double uf = 0.0;
  if (closure == Closure::parab || closure == Closure::rng) {
    if (BRSLOPE(br) > 0.0) {
      uf = std::sqrt(std::max(0.0, hm) * GRAV * BRSLOPE(br));
    } else if (kb > kt) {
      double sum = 0.0;
      for (int k = kt + 1; k <= kb; ++k)
        sum += std::sqrt(std::sqrt(HYDQ07(k - 1, i)) * EDDYVISC(k - 1, i));
      uf = sum / (kb - kt);
    }
  }

  for (int k = kt; k <= kb - 1; ++k) {
    const double shear2 = HYDQ07(k, i);
    const double dz = k == kt ? DZKTSEG(i) : HLAYAVG(k, w);
    const double ri = GRAV *
                      (RHOCELL(k + 1, i) - RHOCELL(k, i) + RHOCELL(k + 1, i + 1) - RHOCELL(k, i + 1)) /
                      (2.0 * dz) / (shear2 * 1000.0 + 1e-20);

    // Lateral stress of the wind and of junction cross flows, kinematic.
    const double tau = WINDSTRY(i) * WINDDECAY(k, i) + SURFSTRESS(k, i);
    double a0 = 0.0;
    if (closure == Closure::largest_layer) {
      a0 = lateral_shear_viscosity(0.4 * LAYHMAXSQ, shear2, tau) + kViscFloor;
    } else {
      // Height of the interface above the bed of each column, and its relative height.
      double zb1, zb2;
      if (k == kt) {
        zb1 = h1 - HKTSEG(i);
        zb2 = h2 - HKTSEG(i + 1);
      } else {
        zb1 = (ELTOP(k + 1, i) - ELTOP(kb1, i) + HLAY(kb1, w) * cs) / cs;
        zb2 = (ELTOP(k + 1, i + 1) - ELTOP(kb2, i + 1) + HLAY(kb2, w) * cs) / cs;
      }
      const double zs = zb1 + zb2;
      const double zm = deep ? zs * 0.5 : 0.0;
      const double f = deep ? zs / hs : 0.0;
      switch (closure) {
        case Closure::nick: {
          const double l = deep ? mixing_length(hm, f) : 0.0;
          a0 = std::max(kViscFloor, l * l * std::sqrt(shear2));
          break;
        }
        case Closure::parab:
          a0 = std::max(kViscFloor, 0.41 * uf * zm * (1.0 - f));
          break;
        case Closure::rng: {
          const double nu = molecular_viscosity(k == kt ? T2(kt, i) : T2(k + 1, i));
          const double x = deep ? cube(zm * uf / nu) * cube(1.0 - zm / hm) : 0.0;
          const double e3 = k == kt ? 0.333333333333333 : 0.33333333333333;
          // Below the threshold the base is exactly 1, whose every power is 1: no pow needed.
          const double base = 1.0 + std::max(0.0, 0.08477 * x - 100.0);
          a0 = std::max(kViscFloor, nu * (base == 1.0 ? 1.0 : std::pow(base, e3)));
          break;
        }
        default: {  // "     VDN"
          const double l = deep ? mixing_length(hm, f) : 0.0;
          a0 = lateral_shear_viscosity(0.4 * l * l, shear2, tau) + kViscFloor;
          break;
        }
      }
    }

    // Richardson-number damping, which also keeps the viscosity near the waterbody's maximum:
    // by the larger of ri and 2/3 ln(a0 / amax). A viscosity at or below the maximum has a
    // logarithm of 0 or less, which a stable ri (0 or more) equals or exceeds: the logarithm
    // is taken only where it can count.
    const double r = ri >= 0.0 && a0 <= amax ? ri
                                             : std::max(ri, (2.0 / 3.0) * std::log(a0 / amax));
    const double d = 1.5 * std::min(10.0, r);
    const auto damping = [](double x) { return std::exp(-x); };
    const double e = d == kMaxDamping ? max_damping(damping, d) : damping(d);
    EDDYVISC(k, i) = std::max(kViscFloor, (a0 - kViscFloor) * e + kViscFloor);
    EDDYDIFF(k, i) = std::max(kDiffFloor, 0.14 * (a0 - kDiffFloor) * e + kDiffOffset);
  }
}

}  // namespace

void vertical_turbulence_closure() {
  const int w = LWB, br = LBR, kt = KT, i1 = HYDSEGUP, i2 = HYDSEGDN;
  const Closure closure = closure_of(WBCLOSURE(w));

  for (int i = i1; i <= i2 - 1; ++i) {
    // A column of a single cell keeps its coefficients.
    if (ONELAYER(i)) continue;
    close_face_column(closure, w, br, kt, i);
    // A face column ending one layer below the surface (or at it) over a deeper column:
    // its bottom face takes the floors.
    const int kb = KBFACE(i);
    if (kb <= kt + 1 && KBOT(i) > kb) {
      EDDYVISC(kb, i) = kViscFloor;
      EDDYDIFF(kb, i) = kDiffFloor;
    }
  }

  // Barrier cells carry no flow: no viscosity, the floor of the diffusivity.
  for (int i = i1; i <= i2 - 1; ++i) {
    for (int k = kt; k <= KBFACE(i); ++k) {
      if (CELLBLOCK(k, i)) {
        EDDYVISC(k, i) = 0.0;
        EDDYDIFF(k, i) = kDiffFloor;
      }
    }
  }

  // Diffusivities from face columns to cell columns.
  if (i2 > i1) {
    for (int k = kt; k <= KBOT(i2) - 1; ++k) EDDYDIFF(k, i2) = EDDYDIFF(k, i2 - 1);
  }
  for (int i = i1; i <= i2 - 1; ++i) {
    const int kbf = KBFACE(i);
    const bool from_left = i > i1 && KBOT(i - 1) >= KBOT(i);
    // A face column that ends above its segment's bottom has no closure value at its
    // bottom interface KBFACE (that entry still holds an earlier step's, the initial or the
    // convective value): the interface above it takes its own face value alone.
    const int kavg = kbf < KBOT(i) ? kbf - 1 : kbf;
    for (int k = kt; k <= KBOT(i) - 1; ++k) {
      if (k < kavg) {
        EDDYDIFF(k, i) = (EDDYDIFF(k, i) + EDDYDIFF(k + 1, i)) * 0.5;
      } else if (k < kbf) {
        // EDDYDIFF(k, i) keeps the face value.
      } else if (from_left) {
        EDDYDIFF(k, i) = EDDYDIFF(k, i - 1);
      } else {
        EDDYDIFF(k, i) = kDiffFloor;
      }
    }
  }

  // Capped copy for the transport, then full mixing under a denser cell.
  for (int i = i1; i <= i2; ++i) {
    for (int k = kt; k <= KBOT(i) - 1; ++k) {
      EDDYDIFFLIM(k, i) = std::min(EDDYDIFF(k, i), kDiffCap);
      if (RHOCELL(k, i) > RHOCELL(k + 1, i)) EDDYDIFF(k, i) = kConvectiveDiff;
    }
  }
}

}  // namespace veldra
