// Surface heat budget of a branch: the exchange of the water surface with the
// atmosphere, the short-wave that penetrates the column, and the exchange with
// the sediment, all as heat sources of the cells (degC m^3/s).
#include <cmath>

#include "kinetics/kinetics.hpp"
#include "main/heat_layers/heat_stages.hpp"
#include "physics/shade.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Width ratio b_below / b_above of two stacked cells, 0 when the upper cell
// has no width (no light passes a cell without water).
inline double width_ratio(double b_below, double b_above) {
  return b_above > 0.0 ? b_below / b_above : 0.0;
}

// Incoming long-wave radiation from the sky, W/m^2, at air temperature ta
// (degC) and cloud cover c (0 to 10): the emissivity of a clear sky of Idso
// and Jackson below 5 degC, of Swinbank from 5 degC up, raised for cloud.
double sky_longwave(double ta, double c) {
  const double cloud = 1.0 + 0.0017 * c * c;
  const double tk = ta + 273.15;
  const double tk2 = tk * tk;
  if (ta < 5.0) return cloud * (1.0 - 0.261 * std::exp(-ta * ta * 0.000777)) * (tk2 * tk2) * 5.4514e-08;
  return cloud * (tk2 * tk2 * tk2) * 5.1507e-13;
}

// Short-wave penetration of open-water segment i (surface layer kt, bottom
// layer kb, surface width bs, length len) of branch jb: the part that leaves
// the surface cell is taken from it and absorbed by the layers below, the
// part that reaches the bottom under each cell returned to that cell by the
// fraction WBR21F.
void shortwave_penetration(int w, int jb, int i, int kt, int kb, bool one_layer, double bs,
                           double len, double dlt) {
  const double sw = SRON(w) * SHADE(i) / HEATCAPVOL;  // degC m/s
  if (sw == 0.0) return;
  const double back = WBR21F(w);
  const double s = std::exp(-light_extinction(kt, i) * DEPTHBOT(kt, i)) * (1.0 - SWSURFFR(w)) * sw * bs * len;
  TSSHEAT(kt, i) -= s;
  if (one_layer) {
    const double r = s * back;
    TSSHEAT(kt, i) += r;
    HEATSEB(jb) += (r - s) * dlt;
    return;
  }
  const double pass = width_ratio(BWIDTH(kt + 1, i), bs);
  const double r = (1.0 - pass) * s * back;
  TSSHEAT(kt, i) += r;
  HEATSEB(jb) += (r - s) * dlt;

  double si = s * pass;
  for (int k = kt + 1; k <= kb; ++k) {
    const double x = -light_extinction(k, i) * HLAY(k, w);
    // Kept per layer (LAYERTRANSMIT): the same in every segment without water quality.
    const double so = si * LAYERTRANSMIT(k)([](double a) { return std::exp(a); }, x);
    double g;
    if (k == kb) {
      g = (si - so) + so * back;
    } else {
      const double down = width_ratio(BWIDTH(k + 1, i), BWIDTH(k, i));
      g = (si - so) + (1.0 - down) * so * back;
      si = so * down;
    }
    TSSHEAT(k, i) += g;
    HEATSEB(jb) += g * dlt;
  }
}

// Sediment heat exchange of segment i: every cell exchanges with the sediment
// at WBR21D through the bottom width it exposes.
void sediment_exchange(int w, int jb, int i, int kt, int kb, bool one_layer, double bs, double len,
                       double dlt) {
  const double coef = WBR21C(w) / HEATCAPVOL * len;
  if (coef == 0.0) return;
  const double ts = WBR21D(w);
  if (one_layer) {
    const double q = (ts - TOLD(kt, i)) * coef * bs;
    TSSHEAT(kt, i) += q;
    HEATSWB(jb) += q * dlt;
    return;
  }
  double q = (ts - TOLD(kt, i)) * coef * (bs - BWIDTH(kt + 1, i));
  TSSHEAT(kt, i) += q;
  HEATSWB(jb) += q * dlt;
  for (int k = kt + 1; k < kb; ++k) {
    q = (ts - TOLD(k, i)) * coef * (BWIDTH(k, i) - BWIDTH(k + 1, i));
    TSSHEAT(k, i) += q;
    HEATSWB(jb) += q * dlt;
  }
  q = (ts - TOLD(kb, i)) * coef * BWIDTH(kb, i);
  TSSHEAT(kb, i) += q;
  HEATSWB(jb) += q * dlt;
}

}  // namespace

void surface_radiation() {
  const int w = LWB;
  if (HEATOFF(w)) return;
  if (!SRONREAD(w)) clear_sky_shortwave(JDAY);
  // The detailed ice model balances the ice surface with the same long-wave
  // input as the term-by-term method.
  if (HEATTERM(w) || (ICECALCWB(w) && ICEDETAIL(w))) SKYLWRAD(w) = sky_longwave(TAIR(w), CLOUD(w));
}

void surface_heat_budget() {
  const int w = LWB;
  if (HEATOFF(w)) return;
  const int jb = LBR;
  const int kt = KT;
  const bool term = HEATTERM(w);
  // Ice follows the weather whatever the method of the open water.
  const bool ice = ICECALCWB(w);
  const double dlt = DLT;

  for (int i = CUS(jb); i <= DSEG(jb); ++i) {
    LSG = i;
    if (SHADEDYN(i)) segment_shade_factor();
    const bool open = !ICEON(i);
    if (ice || (open && !term)) equilibrium_heat_coefficients();

    const int kb = KBOT(i);
    const bool one_layer = ONELAYER(i) || kb <= kt;
    const double bs = BWIDTH(KTSEG(i), i);
    const double len = SEGLEN(i);

    if (open) {
      double q;
      if (term) {
        surface_heat_terms(TOLD(kt, i));
        RSHORT(i) = SRON(w) * SHADE(i);
        RNET(i) = RSHORT(i) + SKYLWRAD(w) - RBACK(i) - REVAP(i) - RCOND(i);
        q = RNET(i) / HEATCAPVOL * bs * len;
      } else {
        q = (ET(i) - TOLD(kt, i)) * CSHE(i) * bs * len;
      }
      TSSHEAT(kt, i) += q;
      HEATSEB(jb) += q * dlt;
      shortwave_penetration(w, jb, i, kt, kb, one_layer, bs, len, dlt);
    }
    sediment_exchange(w, jb, i, kt, kb, one_layer, bs, len, dlt);
  }
}

}  // namespace veldra
