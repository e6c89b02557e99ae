#include "physics/shade.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "physics_fixture.hpp"

namespace veldra::test {
namespace {

constexpr double kDeg = 0.0174532925199433;

// Segment 2 of branch 1 (waterbody 1, surface layer 2): water surface at
// 99.5 m, 6 m wide; the left bank's vegetation tops at 109.5 m, 4 m from the
// centre line, the right bank's at 101.5 m, 3 m from it. With the sun at 45
// degrees a shadow is as long as the vegetation is high above the water.
class ShadeTest : public PhysicsState {
 protected:
  void SetUp() override {
    PhysicsState::SetUp();
    LWB = 1;
    LBR = 1;
    LSG = 2;
    KT = 2;
    SRONREAD(1) = false;
    WBLAT(1) = 0.0;
    BRANGLE(1) = 0.0;
    ELTOP(2, 2) = 100.0;
    Z(2) = 0.5;
    KTSEG(2) = 2;
    BWIDTH(2, 2) = 6.0;
    VEGTOPL(2) = 109.5;
    VEGDISTL(2) = 4.0;
    VEGDENSLIN(2) = 0.9;
    VEGDENSLOUT(2) = 0.6;
    VEGTOPR(2) = 101.5;
    VEGDISTR(2) = 3.0;
    VEGDENSRIN(2) = 0.95;
    VEGDENSROUT(2) = 0.8;
    LEAFDAY1(2) = 100.0;
    LEAFDAY2(2) = 200.0;
    DAYCOUNT = 50;
    for (int k = 1; k <= 18; ++k) TOPOANG(2, k) = 0.05;
    SEGORIENT(2) = 2.0 * PI;  // the axis points north
    sun_east(45.0);
  }

  // The sun due east (a morning sun over the equator at zero declination).
  static void sun_east(double altitude) {
    WBLAT(1) = 0.0;
    SUNDECL(1) = 0.0;
    HOURANG(1) = -0.5;
    SUNALT(1) = altitude;
  }

  // A sun whose azimuth cosine is `c` (clamped to 1 by the routine when
  // larger), before noon or after it.
  static void sun_with_azimuth_cosine(double c, double altitude, bool afternoon) {
    WBLAT(1) = 0.0;
    SUNALT(1) = altitude;
    HOURANG(1) = afternoon ? 0.0 : -1e-9;
    const double s = c * std::cos(altitude * kDeg);
    SUNDECL(1) = std::asin(s > 1.0 ? 1.0 : s);
  }

