// Light in the water column: the extinction of each cell and the light limit
// of algae and epiphyton, the Steele function (I/Is) exp(1 - I/Is) averaged
// over the thickness of the cell.
#include <algorithm>
#include <cmath>

#include "kinetics/kinetics.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr double kE = 2.718282;

// Below this optical thickness the average is taken as its limit for a
// vanishing extinction (the difference of the two exponentials would lose
// all its digits, and at zero it is 0/0).
constexpr double kThinOptical = 1e-9;

}  // namespace

double light_extinction(int k, int i) {
  const int w = LWB;
  double e = EXTWATER(w);
  if (!WQON) return e;
  // Organic particles and zooplankton shade the water also where the
  // extinction of the water comes from a file.
  e += (CLPOM(k, i) + CRPOM(k, i) + CZOO(k, i)) * EXTORG(w);
  if (!WBCON(w)) {
    double solids = 0.0;
    for (int j = 1; j <= NSSG; ++j) solids += CSS(k, i, j);
    e += EXTISS(w) * solids;
    for (int j = 1; j <= NALG; ++j) e += ALGEXT(j) * CALG(k, i, j);
  }
  return e;
}

double steele_light_average(double xt, double e, double depth, double h, double& xb) {
  const double optical = e * depth;
  xb = xt * std::exp(-optical);
  const double average = std::fabs(optical) < kThinOptical
                             ? kE * xt * std::exp(-xt) * depth / h
                             : kE * (std::exp(-xb) - std::exp(-xt)) / (e * h);
  // The rounded constant e lifts the peak of the function 6e-8 above 1; a
  // limit above 1 would make the excretion (1 - limit) negative.
  return std::min(1.0, average);
}

void light_limits(int i, double isat, const Array<double, 3>& limit, int g) {
  const int w = LWB, kt = KT;
  double xt = (1.0 - SWSURFFR(w)) * SRON(w) * SHADE(i) / isat;
  double xb = 0.0;
  limit(kt, i, g) =
      steele_light_average(xt, light_extinction(kt, i), DEPTHBOT(kt, i), HKTSEG(i), xb);
  for (int k = kt + 1; k <= KBOT(i); ++k) {
    xt = xb;
    const double h = HLAY(k, w);
    limit(k, i, g) = steele_light_average(xt, light_extinction(k, i), h, h, xb);
  }
}

}  // namespace veldra
