#include "physics/surface_heat.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/fatal.hpp"
#include "core/kept_value.hpp"
#include "output/calendar.hpp"
#include "state/dimensions.hpp"
#include "state/hydro.hpp"
#include "state/loop_indices.hpp"
#include "state/schedules.hpp"
#include "state/waterbodies.hpp"

namespace veldra {

namespace {

// Meters per second to miles per hour, as the unit factors of b below assume.
constexpr double kMphPerMs = 2.236936;

}  // namespace

void sun_position(double D) {
  const int w = LWB;
  // Day of the year from the calendar; a counter not yet carried into its
  // year is carried here on a copy.
  int jd = DAYCOUNT;
  int year = CALYEAR;
  bool leap = LEAPFLAG;
  carry_day_into_year(jd, year, leap);
  const double day = static_cast<double>(jd);

  // Local standard time of day, hours, and the standard meridian, degrees.
  const double h = (D - std::floor(D)) * 24.0;
  const double sm = std::trunc(WBLONG(w) * 0.06666666666666667) * 15.0;

  EQTIME = 0.17 * std::sin(PI * (day - 80.0) * 0.010723860589812333) -
           0.129 * std::sin(PI * (day - 8.0) * 0.005633802816901409);
  HOURANG(w) = 0.261799 * (h - (WBLONG(w) - sm) * 0.0666667 + EQTIME) - 3.141588;

  // Declination as a Fourier series in the day angle (Spencer).
  const double g = PI * (day - 1.0) * 0.005479452054794521;
  SUNDECL(w) = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) -
               0.006758 * std::cos(2.0 * g) + 0.000907 * std::sin(2.0 * g) -
               0.002697 * std::cos(3.0 * g) + 0.00148 * std::sin(3.0 * g);

  const double lat = WBLAT(w) * 0.0174533;
  double s = std::sin(lat) * std::sin(SUNDECL(w)) +
             std::cos(lat) * std::cos(SUNDECL(w)) * std::cos(HOURANG(w));
  // Rounding may carry the sine just past 1 at a pole or with the sun overhead.
  if (s > 1.0) s = 1.0;
  if (s < -1.0) s = -1.0;
  SUNALT(w) = std::asin(s) * 57.2957795;
}

void clear_sky_shortwave(double D) {
  sun_position(D);
  const int w = LWB;
  const double a = SUNALT(w);
  if (a <= 0.0) {
    SRON(w) = 0.0;
    return;
  }
  const double c = CLOUD(w);
  SRON(w) = 0.1314 * (24.0 - 0.156 * c * c) *
            (((7.591e-06 * a - 0.001941) * a + 0.1296) * a + 2.044) * a;
}

namespace {

// Equilibrium temperature (degC), coefficient of surface heat exchange (m/s) and the unit
// factor of the wind function b.
struct Equilibrium {
  double et = 0.0, cshe = 0.0, windfn = 0.0;
};

// The equilibrium of a segment from the dew-point and air temperatures (degC), the short-wave
// radiation that reaches it (W/m^2), its sheltered wind at the measurement height (m/s), that
// height (m) and the wind function a + b W^c.
Equilibrium equilibrium(double tdew, double tair, double shortwave, double wind, double height,
                        double a, double b, double c) {
  Equilibrium q;

  // Degrees Fahrenheit and BTU per square foot and day (7.60796 per W/m^2).
  const double td = tdew * 1.8 + 32.0;
  const double ta = tair * 1.8 + 32.0;
  const double sw = shortwave * 7.60796;

  // Wind at 2 m in mph from the wind at the measurement height, logarithmic
  // profile over a roughness of 0.003 m.
  const double wmph = wind_at_2m(wind, height) * 2.23714;

  // Unit factor of b for this waterbody's exponent c: 7.60796 / 2.236936^c.
  if (c == 1.0) {
    q.windfn = 3.401062;
  } else if (c == 2.0) {
    q.windfn = 1.520411;
  } else {
    q.windfn = 7.60796 / std::pow(kMphPerMs, c);
  }
  const double f = a * 7.60796 + q.windfn * b * std::pow(wmph, c);

  const double tak = ta + 459.67;
  const double r = sw + 3.1872e-08 * (tak * tak) * (tak * tak) - 1801.0;

  // Fixed-point iteration from the dew point; an estimate is kept when the
  // next one differs from it by 0.05 F or less, or when it is the tenth new one.
  double e = td;
  double k = 0.0;
  for (int n = 0;; ++n) {
    const double tm = 0.5 * (e + td);
    const double beta = 0.255 - 0.0085 * tm + 0.000204 * tm * tm;
    k = 15.7 + (beta + 0.26) * f;
    if (n == 10) break;
    const double next = r / k + (k - 15.7) * (0.26 * ta + beta * td) / ((beta + 0.26) * k);
    if (std::fabs(next - e) <= 0.05) break;
    e = next;
  }
  q.et = e * 0.5555555555555556 - 17.77777777777778;
  q.cshe = k * 0.23659 / HEATCAPVOL;
  return q;
}

// The equilibrium of the last weather asked for: the segments of a step under the same
// shade and wind shelter share it.
Kept<Equilibrium, 8> last_equilibrium;

}  // namespace

void equilibrium_heat_coefficients() {
  const int w = LWB;
  const int i = LSG;
  const Equilibrium& q =
      last_equilibrium(equilibrium, TDEW(w), TAIR(w), SRON(w) * SHADE(i),
                       WINDSPD(w) * WINDSHELT(i), WBR18I(w), WBR18F(w), WBR18G(w), WBR18H(w));
  WINDFNFACTOR = q.windfn;
  ET(i) = q.et;
  CSHE(i) = q.cshe;
}

void surface_heat_terms(double TS) {
  const int w = LWB;
  const int i = LSG;
  const double ea = saturation_vapour_pressure(TDEW(w));
  const double es = saturation_vapour_pressure(TS);
  const double wind = WIND2M(i);

  double f;
  if (VIRTEVAPON(w)) {
    // Forced convection plus free convection from the difference of the
    // virtual temperatures of the surface and the air (0.378 / 760).
    const double tvs = (TS + 273.0) / (1.0 - 0.0004973684210526315 * es);
    const double tva = (TAIR(w) + 273.0) / (1.0 - 0.0004973684210526315 * ea);
    double dtv = tvs - tva;
    const double floor_dtv = 0.0084 * wind * wind * wind;
    if (dtv < floor_dtv) dtv = floor_dtv;
    if (dtv < 0.0) dtv = 0.0;
    f = 3.59 * std::pow(dtv, 0.3333) + 4.26 * wind;
  } else {
    f = WBR18F(w) + WBR18G(w) * std::pow(wind, WBR18H(w));
  }

  EVAPHEAT(i) = (es - ea) * f;
  CONDHEAT(i) = (TS - TAIR(w)) * f * 0.47;
  const double tk = TS + 273.15;
  BACKRAD(i) = 5.51e-08 * (tk * tk) * (tk * tk);
}

void check_wind_heights() {
  for (int j = 1; j <= NWBOD; ++j) {
    const double z = WBR18I(j);
    if (z > kMinWindHeight) continue;
    char value[32];
    std::snprintf(value, sizeof value, "%.6g", z);
    fatal_input("Fatal error: file \"vd_con.npt\", card 18, waterbody " + std::to_string(j) +
                ": the wind measurement height " + value +
                " m must be greater than 0.01 m");
  }
}

}  // namespace veldra
