// Total inorganic carbon and the carbonate system: the carbon that algae,
// epiphyton and zooplankton, the decay of organic matter, CBOD and the
// sediment and the sediment oxygen demand take up or release; the exchange
// of carbon dioxide through the water surface; and the pH and the carbon
// dioxide, bicarbonate and carbonate of each cell from its inorganic carbon,
// alkalinity, temperature and dissolved solids or salinity.
#include <cmath>

#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "kinetics/settling.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr double kCarbonMolar = 8.333333333333333e-05;  // g C/m^3 to mol/L
constexpr double kAlkalinityEquivalents = 2e-05;        // g CaCO3/m^3 to eq/L
constexpr double kLn10 = 2.302585092994046;

// 10^x through the exponential (the pH search takes dozens per cell).
inline double ten_to(double x) { return std::exp(kLn10 * x); }

}  // namespace

CarbonateConstants carbonate_constants(double t, double ionic_strength) {
  const double tk = t + 273.15;
  const double l = std::log10(tk);
  const double tk2 = tk * tk;
  const double s = std::sqrt(ionic_strength), is = ionic_strength;
  CarbonateConstants c;
  c.log_kw = -283.971 - 0.05069842 * tk + 13323.0 / tk + 102.24447 * l - 1119669.0 / tk2;
  c.log_k1 = -356.3094 - 0.06091964 * tk + 21834.37 / tk + 126.8339 * l - 1684915.0 / tk2;
  c.log_k2 = -107.8871 - 0.03252849 * tk + 5151.79 / tk + 38.92561 * l - 563713.9 / tk2;
  c.g1 = ten_to(-0.5085 * s / (1.0 + 1.3124 * s) + 0.004745694 + 0.04160762 * is -
                0.009284843 * is * is);
  c.g2 =
      ten_to(-2.034 * s / (1.0 + 1.4765 * s) + 0.01205665 + 0.09715745 * is - 0.02067746 * is * is);
  c.g0 = ten_to(0.0755 * is);
  c.kw = ten_to(c.log_kw) / c.g1;
  c.k1 = ten_to(c.log_k1) * c.g0 / c.g1;
  c.k2 = ten_to(c.log_k2) * c.g1 / c.g2;
  return c;
}

CarbonateSpecies carbonate_species(double tic, double alk, const CarbonateConstants& c,
                                   double previous_ph) {
  const double ct = tic * kCarbonMolar, a = alk * kAlkalinityEquivalents;
  // Hydroxide + bicarbonate + 2 carbonate - hydrogen ion - alkalinity; it
  // falls as the hydrogen-ion activity h rises.
  auto residual = [&](double h) {
    return (c.kw + (h + 2.0 * c.k2) * h * ct * c.k1 / (h * h + (h + c.k2) * c.k1)) / h - a -
           h / c.g1;
  };
  // Stepwise from 2.1 above the previous pH (14 without one), in steps of
  // 1, 0.1 and 0.01 pH: the lowest pH of the grid at which the residual is
  // still positive.
  double x = previous_ph > 0.0 ? -previous_ph - 2.1 : -14.0;
  for (double step : {1.0, 0.1, 0.01}) {
    for (int n = 0; n < 12; ++n) {
      x += step;
      if (residual(ten_to(x)) <= 0.0) break;
    }
    x -= step;
  }
  const double h = ten_to(x);
  CarbonateSpecies out;
  out.ph = -x;
  out.co2 = tic / (1.0 + c.k1 / h + c.k1 * c.k2 / (h * h));
  out.hco3 = tic / (1.0 + h / c.k1 + c.k2 / h);
  out.co3 = tic / (1.0 + h / c.k2 + h * h / (c.k1 * c.k2));
  return out;
}

double carbon_dioxide_saturation(double t, double altitude_factor) {
  return 0.286 * altitude_factor * std::exp(-0.0314 * t);
}

void inorganic_carbon_kinetics() {
  const SavedLoopIndices saved;
  const int w = LWB, kt = KT;
  clear_branch_columns({&FLX71, &FLX72, &TICWORK});
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = kt; k <= KBOT(i); ++k) {
      double cbod = 0.0;
      for (int g = 1; g <= NCBODG; ++g) cbod += CBODDECAY(k, i, g) * CCBOD(k, i, g) * CBODCFR(g);
      TICWORK(k, i) = cbod;
      // Net of respiration and growth: negative where the biota take up carbon.
      for (int j = 1; j <= NALG; ++j)
        if (constituent_computed(CIXALG1 + j - 1))
          FLX71(k, i) += (ARESP(k, i, j) - AGROW(k, i, j)) * ALGCFR(j) * CALG(k, i, j);
      for (int g = 1; g <= NEPIG; ++g)
        if (EPIONWB(w, g))
          FLX72(k, i) += (ERESP(k, i, g) - EGROW(k, i, g)) * EPICFR(g) * EPICONC(k, i, g);
      FLX73(k, i) = STOICHC * ZRESP(k, i) * CZOO(k, i);
      const double decay = FLX49(k, i) + FLX51(k, i) + FLX44(k, i) + FLX46(k, i) + FLX74(k, i);
      STIC(k, i) = TICSODFR(w) * FLX78(k, i) * DOPOSSW(k, i) + FLX71(k, i) + FLX72(k, i) +
                   decay * OMCFR(w) + TICWORK(k, i) + FLX73(k, i);
    }
    if (ICEON(i) || KBOT(i) < kt) continue;
    // The oxygen entry has computed the transfer velocity of this update
    // when oxygen is simulated; otherwise it is computed here, every update.
    if (!DOACTIVE || REAVEL(i) == 0.0) {
      LSG = i;
      reaeration_coefficient();
    }
    const double saturation = carbon_dioxide_saturation(TOLD(kt, i), ALTFAC);
    STIC(kt, i) += (saturation - DQCO2(kt, i)) * REAVEL(i) * 0.923 * surface_settling_factor(i);
  }
}

void ph_carbonate_species() {
  const SavedLoopIndices saved;
  const int w = LWB;
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      const double s = CDSOL(k, i);
      if (FRESHWB(w)) IONSTRENGTH = 2.5e-05 * s;
      if (SALTWB(w)) IONSTRENGTH = 0.00147 + 0.019885 * s + 3.8e-05 * s * s;
      const CarbonateConstants c = carbonate_constants(T2(k, i), IONSTRENGTH);
      const CarbonateSpecies sp = carbonate_species(CTIC(k, i), CALK(k, i), c, DQPH(k, i));
      DQPH(k, i) = sp.ph;
      DQCO2(k, i) = sp.co2;
      DQHCO3(k, i) = sp.hco3;
      DQCO3(k, i) = sp.co3;
    }
  }
}

}  // namespace veldra
