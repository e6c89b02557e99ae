// Whole runs of a shallow closed basin through a cold spell and a thaw: ice
// forms under air well below freezing (by the detailed model only from
// supercooled surface water), thickens while the cold lasts and melts away
// when the air turns warm, by the simple and by the detailed model; the
// season rule of the detailed model keeps ice in the ice season only where the
// column is cold or the branch is covered, and does not act outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "main/whole_runs_fixture.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;
using test::OFF;
using test::ON;
using test::StepInfo;

constexpr double kColdDays = 4.0;  // the cold spell, then the thaw

// A basin of 3 segments of 200 m, 20 m wide, 2 layers of 1 m holding water at
// 1.5 degrees, under a cold spell (-15 degrees, dew point -20, wind 2 m/s,
// no short-wave) from the start day and warm weather (18 degrees, dew point
// 14, wind 3 m/s, short-wave 250 W/m^2) from kColdDays later.
using Basin = test::ModelCase;

Basin basin(bool detailed, double start, double season_temperature, double season_thickness, double thaw_days) {
  Basin c;
  ModelInput& m = c.m;
  m = test::model_with(1, 1, 3, 4);
  m.branches[0].segment_length = 200.0;
  auto& wb = m.waterbodies[0];
  wb.layer_height = 1.0;
  wb.water_surface = 101.9;  // layer 3 lies on the bottom, 100 m: 1.9 m of water in layers 2 and 3
  wb.initial_temperature = 1.5;
  wb.read_short_wave = ON;
  wb.meteo_interpolate = OFF;
  wb.sediment_heat_coef = 0.0;
  wb.ice = ON;
  wb.ice_detail = detailed ? "  DETAIL" : OFF;
  wb.ice_temperature_limit = season_temperature;  // WBR19H
  wb.ice_thickness_limit = season_thickness;      // WBR19G
  m.start_day = start;
  m.end_day = start + kColdDays + thaw_days;
  m.max_steps = {3600.0};
  c.b = test::quiet_boundaries(m);
  c.b(BoundaryKind::meteorology, 1).days = {0.0, start + kColdDays, 99999.0};
  c.b(BoundaryKind::meteorology, 1).values = {{-15.0, -20.0, 2.0, 0.0, 0.0, 0.0},
                                              {18.0, 14.0, 3.0, 0.0, 0.0, 250.0},
                                              {18.0, 14.0, 3.0, 0.0, 0.0, 250.0}};
  return c;
}

struct IceHistory {
  double first_ice_day = -1.0;     // first day that ended with ice
  double lowest_open_water = 99.0;  // coldest surface cell before the first ice
  double thickest_cold = 0.0;      // thickest ice at the end of the cold spell
  double thickest = 0.0;
  bool thickened = true;           // never thinner from one cold step to the next once formed
  bool flags_agree = true;         // ICEON and ICEFREE follow ICETH
  bool ice_at_thaw_end = true;
  bool ever_ice = false;
};

IceHistory run_basin(const std::string& name, const Basin& c) {
  IceHistory h;
  ModelRun run(name, c.m, c.b);
  const double cold_end = c.m.start_day + kColdDays;
  double last = 0.0;
  run.after_step([&](const StepInfo& s) {
    const double ice = ICETH(3);
    for (int i = CUS(1); i <= DSEG(1); ++i)
      if (ICEON(i) != (ICETH(i) > 0.0) || ICEFREE(i) != (ICEON(i) ? 0.0 : 1.0)) h.flags_agree = false;
    if (ice > 0.0) h.ever_ice = true;
    if (ice > 0.0 && h.first_ice_day < 0.0) h.first_ice_day = s.day_end;
    if (h.first_ice_day < 0.0) h.lowest_open_water = std::min(h.lowest_open_water, TOLD(KTSURF(1), 3));
    if (s.day_end <= cold_end) {
      if (h.first_ice_day >= 0.0 && ice < last) h.thickened = false;
      h.thickest_cold = std::max(h.thickest_cold, ice);
    }
    h.thickest = std::max(h.thickest, ice);
    last = ice;
  });
  run.run_to_end();
  h.ice_at_thaw_end = ICEON(2) || ICETH(2) > 0.0;
  run.finish();
  return h;
}

TEST(IceRuns, SimpleModelFreezesThickensAndThaws) {
  const IceHistory h = run_basin("ice_simple", basin(false, 10.0, 3.0, 0.05, 6.0));
  EXPECT_TRUE(h.flags_agree);
  ASSERT_GE(h.first_ice_day, 0.0);
  EXPECT_LT(h.first_ice_day, 10.5);
  EXPECT_TRUE(h.thickened);
  EXPECT_GT(h.thickest_cold, 0.05);
  EXPECT_FALSE(h.ice_at_thaw_end);
}

TEST(IceRuns, DetailedModelFreezesSupercooledWaterThickensAndThaws) {
  const IceHistory h = run_basin("ice_detailed", basin(true, 10.0, 3.0, 0.05, 6.0));
  EXPECT_TRUE(h.flags_agree);
  ASSERT_GE(h.first_ice_day, 0.0);
  EXPECT_LT(h.first_ice_day, 11.0);
  // Ice forms only once the surface cell is supercooled enough for 5 mm.
  EXPECT_LT(h.lowest_open_water, -0.3);
  EXPECT_TRUE(h.thickened);
  EXPECT_GT(h.thickest_cold, 0.05);
  EXPECT_FALSE(h.ice_at_thaw_end);
}

TEST(IceRuns, SeasonRuleOfTheDetailedModel) {
  struct Case {
    const char* name;
    double start;        // day 10 lies in the ice season, day 100 outside it
    double temperature;  // WBR19H: every column is colder than 3 degrees, none colder than -5
    double thickness;    // WBR19G: 0 m of ice always covers the branch, 5 m never
    bool ice;
  };
  const Case cases[] = {
      {"in_season_cold_column", 10.0, 3.0, 5.0, true},
      {"in_season_covered_branch", 10.0, -5.0, 0.0, true},
      {"in_season_neither", 10.0, -5.0, 5.0, false},
      {"out_of_season", 100.0, -5.0, 5.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IceHistory h = run_basin(std::string("ice_season_") + c.name, basin(true, c.start, c.temperature, c.thickness, 0.0));
    EXPECT_EQ(h.ever_ice, c.ice);
    if (c.ice) {
      EXPECT_GT(h.thickest_cold, 0.05);
    }
  }
}

}  // namespace
}  // namespace veldra