  // A call with the sun elsewhere (south-west at 30 degrees north, a low
  // terrain), then TOPOHORIZ and SUNBANK set to values no call leaves.
  static void earlier_call_elsewhere() {
    WBLAT(1) = 30.0;
    SUNDECL(1) = 0.2;
    HOURANG(1) = 0.7;
    SUNALT(1) = 40.0;
    segment_shade_factor();
    SUNBANK = 'X';
    TOPOHORIZ = -1.0;
    sun_east(45.0);
  }
};

// Left bank in view: the shadow (10 m long, 1 m from the water) covers the
// whole 6 m: 1 - 0.6. Right bank: 2 m long (at the routine's 45 degrees),
// reaching the water directly: 1 - 2 / 6 x 0.8.
constexpr double kLeftShade = 0.4;
const double kRightShade = 1.0 - 2.0 / std::tan(45.0 * 0.0174532925239284) / 6.0 * 0.8;

struct ShadeCase {
  const char* name;
  std::function<void()> setup;
  double expected;
};

TEST_F(ShadeTest, EveryAngleAndEdgeGivesADefinedShade) {
  const ShadeCase cases[] = {
      {"sun east, axis north: left bank", [] {}, kLeftShade},
      {"orientation 0 is the same as 2 pi", [] { SEGORIENT(2) = 0.0; }, kLeftShade},
      {"orientation 4 pi is the same as 2 pi", [] { SEGORIENT(2) = 4.0 * PI; }, kLeftShade},
      {"axis south: right bank", [] { SEGORIENT(2) = PI; }, kRightShade},
      {"orientation -pi is the same as pi", [] { SEGORIENT(2) = -PI; }, kRightShade},
      {"sun exactly along the axis", [] { SEGORIENT(2) = std::acos(0.0); }, 1.0},
      {"altitude exactly 0", [] { SUNALT(1) = 0.0; }, 0.0},
      {"altitude below the horizon", [] { SUNALT(1) = -3.0; }, 0.0},
      {"behind the terrain", [] { TOPOANG(2, 5) = 0.9; TOPOANG(2, 6) = 0.9; }, 0.1},
      {"zero width, shadow reaching the channel", [] { BWIDTH(2, 2) = 0.0; }, kLeftShade},
      {"zero width, shadow short of the channel",
       [] {
         BWIDTH(2, 2) = 0.0;
         VEGDISTL(2) = 20.0;
       },
       1.0},
      {"vegetation top below the water", [] { VEGTOPL(2) = 99.0; }, 1.0},
      {"in leaf", [] { DAYCOUNT = 150; }, 1.0 - 0.9},
      {"azimuth exactly 0 before noon, terrain at 0 degrees",
       [] {
         TOPOANG(2, 1) = 1.2;
         sun_with_azimuth_cosine(1.5, 60.0, false);
       },
       0.1},
      {"azimuth exactly 2 pi after noon, terrain at 0 degrees",
       [] {
         TOPOANG(2, 1) = 1.2;
         sun_with_azimuth_cosine(1.5, 60.0, true);
       },
       0.1},
      {"azimuth 0 with the terrain open there",
       [] {
         TOPOANG(2, 1) = 0.0;
         TOPOANG(2, 18) = 1.5;
         TOPOANG(2, 2) = 1.5;
         sun_with_azimuth_cosine(1.5, 60.0, true);
         SEGORIENT(2) = 0.5 * PI;  // axis east: the northern sun is off the axis
       },
       // the right bank's shadow, 2 m / tan 60 degrees long
       1.0 - 2.0 / std::tan(60.0 * 0.0174532925239284) * 0.8 / 6.0},
  };
  for (const ShadeCase& c : cases) {
    for (int pass = 0; pass < 2; ++pass) {
      SetUp();
      if (pass == 1) earlier_call_elsewhere();  // nothing carries over from it
      c.setup();
      SHADE(2) = -7.0;
      segment_shade_factor();
      EXPECT_NEAR(SHADE(2), c.expected, 1e-12) << c.name << ", pass " << pass;
    }
  }
}

TEST_F(ShadeTest, TerrainHorizonInterpolatesAcrossTheLastSectorIntoTheFirst) {
  // Azimuth 350 degrees: halfway between the angles at 340 and at 0 degrees.
  TOPOANG(2, 18) = 0.2;
  TOPOANG(2, 1) = 0.6;
  for (double alt_rad : {0.39, 0.41}) {
    sun_with_azimuth_cosine(std::cos(10.0 * kDeg), alt_rad / kDeg, true);
    segment_shade_factor();
    EXPECT_NEAR(TOPOHORIZ, 0.4, 1e-6);
    if (alt_rad < 0.4) {
      EXPECT_EQ(SHADE(2), 0.1);
    } else {
      EXPECT_GT(SHADE(2), 0.1);
    }
  }
}

TEST_F(ShadeTest, LeafSeasonRunsFromTheDayAfterTheFirstToTheLastDay) {
  const struct {
    int day;
    double shade;
  } cases[] = {{100, 0.4}, {101, 0.1}, {200, 0.1}, {201, 0.4}};
  for (const auto& c : cases) {
    DAYCOUNT = c.day;
    segment_shade_factor();
    EXPECT_NEAR(SHADE(2), c.shade, 1e-12) << "day " << c.day;
  }
}

TEST_F(ShadeTest, SunPositionIsRecomputedWhenShortWaveIsRead) {
  SRONREAD(1) = true;
  WBLAT(1) = 40.0;
  WBLONG(1) = 0.0;
  DAYCOUNT = 172;
  JDAY = 172.0;  // midnight: the sun is down
  SUNALT(1) = 45.0;
  segment_shade_factor();
  EXPECT_LT(SUNALT(1), 0.0);
  EXPECT_EQ(SHADE(2), 0.0);
  JDAY = 172.5;
  segment_shade_factor();
  EXPECT_GT(SUNALT(1), 70.0);
  EXPECT_GT(SHADE(2), 0.0);
}

}  // namespace
}  // namespace veldra::test
