#include "core/kept_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veldra {
namespace {

// Each case: a sequence of arguments and, for each, whether the function runs again.
struct KeptCase {
  const char* name;
  double args[3];
  bool computed[3];
};

TEST(KeptValueTest, ComputesAgainExactlyWhenTheBitsOfItsArgumentChange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const KeptCase cases[] = {
      {"repeat", {2.5, 2.5, 2.5}, {true, false, false}},
      {"change and back", {2.5, 3.0, 2.5}, {true, true, true}},
      // Equal values with other bits are other arguments: the function may tell them apart.
      {"signed zeros", {0.0, -0.0, -0.0}, {true, true, false}},
      // The same bits are the same argument, even when they are not a number.
      {"not a number", {nan, nan, 1.0}, {true, false, true}},
      // A fresh value has no argument yet: whatever it is asked first is computed.
      {"zero first", {0.0, 0.0, 1e-300}, {true, false, true}},
  };
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeptValue kept;
    int calls = 0;
    const auto f = [&calls](double x) {
      ++calls;
      return std::pow(x, 0.3333333);
    };
    for (int n = 0; n < 3; ++n) {
      const int before = calls;
      const double v = kept(f, c.args[n]);
      EXPECT_EQ(calls - before, c.computed[n] ? 1 : 0) << "argument " << n;
      const double expected = std::pow(c.args[n], 0.3333333);
      if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(v));
      else
        EXPECT_EQ(v, expected) << "argument " << n;
    }
  }
}

TEST(KeptValueTest, ValueOfSeveralArgumentsIsKeptWithAllOfThem) {
  struct Pair {
    double sum, product;
  };
  Kept<Pair, 2> kept;
  int calls = 0;
  const auto f = [&calls](double a, double b) {
    ++calls;
    return Pair{a + b, a * b};
  };
  EXPECT_EQ(kept(f, 2.0, 3.0).product, 6.0);
  EXPECT_EQ(kept(f, 2.0, 3.0).sum, 5.0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(kept(f, 3.0, 2.0).product, 6.0);  // the same value from other arguments
  EXPECT_EQ(kept(f, 3.0, 4.0).sum, 7.0);
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace veldra
