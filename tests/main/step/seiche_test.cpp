// Whole run: a seiche in a closed rectangular basin. The basin starts with its surface
// tilted in the shape of its first mode and swings freely under weak friction; the period
// taken from the zero crossings of the level at one end over several cycles is the
// shallow-water period 2 L / sqrt(g H), and the swing never grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;
using test::StepInfo;

constexpr int kSegments = 24;
constexpr double kLength = 500.0;     // m, so the basin is 12 km long
constexpr double kBottom = 100.0;     // m
constexpr double kLevel = 109.5;      // mean surface, m: 9.5 m deep
constexpr double kAmplitude = 0.05;   // m, at the ends
constexpr double kMaxStep = 10.0;     // s

double period() { return 2.0 * kSegments * kLength / std::sqrt(9.81 * (kLevel - kBottom)); }

ModelInput seiche_basin() {
  ModelInput m = test::model_with(1, 1, kSegments, 12);  // layers 2..11 of 1 m
  auto& w = m.waterbodies[0];
  w.bottom_elevation = kBottom;
  w.cross_section.bottom_width = 50.0;
  w.initial_temperature = 15.0;
  // Weak friction: Chezy 200 m^0.5/s.
  w.friction_word = "    CHEZ";
  w.friction = 200.0;
  w.horizontal_viscosity = 1.0;
  auto& b = m.branches[0];
  b.segment_length = kLength;
  // First-mode tilt: cos(pi x / L) at the segment centres.
  const int first = 2;
  for (int j = 0; j < kSegments; ++j)
    w.water_surface_at[first + j] =
        test::round_for_field(kLevel + kAmplitude * std::cos(M_PI * (j + 0.5) / kSegments));
  m.start_day = 1.0;
  m.end_day = test::round_for_field(1.0 + 6.5 * period() / 86400.0);
  m.max_steps = {kMaxStep};
  m.step_fractions = {0.9};
  return m;
}

TEST(Seiche, PeriodOfTheFirstModeAndNoGrowth) {
  ASSERT_LE(kMaxStep, period() / 50.0);
  const ModelInput m = seiche_basin();
  ModelRun run("seiche", m);
  const int end = CUS(1);
  ASSERT_EQ(DSEG(1) - CUS(1) + 1, kSegments);
  const double start = JDAY;
  std::vector<double> t{0.0}, eta{ELWS(end) - kLevel};
  run.after_step([&](const StepInfo&) {
    t.push_back((JDAY - start) * 86400.0);
    eta.push_back(ELWS(end) - kLevel);
  });
  run.run_to_end();
  EXPECT_EQ(NV, 0);

  // Zero crossings by linear interpolation, and the largest swing between crossings.
  std::vector<double> crossings;
  std::vector<double> peaks;
  double peak = std::abs(eta[0]);
  for (std::size_t n = 1; n < eta.size(); ++n) {
    peak = std::max(peak, std::abs(eta[n]));
    if ((eta[n - 1] > 0.0) != (eta[n] > 0.0)) {
      crossings.push_back(t[n - 1] + (t[n] - t[n - 1]) * eta[n - 1] / (eta[n - 1] - eta[n]));
      peaks.push_back(peak);
      peak = 0.0;
    }
  }
  ASSERT_GE(crossings.size(), 11u) << "fewer than 5 cycles";
  const double measured =
      2.0 * (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
  EXPECT_NEAR(measured, period(), 0.02 * period()) << "period " << measured << " s";
  // The swing of every half cycle is no larger than the one before it.
  for (std::size_t n = 1; n < peaks.size(); ++n)
    EXPECT_LE(peaks[n], peaks[n - 1] + 1e-12) << "half cycle " << n;
  // Still swinging after 5 cycles: the damping is weak.
  EXPECT_GT(peaks.back(), 0.2 * kAmplitude);
  // No water lost or gained: the mean level of the basin stays.
  double mean = 0.0, mean0 = 0.0;
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    mean += ELWS(i);
    mean0 += m.waterbodies[0].water_surface_at.at(i);
  }
  EXPECT_NEAR(mean / kSegments, mean0 / kSegments, 1e-9);
}

}  // namespace
}  // namespace veldra
