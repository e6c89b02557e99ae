#include "physics/surface_heat.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/fatal.hpp"
#include "output/calendar.hpp"
#include "physics_fixture.hpp"

namespace veldra::test {
namespace {

using SunTest = PhysicsState;
using HeatTest = PhysicsState;

struct Noon {
  double altitude;  // degrees
  double day;       // D of the highest sun
};

// The highest sun of a day, scanned minute by minute.
Noon highest_sun(int day_of_year) {
  DAYCOUNT = day_of_year;
  Noon best{-100.0, 0.0};
  for (int m = 0; m < 1440; ++m) {
    const double d = day_of_year + m / 1440.0;
    sun_position(d);
    if (SUNALT(LWB) > best.altitude) best = {SUNALT(LWB), d};
  }
  return best;
}

TEST_F(SunTest, NoonAltitudeAtFortyNorthFollowsTheDeclination) {
  struct Case {
    int day;
    double declination;  // degrees
  };
  const Case cases[] = {{172, 23.44}, {355, -23.44}, {80, 0.0}, {266, 0.0}};
  WBLAT(1) = 40.0;
  WBLONG(1) = 0.0;
  for (const Case& c : cases) {
    const Noon noon = highest_sun(c.day);
    EXPECT_NEAR(noon.altitude, 90.0 - std::fabs(40.0 - c.declination), 0.3) << "day " << c.day;
    // Solar noon is within the equation of time (under 17 minutes) of 12:00.
    EXPECT_NEAR(noon.day - c.day, 0.5, 17.0 / 1440.0) << "day " << c.day;
  }
}

TEST_F(SunTest, LongitudesAreWestPositiveWithinTheStandardMeridian) {
  WBLAT(1) = 40.0;
  WBLONG(1) = 0.0;
  const Noon greenwich = highest_sun(100);
  WBLONG(1) = 7.5;  // 7.5 degrees west: the sun culminates 30 minutes later
  const Noon west = highest_sun(100);
  EXPECT_NEAR((west.day - greenwich.day) * 1440.0, 30.0, 1.01);
  WBLONG(1) = 90.0;  // on a standard meridian: no correction of the local time
  const Noon meridian = highest_sun(100);
  EXPECT_NEAR((meridian.day - greenwich.day) * 1440.0, 0.0, 1.01);
}

TEST_F(SunTest, DayOfTheYearComesFromTheCalendar) {
  WBLAT(1) = 40.0;
  WBLONG(1) = 0.0;
  // Three years on (2001 and 2002 common), day 903.5 is noon of day 173 of
  // 2003: the same sun as noon of day 173 of 2001.
  CALYEAR = 2001;
  LEAPFLAG = false;
  DAYCOUNT = 173;
  sun_position(173.5);
  const double first_year = SUNALT(1);
  CALYEAR = 2001;
  LEAPFLAG = false;
  DAYCOUNT = 903;
  calendar_date();
  ASSERT_EQ(CALYEAR, 2003);
  ASSERT_EQ(DAYCOUNT, 173);
  sun_position(903.5);
  EXPECT_DOUBLE_EQ(SUNALT(1), first_year);

  // The last day of a year is a December day, not day 0 of the next.
  CALYEAR = 2001;
  LEAPFLAG = false;
  DAYCOUNT = 365;
  sun_position(365.5);
  EXPECT_NEAR(SUNDECL(1) * 57.2957795, -23.1, 0.3);
  const Noon last_day = highest_sun(365);
  EXPECT_NEAR(last_day.altitude, 90.0 - 40.0 - 23.1, 0.3);
  // A counter not yet carried into its year is carried on a copy.
  DAYCOUNT = 366;  // 1 January 2002
  sun_position(366.5);
  EXPECT_NEAR(SUNDECL(1) * 57.2957795, -23.0, 0.3);
  EXPECT_EQ(DAYCOUNT, 366);
  EXPECT_EQ(CALYEAR, 2001);
}

TEST_F(SunTest, ShortWaveIsZeroExactlyWhileTheSunIsDown) {
  WBLAT(1) = 40.0;
  WBLONG(1) = 0.0;
  CLOUD(1) = 3.0;
  int down = 0, up = 0;
  for (int day : {10, 172, 300}) {
    DAYCOUNT = day;
    for (int m = 0; m < 1440; m += 5) {
      SRON(1) = -1.0;
      clear_sky_shortwave(day + m / 1440.0);
      if (SUNALT(1) <= 0.0) {
        EXPECT_EQ(SRON(1), 0.0) << day << " " << m;
        ++down;
      } else {
        EXPECT_GT(SRON(1), 0.0) << day << " " << m;
        ++up;
      }
    }
  }
  EXPECT_GT(down, 100);
  EXPECT_GT(up, 100);

  // Cloud cover 10 leaves 8.4 / 24 of the clear-sky value; at 60 degrees the
  // clear sky gives the polynomial's value.
  DAYCOUNT = 172;
  CLOUD(1) = 0.0;
  clear_sky_shortwave(172.5);
  const double clear = SRON(1);
  const double a = SUNALT(1);
  EXPECT_NEAR(clear, 0.1314 * 24.0 *
                         (2.044 * a + 0.1296 * a * a - 0.001941 * a * a * a +
                          7.591e-06 * a * a * a * a),
              1e-9);
  CLOUD(1) = 10.0;
  clear_sky_shortwave(172.5);
  EXPECT_NEAR(SRON(1) / clear, 8.4 / 24.0, 1e-12);
}

// --------------------------------------------------------------- equilibrium

struct Weather {
  double tair, tdew, wind, sron;
};

void set_weather(const Weather& w) {
  TAIR(1) = w.tair;
  TDEW(1) = w.tdew;
  WINDSPD(1) = w.wind;
  SRON(1) = w.sron;
}

void set_wind_function(int wb, double a, double b, double c, double height) {
  WBR18F(wb) = a;
  WBR18G(wb) = b;
  WBR18H(wb) = c;
  WBR18I(wb) = height;
}

// One step of the equilibrium iteration in degrees Fahrenheit: the exchange
// coefficient K at estimate e and the next estimate.
struct Step {
  double k, next;
};
Step equilibrium_step(double e, double td, double ta, double r, double f) {
  const double tm = (e + td) / 2.0;
  const double beta = 0.255 - 0.0085 * tm + 0.000204 * tm * tm;
  const double k = 15.7 + (beta + 0.26) * f;
  return {k, r / k + (k - 15.7) * (0.26 * ta + beta * td) / ((beta + 0.26) * k)};
}

TEST_F(HeatTest, EquilibriumMeetsItsStoppingRuleAndSensibleBounds) {
  const Weather cases[] = {
      {20.0, 10.0, 3.0, 400.0}, {25.0, 20.0, 1.0, 800.0}, {5.0, -2.0, 8.0, 50.0},
      {30.0, 5.0, 0.5, 0.0},    {-5.0, -10.0, 4.0, 0.0},  {15.0, 14.0, 12.0, 250.0},
  };
  set_wind_function(1, 9.2, 0.46, 2.0, 10.0);
  LSG = 3;
  SHADE(3) = 0.9;
  WINDSHELT(3) = 0.8;
  for (const Weather& w : cases) {
    set_weather(w);
    equilibrium_heat_coefficients();
    const double td = w.tdew * 1.8 + 32.0;
    const double ta = w.tair * 1.8 + 32.0;
    const double wmph = w.wind * 0.8 * std::log(2.0 / 0.003) / std::log(10.0 / 0.003) * 2.23714;
    const double f = 9.2 * 7.60796 + 1.520411 * 0.46 * wmph * wmph;
    const double r = w.sron * 0.9 * 7.60796 + 3.1872e-08 * std::pow(ta + 459.67, 4) - 1801.0;
    const double e = ET(3) * 1.8 + 32.0;
    const Step s = equilibrium_step(e, td, ta, r, f);
    EXPECT_NEAR(CSHE(3), s.k * 0.23659 / 4186000.0, 1e-18);
    // The iteration's own stopping rule, or ten estimates taken.
    if (std::fabs(s.next - e) > 0.05 + 1e-9) {
      double x = td;
      for (int n = 0; n < 10; ++n) x = equilibrium_step(x, td, ta, r, f).next;
      EXPECT_NEAR(e, x, 1e-9) << "tair " << w.tair;
    }
    // Between the cold of a clear night sky and the warmth of full sun.
    EXPECT_GT(ET(3), std::min(w.tair, w.tdew) - 10.0) << "tair " << w.tair;
    EXPECT_LT(ET(3), std::max(w.tair, w.tdew) + 0.03 * w.sron + 5.0) << "tair " << w.tair;
    EXPECT_GT(CSHE(3), 15.7 * 0.23659 / 4186000.0);
    EXPECT_LT(CSHE(3), 1.0e-4);
  }
}

TEST_F(HeatTest, EquilibriumRisesWithAirTemperatureAndRadiation) {
  set_wind_function(1, 9.2, 0.46, 2.0, 2.0);
  LSG = 2;
  SHADE(2) = 1.0;
  WINDSHELT(2) = 1.0;
  double last = -1e9;
  for (double tair : {0.0, 5.0, 10.0, 15.0, 20.0, 25.0, 30.0}) {
    set_weather({tair, 0.0, 3.0, 300.0});
    equilibrium_heat_coefficients();
    EXPECT_GT(ET(2), last + 0.5) << "tair " << tair;
    last = ET(2);
  }
  last = -1e9;
  for (double sron : {0.0, 150.0, 300.0, 450.0, 600.0, 900.0}) {
    set_weather({15.0, 8.0, 3.0, sron});
    equilibrium_heat_coefficients();
    EXPECT_GT(ET(2), last + 0.5) << "sron " << sron;
    last = ET(2);
  }
}

TEST_F(HeatTest, WindFunctionFactorFollowsEachWaterbodysOwnExponent) {
  set_wind_function(1, 9.2, 0.46, 2.0, 10.0);
  set_wind_function(2, 9.2, 0.46, 1.5, 10.0);
  TAIR(2) = 20.0;
  TDEW(2) = 12.0;
  WINDSPD(2) = 5.0;
  SRON(2) = 300.0;
  TAIR(1) = 20.0;
  TDEW(1) = 12.0;
  WINDSPD(1) = 5.0;
  SRON(1) = 300.0;
  LSG = 2;
  SHADE(2) = 1.0;
  WINDSHELT(2) = 1.0;

  LWB = 2;
  equilibrium_heat_coefficients();
  const double alone = ET(2);
  EXPECT_NEAR(WINDFNFACTOR, 7.60796 / std::pow(2.236936, 1.5), 1e-12);
  LWB = 1;
  equilibrium_heat_coefficients();
  EXPECT_EQ(WINDFNFACTOR, 1.520411);
  LWB = 2;
  equilibrium_heat_coefficients();
  EXPECT_EQ(ET(2), alone);  // nothing left from waterbody 1

  // The general factor agrees with the fixed ones of exponents 1 and 2.
  for (double c : {1.0, 2.0}) {
    EXPECT_NEAR(7.60796 / std::pow(2.236936, c), c == 1.0 ? 3.401062 : 1.520411, 2e-6);
  }
}

TEST_F(HeatTest, WindHeightsAtOrBelowOneCentimetreAreFatal) {
  struct Case {
    double height;
    bool fatal;
  };
  const Case cases[] = {{10.0, false}, {0.011, false}, {0.01, true},
                        {0.003, true}, {0.0, true},    {-2.0, true}};
  WBR18I(1) = 10.0;
  for (const Case& c : cases) {
    WBR18I(2) = c.height;
    if (!c.fatal) {
      EXPECT_NO_THROW(check_wind_heights()) << c.height;
      continue;
    }
    try {
      check_wind_heights();
      ADD_FAILURE() << "no fatal error for height " << c.height;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status(), 1);
      const std::string report(e.report());
      EXPECT_NE(report.find("waterbody 2"), std::string::npos) << report;
      EXPECT_NE(report.find("card 18"), std::string::npos) << report;
      char value[32];
      std::snprintf(value, sizeof value, "%.6g", c.height);
      EXPECT_NE(report.find(std::string(" ") + value + " m"), std::string::npos) << report;
    }
  }
}

// ------------------------------------------------------------- surface terms

double vapour_pressure(double t) {
  return t > 0.0 ? std::exp(2.3026 * 7.5 * t / (t + 237.3) + 1.52178834)
                 : std::exp(2.3026 * 9.5 * t / (t + 265.5) + 1.52178834);
}

TEST_F(HeatTest, SurfaceTermsWithTheCardWindFunction) {
  struct Case {
    double ts, tair, tdew, wind;
  };
  const Case cases[] = {{0.0, 5.0, -5.0, 2.0},  {0.001, 5.0, -5.0, 2.0}, {-3.0, -8.0, -12.0, 0.0},
                        {22.0, 18.0, 9.0, 4.5}, {10.0, 25.0, 20.0, 1.0}};
  LWB = 2;
  VIRTEVAPON(2) = false;
  set_wind_function(2, 9.2, 0.46, 2.0, 10.0);
  LSG = 4;
  for (const Case& c : cases) {
    TAIR(2) = c.tair;
    TDEW(2) = c.tdew;
    WIND2M(4) = c.wind;
    surface_heat_terms(c.ts);
    const double f = 9.2 + 0.46 * c.wind * c.wind;
    EXPECT_NEAR(EVAPHEAT(4), (vapour_pressure(c.ts) - vapour_pressure(c.tdew)) * f, 1e-9);
    EXPECT_NEAR(CONDHEAT(4), (c.ts - c.tair) * f * 0.47, 1e-9);
    EXPECT_NEAR(BACKRAD(4), 5.51e-08 * std::pow(c.ts + 273.15, 4), 1e-9);
  }
  surface_heat_terms(0.0);
  EXPECT_NEAR(BACKRAD(4), 306.73, 0.01);
  // The ice and water forms meet at 0 degC: no jump between 0 and 0.001.
  surface_heat_terms(0.001);
  const double evap_water = EVAPHEAT(4);
  surface_heat_terms(0.0);
  EXPECT_NEAR(EVAPHEAT(4), evap_water, 0.01);
}

TEST_F(HeatTest, SurfaceTermsWithFreeConvection) {
  LWB = 1;
  VIRTEVAPON(1) = true;
  LSG = 2;
  // Calm air over colder water: the virtual-temperature difference is
  // negative, raised to 0, so there is no exchange by the wind function.
  TAIR(1) = 25.0;
  TDEW(1) = 15.0;
  WIND2M(2) = 0.0;
  surface_heat_terms(10.0);
  EXPECT_EQ(EVAPHEAT(2), 0.0);
  EXPECT_EQ(CONDHEAT(2), 0.0);

  // Warm water under cool air, with and without wind.
  for (double w : {0.0, 3.0}) {
    TAIR(1) = 5.0;
    TDEW(1) = 0.0;
    WIND2M(2) = w;
    const double ts = 20.0;
    surface_heat_terms(ts);
    const double es = vapour_pressure(ts), ea = vapour_pressure(0.0);
    const double tvs = (ts + 273.0) / (1.0 - 0.378 * es / 760.0);
    const double tva = (5.0 + 273.0) / (1.0 - 0.378 * ea / 760.0);
    const double dtv = std::max(tvs - tva, 0.0084 * w * w * w);
    const double f = 3.59 * std::pow(dtv, 0.3333) + 4.26 * w;
    EXPECT_NEAR(EVAPHEAT(2), (es - ea) * f, 1e-9) << w;
    EXPECT_NEAR(CONDHEAT(2), (ts - 5.0) * f * 0.47, 1e-9) << w;
  }
}

}  // namespace
}  // namespace veldra::test
