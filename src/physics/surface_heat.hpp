// Surface heat exchange: the sun's position and the clear-sky short-wave
// radiation, the equilibrium temperature with the coefficient of surface heat
// exchange, and the individual heat terms at a given surface temperature.
//
// Angles: latitudes and longitudes in degrees, longitudes positive WEST of
// Greenwich (a site at 97 degrees west has WBLONG = 97); the sun's hour angle,
// declination and azimuth in radians, its altitude in degrees.
//
// The routines work on the current waterbody LWB and segment LSG set by the
// caller; they allocate nothing and may run for every segment of every step.
#pragma once

#include <cmath>

#include "core/array.hpp"
#include "state/heat.hpp"

namespace veldra {

// Sun position of each waterbody, left by the last computation for it (the
// shade computation reads them). One storage with the model's arrays
// SHADEWB1..3.
inline Array<double, 1>& HOURANG = SHADEWB1;  // NWBOD: hour angle, rad, negative before solar noon
inline Array<double, 1>& SUNDECL = SHADEWB2;  // NWBOD: solar declination, rad
inline Array<double, 1>& SUNALT = SHADEWB3;   // NWBOD: altitude above the horizon, degrees

// Equation of time of the last sun-position computation, hours.
inline double EQTIME = 0.0;

// Unit factor that turns the wind-function factor b (W/m^2 per mmHg per
// (m/s)^c) into the units of the equilibrium computation (BTU/ft^2/day per
// mmHg per mph^c); set from the exponent c of the waterbody at every call.
inline double WINDFNFACTOR = 0.0;

// Lowest wind-measurement height accepted on the heat-exchange card, m: the
// wind profiles divide by the logarithm of the height over a roughness of up
// to 0.01 m.
inline constexpr double kMinWindHeight = 0.01;

// Logarithmic wind profile over a roughness length of 0.003 m: ln(2 / 0.003)
// and 1 / 0.003 m.
inline constexpr double kWindLogTwoMetres = 6.502290170873972;
inline constexpr double kInverseRoughness = 333.3333333333333;

// Wind speed at 2 m above the water from the speed SPEED measured at HEIGHT
// metres (above 0.003 m) on that profile.
inline double wind_at_2m(double speed, double height) {
  return speed * kWindLogTwoMetres / std::log(kInverseRoughness * height);
}

// Saturation vapour pressure, mmHg, over water above 0 degC and over ice at or below it
// (both forms give the same value at 0 degC).
inline double saturation_vapour_pressure(double t) {
  if (t > 0.0) return std::exp(2.3026 * 7.5 * t / (t + 237.3) + 1.52178834);
  return std::exp(2.3026 * 9.5 * t / (t + 265.5) + 1.52178834);
}

// Barometric altitude factor of a water surface at elevation E (m): the air pressure
// there as a share of the pressure at sea level, (1 - 2.257336343115124e-05 E)^5.25.
// It scales the gas saturation of the water.
inline double altitude_pressure_factor(double e) {
  return std::pow(1.0 - 2.257336343115124e-05 * e, 5.25);
}

// Saturation concentration of dissolved oxygen, g/m^3, at water temperature t
// (degC) under the pressure factor p (normally the altitude factor): fresh
// water, and with `salt` the salinity s (otherwise unused) lowers it.
inline double oxygen_saturation(double t, double s, double p, bool salt) {
  const double fresh = std::exp(7.7117 - 1.31403 * std::log(t + 45.93)) * p;
  if (!salt) return fresh;
  const double ta = t + 273.15;
  return std::exp(std::log(fresh) - s * (0.017674 - 10.754 / ta + 2140.7 / (ta * ta)));
}

// Sun position of waterbody LWB at day D: EQTIME, HOURANG(LWB),
// SUNDECL(LWB), SUNALT(LWB). The day of the year is the calendar's DAYCOUNT
// of year CALYEAR (kept current by calendar_date; a counter outside the
// year is carried into its year first, the calendar state left unchanged);
// the time of day is the fraction of D. The standard meridian is the
// multiple of 15 degrees at or below the longitude (toward zero).
void sun_position(double D);

// Sun position (sun_position) and the short-wave radiation SRON(LWB) under
// the cloud cover CLOUD(LWB) (0 to 10): 0.0 whenever the sun is at or below
// the horizon.
void clear_sky_shortwave(double D);

// Equilibrium temperature ET(LSG) (degC) and coefficient of surface heat
// exchange CSHE(LSG) (m/s) of segment LSG from the meteorology of waterbody
// LWB (TAIR, TDEW, SRON, WINDSPD at height WBR18I), the segment's SHADE and
// WINDSHELT, and the wind function a + b W^c (WBR18F, WBR18G, WBR18H).
void equilibrium_heat_coefficients();

// Evaporative heat flux EVAPHEAT(LSG), conductive heat flux CONDHEAT(LSG)
// and back radiation BACKRAD(LSG), W/m^2, at the surface temperature TS
// (degC), with the wind at 2 m WIND2M(LSG); VIRTEVAPON(LWB) selects the
// built-in wind function with free convection instead of a + b W^c.
void surface_heat_terms(double TS);

// Start-up check of the wind-measurement heights: a WBR18I of 0.01 m or less
// for any waterbody is a fatal input error naming the waterbody and value.
void check_wind_heights();

}  // namespace veldra
