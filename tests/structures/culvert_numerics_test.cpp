// The numerical routines of the culvert computation: circular-section
// geometry against the closed forms, the critical depth against its
// defining condition, Brent's root finder and the LU solver against known
// solutions.
#include "structures/culvert_numerics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "state/model_state.hpp"
#include "structures/culvert_arrays.hpp"

namespace veldra {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(CircularSection, HalfAndFullPipe) {
  for (double d : {0.5, 1.0, 2.4}) {
    SCOPED_TRACE(d);
    EXPECT_NEAR(circular_flow_area(d / 2, d), kPi * d * d / 8, 1e-11 * d * d);
    EXPECT_NEAR(circular_top_width(d / 2, d), d, 1e-14);
    EXPECT_NEAR(circular_wetted_perimeter(d / 2, d), kPi * d / 2, 1e-11 * d);
    for (double y : {d, 1.5 * d}) {
      EXPECT_NEAR(circular_flow_area(y, d), kPi * d * d / 4, 1e-11 * d * d);
      EXPECT_DOUBLE_EQ(circular_top_width(y, d), 0.005 * d);
      EXPECT_NEAR(circular_wetted_perimeter(y, d), kPi * d, 1e-11 * d);
    }
    // Dry (and below dry): nothing, not a number out of the arcsine.
    for (double y : {0.0, -0.1}) {
      EXPECT_EQ(circular_flow_area(y, d), 0.0);
      EXPECT_EQ(circular_top_width(y, d), 0.0);
      EXPECT_EQ(circular_wetted_perimeter(y, d), 0.0);
    }
  }
}

// The segment of a circle of radius r cut at depth y: half angle a with
// cos a = 1 - y / r, area r^2 (a - sin a cos a), perimeter 2 r a, width
// 2 r sin a.
TEST(CircularSection, MatchesTheSegmentOfACircle) {
  const double d = 1.6, r = 0.8;
  for (double y : {0.01, 0.3, 0.8, 1.2, 1.59}) {
    SCOPED_TRACE(y);
    const double a = std::acos(1.0 - y / r);
    EXPECT_NEAR(circular_flow_area(y, d), r * r * (a - std::sin(a) * std::cos(a)), 1e-10);
    EXPECT_NEAR(circular_wetted_perimeter(y, d), 2.0 * r * a, 1e-10);
    EXPECT_NEAR(circular_top_width(y, d), 2.0 * r * std::sin(a), 1e-12);
  }
}

TEST(CriticalDepth, SatisfiesTheCriticalConditionBelowTheCrown) {
  CVDIAM = 1.2;
  for (double q : {1e-6, 0.01, 0.3, 1.0, 2.5}) {
    SCOPED_TRACE(q);
    RootResult r;
    const double yc = critical_depth(q, r);
    EXPECT_EQ(r, RootResult::converged);
    EXPECT_GT(yc, 0.0);
    EXPECT_LT(yc, CVDIAM);
    // Q^2 T / (g A^3) = 1 within the search tolerance of 0.5 mm in depth.
    const double lo = critical_flow_residual(yc - 0.0006, q);
    const double hi = critical_flow_residual(yc + 0.0006, q);
    EXPECT_GT(lo, 0.0);
    EXPECT_LT(hi, 0.0);
  }
  // Larger flows have larger critical depths, but never the diameter or more,
  // even a flow that fills the pipe at critical velocity many times over.
  RootResult r;
  EXPECT_LT(critical_depth(0.3, r), critical_depth(1.0, r));
  const double big = critical_depth(500.0, r);
  EXPECT_EQ(r, RootResult::converged);
  EXPECT_LE(big, CVDIAM);
  EXPECT_GT(big, 0.99 * CVDIAM);
}

TEST(CriticalDepth, NoControlWithoutFlow) {
  CVDIAM = 1.0;
  for (double q : {0.0, 1e-12, -0.5}) {
    RootResult r;
    EXPECT_EQ(critical_depth(q, r), 0.0);
    EXPECT_EQ(r, RootResult::converged);
  }
}

TEST(CriticalFlowResidual, OpenChannelWidthUpToTheCrown) {
  CVDIAM = 1.0;
  // At and above the crown the surface is closed: -1 whatever the flow.
  EXPECT_DOUBLE_EQ(critical_flow_residual(1.0, 3.0), -1.0);
  EXPECT_DOUBLE_EQ(critical_flow_residual(1.3, 3.0), -1.0);
  // A dry section: positive, and a number.
  EXPECT_GT(critical_flow_residual(0.0, 3.0), 1e300);
  // At half depth: Q^2 D / (g (pi D^2 / 8)^3) - 1.
  const double a = kPi / 8;
  EXPECT_NEAR(critical_flow_residual(0.5, 0.7), 0.49 / (GRAV * a * a * a) - 1.0, 1e-9);
}

double cubic(double x, double datum) { return x * x * x - datum; }
double constant_sign(double x, double) { return x * x + 1.0; }

// The result is within the tolerance 6e-8 |x| + TOL / 2 of the root.
TEST(BrentRoot, FindsTheRootOfABracketedFunction) {
  double x1 = 0.1, x2 = 5.0;
  RootResult r;
  const double x = brent_root(cubic, x1, x2, 1e-9, 8.0, r);
  EXPECT_EQ(r, RootResult::converged);
  EXPECT_NEAR(x, 2.0, 1.3e-7);
}

TEST(BrentRoot, WidensAnIntervalThatHoldsNoRoot) {
  double x1 = 0.5, x2 = 1.0;  // the root 2 lies outside
  RootResult r;
  const double x = brent_root(cubic, x1, x2, 1e-9, 8.0, r);
  EXPECT_EQ(r, RootResult::converged);
  EXPECT_NEAR(x, 2.0, 1.3e-7);
  EXPECT_GT(x2, 2.0);
}

TEST(BrentRoot, SaysWhenThereIsNoChangeOfSign) {
  double x1 = 1.0, x2 = 2.0;
  RootResult r;
  const double x = brent_root(constant_sign, x1, x2, 1e-6, 0.0, r);
  EXPECT_EQ(r, RootResult::not_bracketed);
  EXPECT_TRUE(std::isfinite(x));
}

class LuSolve : public ::testing::Test {
 protected:
  void SetUp() override {
    a_.allocate(NCVWRK, NCVWRK);
    indx_.allocate(NCVWRK);
    b_.allocate(NCVWRK);
  }
  Array<double, 2> a_;
  Array<int, 1> indx_;
  Array<double, 1> b_;
};

TEST_F(LuSolve, IdentityKeepsItsRowsAndTheRightHandSide) {
  for (int i = 1; i <= 7; ++i) a_(i, i) = 1.0;
  double d = 0.0;
  EXPECT_TRUE(lu_decompose(a_, 7, indx_, d));
  EXPECT_EQ(d, 1.0);
  for (int j = 1; j <= 7; ++j) EXPECT_EQ(indx_(j), j);
  for (int i = 1; i <= 7; ++i) b_(i) = i <= 3 ? 0.0 : i;  // leading zeros
  lu_back_substitute(a_, 7, indx_, b_);
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(b_(i), i <= 3 ? 0.0 : i);
}

// A system that needs pivoting (zero diagonal), against its known solution.
TEST_F(LuSolve, SolvesAPivotedSystem) {
  const double m[4][4] = {{0, 2, 1, 0}, {1, 0, 0, 3}, {4, 1, 0, 1}, {0, 1, 5, 2}};
  const double x[4] = {1.0, -2.0, 0.5, 3.0};
  for (int i = 0; i < 4; ++i) {
    double s = 0.0;
    for (int j = 0; j < 4; ++j) {
      a_(i + 1, j + 1) = m[i][j];
      s += m[i][j] * x[j];
    }
    b_(i + 1) = s;
  }
  double d = 0.0;
  EXPECT_TRUE(lu_decompose(a_, 4, indx_, d));
  EXPECT_EQ(std::fabs(d), 1.0);
  lu_back_substitute(a_, 4, indx_, b_);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b_(i + 1), x[i], 1e-13);
}

TEST_F(LuSolve, SingularSystemIsReportedAndStaysFinite) {
  a_(1, 1) = 1.0;
  a_(1, 2) = 2.0;
  a_(2, 1) = 2.0;
  a_(2, 2) = 4.0;  // row 2 = 2 x row 1
  // row 3 is all zero
  double d = 0.0;
  EXPECT_FALSE(lu_decompose(a_, 3, indx_, d));
  b_(1) = 1.0;
  b_(2) = 2.0;
  b_(3) = 0.0;
  lu_back_substitute(a_, 3, indx_, b_);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(std::isnan(b_(i))) << i;
}

}  // namespace
}  // namespace veldra
