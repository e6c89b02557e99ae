// Ice cover of a branch: growth and melt of the ice of every segment and the
// heat that the ice takes from or gives to the surface cell.
#include <algorithm>
#include <cmath>

#include "main/heat_layers/heat_stages.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr double kIceConductivity = 2.12;             // W/(m degC)
constexpr double kIceResistivity = 0.4716981132075471;  // 1 / kIceConductivity
constexpr double kIceGrowth = 3.273403726963929e-09;  // 1 / (ice density x latent heat), m^3/J
// Water heat per unit volume and degree over ice density times latent heat.
constexpr double kSupercoolIce = 1.3702468001071006e-05;
constexpr double kWaterHeatCapacity = 4186.0;          // J/(kg degC)
constexpr double kAirSideRadiation = 5.65e-08;         // air-side resistance: this over CSHE x 0.2367
constexpr double kAirSideScale = 0.2367;
constexpr double kShortwaveScale = 0.94;
constexpr double kSurfaceMelt = 958594.0;
constexpr double kWaterToIce = 2.392e-07;  // water-to-ice heat per degree, m/s
constexpr double kMinIce = 0.005;           // thinnest ice of the detailed model, m
constexpr double kIterationStep = 0.002;    // degC per W/m^2
constexpr double kIterationTolerance = 1.0;  // W/m^2
constexpr int kIterationPasses = 499;

// Heat given to the surface cell of segment i (degC m^3/s) and its branch term.
inline void heat_to_water(int kt, int i, int jb, double q, double dlt) {
  TSSHEAT(kt, i) += q;
  HEATICEB(jb) += q * dlt;
}

inline void set_ice_flags(int i) {
  ICEON(i) = ICETH(i) > 0.0;
  ICEFREE(i) = ICEON(i) ? 0.0 : 1.0;
}

// Simple model: the ice grows with the heat conducted through the ice and
// the air-side layer to an air at the equilibrium temperature, less the heat
// the water gives to the ice, and melts when that balance turns.
void simple_ice(int jb, int i, int kt, double dlt) {
  const double t = TOLD(kt, i);
  const double h = ICETH(i);
  // No exchange coefficient yet (no surface exchange computed): no flux
  // through the air side.
  const double out = CSHE(i) > 0.0
                         ? (0.0 - ET(i)) / (kAirSideRadiation / (CSHE(i) * kAirSideScale) + h * kIceResistivity)
                         : 0.0;
  const double grown = h + dlt * kIceGrowth * (out - t);
  ICETH(i) = std::max(0.0, grown);
  set_ice_flags(i);
  if (ICEON(i)) heat_to_water(kt, i, jb, (0.0 - t) * BWIDTH(KTSEG(i), i) * SEGLEN(i) * kWaterToIce, dlt);
}

// Detailed model: ice from supercooled water, the ice-surface temperature from
// the balance of the conduction through the ice with the surface heat terms,
// surface melt, growth at the top, short-wave through the ice, melt from below
// and the season rule.
void detailed_ice(int w, int jb, int i, int kt, double dlt) {
  const double t = TOLD(kt, i);
  const double h = ICETH(i);
  const double b = BWIDTH(KTSEG(i), i);
  const double len = SEGLEN(i);
  double grow_top = 0.0, melt_surface = 0.0, change_bottom = 0.0;
  double latent = 0.0;  // latent heat of the ice formed in this step, given to the water

  if (t < 0.0 && !ICEON(i)) {
    // Supercooled open water freezes; the cooling below 0 comes back to the
    // water as latent heat.
    const double v = t * RHOCELL(kt, i) * HKTSEG(i);
    change_bottom = -v * kSupercoolIce;
    if (change_bottom >= kMinIce) {
      latent = -(v * b * kWaterHeatCapacity / (HEATCAPVOL * dlt)) * len;
      heat_to_water(kt, i, jb, latent, dlt);
    } else {
      change_bottom = 0.0;
    }
  }

  if (ICEON(i) && h > 0.0) {
    const double albedo = WBR19C(w);
    const double absorbed_fraction = WBR19E(w);
    // Short-wave absorbed at the ice surface, W/m^2.
    const double absorbed = (1.0 - albedo) * (SRON(w) / kShortwaveScale) * SHADE(i) * absorbed_fraction;
    // The fixed step converges for ice of the model's thickness; thinner ice
    // (an initial thickness) takes the step of the conduction term, so the
    // iteration cannot run away.
    const double step = std::min(kIterationStep, h * kIceResistivity);
    double ts = TAIR(w);
    double residual = 2.0;
    for (int n = 0; n < kIterationPasses && std::fabs(residual) > kIterationTolerance; ++n) {
      surface_heat_terms(ts);
      RNET(i) = absorbed + SKYLWRAD(w) - RBACK(i) - REVAP(i) - RCOND(i);
      residual = (0.0 - ts * kIceConductivity) / h + RNET(i);
      if (std::fabs(residual) > kIterationTolerance) ts += step * residual;
    }

    // Short-wave through the ice into the water.
    heat_to_water(kt, i, jb,
                  (1.0 - absorbed_fraction) * (1.0 - albedo) * (len * SRON(w) / (HEATCAPVOL * kShortwaveScale)) *
                      SHADE(i) * std::exp(-WBR19F(w) * h) * b,
                  dlt);
    if (ts > 0.0) {
      // The ice surface cannot be warmer than 0: the excess melts ice.
      melt_surface = -(ts * h * kSurfaceMelt) * kIceGrowth;
      ts = 0.0;
    }
    if (ts < 0.0) grow_top = ((0.0 - ts * kIceConductivity) / h) * dlt * kIceGrowth;
    if (t > 0.0) {
      change_bottom = -(dlt * WBR19D(w) * t * kIceGrowth);
      heat_to_water(kt, i, jb, (0.0 - t) * WBR19D(w) * b * len * kWaterToIce, dlt);
    }
  }

  const double grown = melt_surface + h + grow_top + change_bottom;
  ICETH(i) = grown >= kMinIce ? grown : 0.0;
  if (ICESEASON && !ICEINBR(jb) && !COLDCOL(i)) {
    // Season rule: no ice where neither the column is cold nor the branch covered. Ice
    // that formed in this step and is cleared takes back the latent heat it gave.
    ICETH(i) = 0.0;
    if (latent != 0.0) heat_to_water(kt, i, jb, -latent, dlt);
  }
  set_ice_flags(i);
}

}  // namespace

void ice_cover() {
  const int w = LWB;
  if (!ICECALCWB(w) || HEATOFF(w)) return;
  const int jb = LBR;
  const int kt = KT;
  const double dlt = DLT;
  const int first = SEGUP;
  const int last = SEGDN;

  // Flags of the season rule: columns at or below WBR19H, a branch covered
  // by ice of at least WBR19G.
  const double cold = WBR19H(w);
  const double thick = WBR19G(w);
  bool covered = true;
  for (int i = first; i <= last; ++i) {
    bool c = true;
    for (int k = kt; k <= KBOT(i); ++k) {
      if (TOLD(k, i) > cold) {
        c = false;
        break;
      }
    }
    COLDCOL(i) = c;
    if (ICETH(i) < thick) covered = false;
  }
  ICEINBR(jb) = covered;

  const bool detailed = ICEDETAIL(w);
  for (int i = first; i <= last; ++i) {
    LSG = i;
    if (detailed) {
      detailed_ice(w, jb, i, kt, dlt);
    } else {
      simple_ice(jb, i, kt, dlt);
    }
  }
}

}  // namespace veldra
