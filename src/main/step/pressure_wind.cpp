// Hydrostatic pressure, horizontal pressure gradient, wind forcing and the junction
// momentum of one branch (LWB, LBR, KT, SEGUP, SEGDN, HYDSEGUP, HYDSEGDN set by the
// branch boundary stage).
#include "main/step/pressure_wind.hpp"

#include <algorithm>
#include <cmath>

#include "core/edited_write.hpp"
#include "core/format.hpp"
#include "core/kept_value.hpp"
#include "core/units.hpp"
#include "state/branch_loops.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"
#include "transport/branch_connections.hpp"

namespace veldra {

namespace {

// The warning formats, compiled before the run starts.
const Format& kThinHeadFormat = Format::get("(A,I0,A,I0,A,F0.3,A,F0.3,A)");

// Wind profile: ln(10 m / z0) with the roughness z0 = 0.01 m.
constexpr double kLogTenMetres = 6.907755278982137;
// Ratio of the densities of air and water.
constexpr double kAirWaterDensity = 0.00125;

// Writes the warning of a head-boundary segment whose imposed level lies below the bottom of
// the surface layer, once per branch for the whole run.
void warn_thin_head_boundaries(int br) {
  if (HEADLOWWARNED(br)) return;
  int i = 0;
  if (UPHEADANY(br) && thin_head_boundary(SEGUP - 1)) {
    i = SEGUP - 1;
  } else if (DNHEADANY(br) && thin_head_boundary(SEGDN + 1)) {
    i = SEGDN + 1;
  } else {
    return;
  }
  write_edited(unit(WRNUNIT), kThinHeadFormat, "Water level imposed at segment ", i, " of branch ",
               br, " lies below the bottom of the surface layer on day ", JDAY,
               "; its surface-cell thickness is limited to ", kMinHeadSurfaceThickness, " m");
  WARNED = true;
  HEADLOWWARNED(br) = true;
}

// The depth decay factor of the last argument: below the depth the wind-wave shear reaches,
// every cell has the floor argument.
KeptValue last_decay;

// Fetch correction of an over-land wind; a fetch too short for the correlation (a factor
// below zero, or past its pole) gives calm water.
double fetch_factor(double fetch) {
  const double x = 0.8 * std::log(fetch * 0.5) - 1.0718;
  const double den = 3.0 * x + 9.2103;
  const double factor = den > 0.0 ? (5.0 * x + 4.6052) / den : 0.0;
  return std::max(0.0, factor);
}

// Cosine of the angle a between the wind and segment i, kept for the wind stress of the
// segment's face (WINDCOSINE).
double wind_cosine(int i, double a) {
  return WINDCOSINE(i)([](double x) { return std::cos(x); }, a);
}

// Wind speed at 10 m, fetch and drag coefficient of segment i.
void segment_wind(int w, int br, int i, double log_height) {
  const double a = PHI(w) - SEGORIENT(i);
  double wind = WINDSPD(w) * WINDSHELT(i) * kLogTenMetres / log_height;
  double fetch = wind_cosine(i, a) >= 0.0 ? DISTUP(i, br) : DISTDN(i, br);
  fetch = std::max(fetch, SEGLEN(i));
  WINDFETCH(i) = fetch;
  // The terms of the fetch alone are kept with it (FETCHFACTOR, FETCHPOWER): it changes only
  // when the wind turns past the segment's cross direction.
  if (WBWINDSW(w)) wind *= FETCHFACTOR(i)(fetch_factor, fetch);
  WINDSEG(i) = wind;
  if (wind < 1.0) {
    WINDDRAG(i) = 0.0;
  } else if (wind < 15.0) {
    WINDDRAG(i) = 0.0005 * std::sqrt(wind);
  } else {
    WINDDRAG(i) = 0.0026;
  }
}

// Momentum and cross flow brought into segment i (face column i) of branch br by the ends of
// the branches that join it.
void junction_terms(int w, int br, int kt, int i) {
  const int kb = KBFACE(i);
  const double dl = DLT * SEGLEN(i);
  for (int j = 1; j <= NBRAN; ++j) {
    LBRJ = j;
    // Upstream end of j at segment i (an imposed level taken from i).
    if (!UPINTERNAL(j) && BRCARD3(j) > 0 && UPJUNCSEG(j) == i) {
      ANGDIFF = SEGORIENT(i) - SEGORIENT(USEG(j));
      if (branch_in_waterbody(j, w)) {
        // Water that leaves j through its upstream boundary face enters i.
        const int f = CUS(j) - 1;
        const double c = std::cos(ANGDIFF), s = std::abs(std::sin(ANGDIFF));
        for (int k = kt; k <= kb; ++k) {
          const double u = U(k, f);
          if (u < 0.0) {
            JUNCMOMX(k, i) += c * std::abs(u) * QUPJOIN(k, j) / dl;
            JUNCQCROSS(k, i) += s * std::abs(QUPJOIN(k, j) / DLT);
          }
        }
      } else {
        // A joining branch of another waterbody brings its momentum through the branch
        // connections, which match its layers to these by elevation.
        upstream_junction_momentum();
      }
    }
    // Downstream end of j at segment i, unless this branch simply continues j.
    if (BRCARD4(j) > 0 && DNJUNCSEG(j) == i) {
      if (BRCARD4(j) == USEG(br) && BRCARD3(br) == DSEG(j)) continue;
      ANGDIFF = SEGORIENT(i) - SEGORIENT(DSEG(j));
      if (branch_in_waterbody(j, w)) {
        const int f = DSEG(j);
        const double c = std::cos(ANGDIFF), s = std::abs(std::sin(ANGDIFF));
        for (int k = kt; k <= kb; ++k) {
          const double u = U(k, f);
          if (u >= 0.0) {
            JUNCMOMX(k, i) += c * u * QDNJOIN(k, j) / dl;
            JUNCQCROSS(k, i) += s * QDNJOIN(k, j) / DLT;
          }
        }
      } else {
        downstream_junction_momentum();
      }
    }
  }
}

double square(double x) { return x * x; }

}  // namespace

void pressure_and_wind_forcing() {
  const int w = LWB, br = LBR, kt = KT;
  const int iu = SEGUP, id = SEGDN, i1 = HYDSEGUP, i2 = HYDSEGDN;
  const double cs = BRCOS(br);
  const double hkt = HLAY(kt, w);

  warn_thin_head_boundaries(br);

  // The junction terms of the branch's columns are accumulated afresh in every pass.
  for (int i = iu - 1; i <= id + 1; ++i) {
    for (int k = 1; k <= NLAY; ++k) {
      JUNCMOMX(k, i) = 0.0;
      JUNCQCROSS(k, i) = 0.0;
    }
  }

  // Hydrostatic pressure at the bottom of every cell, from the top of layer KT.
  for (int i = i1; i <= i2; ++i) {
    double p = GRAV * RHOCELL(kt, i) * hkt * cs;
    PRESSCELL(kt, i) = p;
    for (int k = kt + 1; k <= KBOT(i); ++k) {
      p = p + GRAV * RHOCELL(k, i) * HLAY(k, w) * cs;
      PRESSCELL(k, i) = p;
    }
  }

  // Horizontal pressure gradient at every face.
  for (int i = i1; i <= i2 - 1; ++i) {
    const double fac = PGRADFAC(i);
    HYDQ12(kt, i) = 0.5 * (momentum_surface_width(i) + momentum_surface_width(i + 1)) * fac *
                    (PRESSCELL(kt, i + 1) - PRESSCELL(kt, i)) * hkt;
    for (int k = kt + 1; k <= KBFACE(i); ++k) {
      HYDQ12(k, i) = fac * BHFACE(k, i) *
                     (PRESSCELL(k - 1, i + 1) - PRESSCELL(k - 1, i) + PRESSCELL(k, i + 1) -
                      PRESSCELL(k, i));
    }
  }

  // Wind at 10 m, fetch and drag over the branch and its two boundary segments.
  const double log_height = std::log(WBR18I(w) * 100.0);
  for (int i = iu - 1; i <= id + 1; ++i) segment_wind(w, br, i, log_height);

  // Per face: wind stresses, depth decay of the wind-wave shear, junctions, cross-flow shear.
  const double shear_fac = WBR21E(w) * 0.125;
  for (int i = i1; i <= i2 - 1; ++i) {
    LSG = i;
    const int kb = KBFACE(i);
    const double a = PHI(w) - SEGORIENT(i);
    const double wind = WINDSEG(i);
    const double stress = wind * wind * WINDDRAG(i) * kAirWaterDensity * ICEFREE(i);
    WINDSTRX(i) = wind_cosine(i, a) * stress;
    WINDSTRY(i) = std::abs(std::sin(a)) * stress;

    const double fetch = WINDFETCH(i);
    const double period =
        wind > 0.0 ? 0.0695 * std::pow(wind, 0.534) *
                         FETCHPOWER(i)([](double x) { return std::pow(x, 0.233); }, fetch)
                   : 0.0;
    const double decay_rate = -(PI * PI * 8.0) / (period * GRAV * period + 1e-20);
    for (int k = kt; k <= kb; ++k) {
      // A cell bottom never lies above the surface, so the factor stays at most 1.
      const double arg = std::min(0.0, std::max(-30.0, decay_rate * DEPTHBOT(k, i)));
      WINDDECAY(k, i) = last_decay([](double x) { return std::exp(x); }, arg);
    }

    junction_terms(w, br, kt, i);

    // The shear of the cross flow, kinematic (m^2/s^2) like the wind stress it is added to
    // in the closures: the friction factor times the square of the cross-flow velocity.
    const double len = SEGLEN(i);
    const double qs = JUNCQCROSS(kt, i);
    SURFSTRESS(kt, i) =
        qs == 0.0 ? 0.0 : shear_fac * square(qs / (len * momentum_surface_thickness(i)));
    for (int k = kt + 1; k <= kb; ++k) {
      const double q = JUNCQCROSS(k, i);
      SURFSTRESS(k, i) = q == 0.0 ? 0.0 : shear_fac * square(q / (len * HLAY(k, w)));
    }
  }
}

}  // namespace veldra
