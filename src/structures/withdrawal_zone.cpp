#include "structures/withdrawal_zone.hpp"

#include <algorithm>
#include <cmath>

#include "state/branches.hpp"
#include "state/dimensions.hpp"
#include "state/grid.hpp"
#include "state/hydro.hpp"
#include "state/loop_indices.hpp"

namespace veldra {

namespace {

// Floors that keep the zone finite in a uniform column or at a calm outlet.
constexpr double kTiny = 1.0e-20;
constexpr double kMinSpan = 1.0e-10;
// Largest half-thickness used: a line sink of no width (or a vanishing
// buoyancy frequency) gives an unbounded zone; a finite bound keeps the
// density spans finite (0 x bound, never 0 x infinity).
constexpr double kMaxHalfThickness = 1.0e30;
// Exponent of the point-sink half-thickness (a fixed literal, not 1/3).
constexpr double kPointExponent = 0.333333;

enum class Entry { structure, withdrawal, estimate };

// One outlet in front of column `col`.
struct Outlet {
  Entry entry;
  int col;          // column the outlet draws from
  double face;      // elevation correction from the column centre to the outlet face, m
  double surface;   // surface elevation S, m
  double elev;      // outlet centre-line elevation E, m
  int ktop;         // top layer limit as configured
  int kbot;         // bottom layer limit as configured
  double q;         // flow, m^3/s
  double width;     // line-sink width, m
  bool point;       // point sink (else line sink)
};

struct Zone {
  int top;     // first layer of the zone
  int bottom;  // last layer of the zone
  double sum;  // sum of the weights ZONEWT(top..bottom)
};

// Half-thickness of the zone for the flow c x q at buoyancy frequency n.
double half_thickness(double cq, double n, const Outlet& o) {
  if (!(cq > 0.0)) return 0.0;
  double d;
  if (o.point) {
    d = std::pow(cq / n, kPointExponent);
  } else {
    const double den = n * o.width;
    d = den > 0.0 ? std::sqrt(2.0 * cq / den) : kMaxHalfThickness;
  }
  return std::min(d, kMaxHalfThickness);
}

// Buoyancy frequency between layer k and the outlet layer over the vertical
// distance h (m), at least kTiny.
double buoyancy_frequency(double rho_k, double rho_o, double h) {
  const double den = h * rho_o + kTiny;
  const double arg = den > 0.0 ? GRAV * std::fabs(rho_k - rho_o) / den : 0.0;
  return std::max(std::sqrt(arg), kTiny);
}

// Flow area of layer k of the outlet's column.
double flow_area(const Outlet& o, int k) {
  const int i = o.col;
  if (o.entry == Entry::structure) return k == KT ? BHRKT1OLD(i) : BHFACE(k, i);
  return k == KT ? BHKT1OLD(i) : BH(k, i);
}

// Computes the zone of the outlet and fills ZONEWT over it. Returns false only
// for a withdrawal without flow; `zone` then holds the layer limits.
bool compute_zone(const Outlet& o, Zone& zone) {
  ZONEWT.fill(0.0);
  const int i = o.col;
  const int kt = KT;
  const int kb = KBOT(i);
  auto el = [&](int k) { return ELTOP(k, i) - o.face; };
  double e = o.elev;

  // Outlet layer: the layer whose top lies at or above the outlet.
  int k = kt;
  while (k <= kb && !(el(k) < e)) ++k;
  int ko = std::min(std::max(k - 1, kt), kb);

  // Layer limits.
  int ktl = std::min(std::max(o.ktop, kt), ko);
  const int kbl = std::min(std::max(o.kbot, kt + 1), kb);

  // Outlet clamps. When the bottom limit lies above the outlet layer, the
  // outlet moves to the surface layer and the top limit with it, so that the
  // zone keeps the outlet layer.
  if (e <= el(kb + 1)) {
    e = el(kb);
    ko = kb;
  }
  if (el(kt) < e) e = o.surface;
  if (o.kbot < ko) {
    ko = kt;
    e = o.surface;
    ktl = kt;
  }

  if (o.entry == Entry::withdrawal && o.q == 0.0) {
    zone = {ktl, kbl, 0.0};
    return false;
  }

  // Outlets near the surface or near the bottom limit size the zone with twice their flow
  // (a withdrawal only when its bottom limit lies below the surface layer).
  double c = 1.0;
  const double height = o.surface - el(kbl);
  if ((o.entry == Entry::structure || kbl != kt) && height != 0.0) {
    const double r = (e - el(kbl)) / height;
    if (r < 0.1 || r > 0.9) c = 2.0;
  }
  const double cq = c * o.q;
  const double rho_o = RHOCELL(ko, i);

  // Upward search for the zone top.
  int ktz = ktl;
  double d = 0.0;
  for (k = ko - 1; k >= ktl; --k) {
    const double h = el(k) - e;
    d = half_thickness(cq, buoyancy_frequency(RHOCELL(k, i), rho_o, h), o);
    if (d <= h) {
      ktz = k;
      break;
    }
  }
  double dt;
  if (o.surface <= e + d) {
    dt = o.surface == e ? kTiny : std::fabs(rho_o - RHOCELL(kt, i)) * d / (o.surface - e);
  } else {
    dt = std::fabs(rho_o - RHOCELL(ktz, i));
  }
  dt = std::max(dt, kTiny);

  // Downward search for the zone bottom.
  int kbz = kbl;
  d = 0.0;
  for (k = ko + 1; k <= kbl; ++k) {
    const double h = e - el(k);
    d = half_thickness(cq, buoyancy_frequency(RHOCELL(k, i), rho_o, h), o);
    if (d <= h) {
      kbz = k;
      break;
    }
  }
  const double b = el(kbz + 1);
  double db;
  if (e - d <= b) {
    db = e == b ? kTiny : std::fabs(rho_o - RHOCELL(kbz, i)) * d / (e - b);
  } else {
    db = std::fabs(rho_o - RHOCELL(kbz, i));
  }
  db = std::max(db, kTiny);

  // A zone without layers takes the whole flow in the outlet layer.
  if (ktz > kbz) {
    ZONEWT(ko) = 1.0;
    zone = {ko, ko, 1.0};
    return true;
  }

  double sum = 0.0;
  for (k = ktz; k <= kbz; ++k) {
    const double span = std::max(k <= ko ? dt : db, kMinSpan);
    const double x = (RHOCELL(k, i) - rho_o) / span;
    double v = std::min(1.0 - x * x, 1.0);
    if (v < 0.0) v = 0.0;
    ZONEWT(k) = v * flow_area(o, k);
    sum += ZONEWT(k);
  }
  if (sum == 0.0) {
    sum = 1.0;
    const double w = 1.0 / (kbz - ktz + 1);
    for (k = ktz; k <= kbz; ++k) ZONEWT(k) = w;
  }
  zone = {ktz, kbz, sum};
  return true;
}

// The withdrawal W at column LSG, with its own elevation or a trial one. The
// withdrawals that structures append after the configured ones are point
// sinks.
Outlet withdrawal_outlet(Entry entry, int w, double elev) {
  const int i = LSG;
  const bool configured = w <= NWDRAW;
  const double width = configured ? WDWIDTH(w) : 0.0;
  const bool point = !configured || WDPOINT(w);
  return {entry, i, 0.0, ELTOP(KT, i), elev, WDKTOP(w), WDKBOT(w), QWD(w), width, point};
}

}  // namespace

void structure_outflow_profile(int& J) {
  const int j = J;
  const int br = LBR;
  const int i = SEGDN;
  STRQLAY.fill(0.0);
  const double face = BRSIN(br) * SEGLEN(i) * 0.5;
  const Outlet o{Entry::structure, i,          face,           ELTOP(KT, i) - Z(i) * BRCOS(br) - face,
                 STRELEV(j, br),   STRKTOP(j, br), STRKBOT(j, br), QSTR(j, br),
                 STRWIDTH(j, br),  STRPOINT(j, br)};
  Zone z;
  compute_zone(o, z);
  const double q = QSTR(j, br);
  for (int k = z.top; k <= z.bottom; ++k) {
    STRQLAY(k) = q * ZONEWT(k) / z.sum;
    QOUTLAY(k, br) += STRQLAY(k);
  }
  // After the branch's last possible structure, layers without outflow carry
  // no velocity through the outlet face.
  if (j == MXBSTR) {
    for (int k = KT; k <= KBOT(i); ++k)
      if (QOUTLAY(k, br) == 0.0) U(k, i) = 0.0;
  }
}

void withdrawal_outflow_profile(int& W) {
  const int w = W;
  for (int k = 1; k <= NLAY; ++k) QSW(k, w) = 0.0;
  Zone z;
  const bool flows = compute_zone(withdrawal_outlet(Entry::withdrawal, w, EWD(w)), z);
  KTW(w) = z.top;
  KBW(w) = z.bottom;
  if (!flows) return;
  const double q = QWD(w);
  for (int k = z.top; k <= z.bottom; ++k) QSW(k, w) = ZONEWT(k) / z.sum * q;
}

void withdrawal_temperature_estimate(int& W, double& ELEV) {
  Zone z;
  compute_zone(withdrawal_outlet(Entry::estimate, W, ELEV), z);
  double t = 0.0;
  for (int k = z.top; k <= z.bottom; ++k) t += ZONEWT(k) / z.sum * TOLD(k, LSG);
  TWDEST = t;
}

}  // namespace veldra
