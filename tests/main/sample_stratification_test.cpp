// The sample reservoir of examples/reservoir/ through winter, spring and
// early summer: mixed in winter (top and bottom within a degree; the wind and
// the cold rivers mix the whole column, whose bottom water cools to about
// 2.2 degC), stratified by June, its heat and water accounts closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "state/model_state.hpp"
#include "support/run_harness.hpp"
#include "support/sample_reservoir.hpp"

namespace veldra {
namespace {

TEST(SampleReservoir, StratifiesInSummer) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "half a year of the sample: too long for the sanitizer build";
#endif
  test::SampleModel s = test::sample_reservoir(170.0);
  s.model.waterbodies[0].screen.word = test::OFF;
  s.model.waterbodies[0].snapshot.word = test::OFF;
  test::ModelRun run("sample_reservoir_stratification", s.model, s.boundaries);
  // At the dam: the largest surface-minus-bottom difference in winter
  // (January, February) and in June.
  double winter = -100.0, june = -100.0, coldest_bottom = 100.0;
  run.after_step([&](const test::StepInfo&) {
    const int d = DSEG(1), kt = KTSURF(1);
    const double top = T2(kt, d), bottom = T2(KBOT(d), d);
    if (JDAY < 60.0) {
      winter = std::max(winter, top - bottom);
      coldest_bottom = std::min(coldest_bottom, bottom);
    }
    if (JDAY >= 152.0) june = std::max(june, top - bottom);
  });
  run.run_to_end();
  EXPECT_LT(winter, 1.0);
  EXPECT_GT(coldest_bottom, 2.0);
  EXPECT_GT(june, 4.0);
  const double scale = ESR(1);
  EXPECT_NEAR(ESR(1), ETR(1), 1e-8 * scale);
  EXPECT_NEAR(VOLSR(1), VOLTR(1), 1e-6 * std::abs(VOLSR(1)) + 1.0);
  testing::internal::CaptureStdout();
  run.finish();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Normal termination"), std::string::npos);
}

}  // namespace
}  // namespace veldra
