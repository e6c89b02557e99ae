#include "structures/culvert_numerics.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "state/dimensions.hpp"
#include "structures/culvert_arrays.hpp"

namespace veldra {

namespace {

// Pi and its half, quarter and eighth, to the digits the model stores.
constexpr double kPi = 3.14159265359;
constexpr double kHalfPi = 1.570796326795;
constexpr double kQuarterPi = 0.7853981633975;
constexpr double kEighthPi = 0.39269908169875;

// Slot width of a full pipe, as a fraction of the diameter.
constexpr double kSlotFraction = 0.005;

// Brent's method: relative machine tolerance (twice this times |b| enters the
// convergence test), iteration and bracketing limits.
constexpr double kBrentEps = 3.0e-8;
constexpr int kBrentIterations = 100;
constexpr int kLowerTrials = 40;
constexpr int kWidenTrials = 50;
constexpr double kWidenFactor = 0.1;

// Critical depth: the first lower bound as a fraction of the diameter, and
// the absolute tolerance of the search, m.
constexpr double kCriticalLowFraction = 1.0e-7;
constexpr double kCriticalTolerance = 0.001;

// Replacement of a zero pivot, and the largest order of a system.
constexpr double kTinyPivot = 1.0e-20;
constexpr int kMaxOrder = 64;

// Angle of the water surface: arcsin(2Y/D - 1), from -pi/2 (dry) to pi/2.
double surface_angle(double Y, double D) { return std::asin(2.0 * Y / D - 1.0); }

// Area of a section filled to 0 < Y < D, with its surface angle and half
// surface width root = sqrt(Y (D - Y)).
double partial_area(double Y, double D, double angle, double root) {
  return D * D / 4.0 * angle + (Y - D / 2.0) * root + kEighthPi * D * D;
}

}  // namespace

void circular_area_perimeter(double Y, double D, double& area, double& perimeter) {
  if (!(Y > 0.0)) {
    area = perimeter = 0.0;
  } else if (Y >= D) {
    area = kQuarterPi * D * D;
    perimeter = kPi * D;
  } else {
    const double angle = surface_angle(Y, D);
    area = partial_area(Y, D, angle, std::sqrt(Y * (D - Y)));
    perimeter = D * (angle + kHalfPi);
  }
}

double circular_flow_area(double Y, double D) {
  double a, p;
  circular_area_perimeter(Y, D, a, p);
  return a;
}

double circular_top_width(double Y, double D) {
  if (!(Y > 0.0)) return 0.0;
  if (Y >= D) return kSlotFraction * D;
  return 2.0 * std::sqrt(Y * (D - Y));
}

double circular_wetted_perimeter(double Y, double D) {
  double a, p;
  circular_area_perimeter(Y, D, a, p);
  return p;
}

double critical_flow_residual(double Y, double Q) {
  const double d = CVDIAM;
  if (!(Y > 0.0) || !(d > 0.0)) return std::numeric_limits<double>::max();
  // At and above the crown the surface closes: no open-channel width.
  if (Y >= d) return -1.0;
  const double root = std::sqrt(Y * (d - Y));
  const double a = partial_area(Y, d, surface_angle(Y, d), root);
  if (!(a > 0.0)) return std::numeric_limits<double>::max();
  return Q * Q * (2.0 * root) / (GRAV * a * a * a) - 1.0;
}

namespace {

// Brent's method from X1, X2 with their function values f1, f2 known.
double brent_from(double (*F)(double, double), double& X1, double& X2, double f1, double f2,
                  double TOL, double DATUM, RootResult& result) {
  result = RootResult::converged;
  for (int n = 0; n < kLowerTrials && f1 <= 0.0; ++n) {
    X1 *= 0.1;
    f1 = F(X1, DATUM);
  }
  bool bracketed = f1 * f2 < 0.0;
  for (int n = 0; n < kWidenTrials && !bracketed; ++n) {
    if (std::fabs(f2) <= std::fabs(f1)) {
      X2 += kWidenFactor * (X2 - X1);
      f2 = F(X2, DATUM);
    } else {
      X1 += kWidenFactor * (X1 - X2);
      f1 = F(X1, DATUM);
    }
    bracketed = f1 * f2 < 0.0;
  }
  if (!bracketed) result = RootResult::not_bracketed;

  double a = X1, b = X2, c = X2;
  double fa = f1, fb = f2;
  double fc = fb;
  double d = 0.0, e = 0.0;
  for (int iter = 0; iter < kBrentIterations; ++iter) {
    if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
      c = a;
      fc = fa;
      e = d = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol1 = 2.0 * kBrentEps * std::fabs(b) + 0.5 * TOL;
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1 || fb == 0.0) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p, q;
      if (a == c) {
        p = 2.0 * xm * s;
        q = 1.0 - s;
      } else {
        const double qa = fa / fc;
        const double r = fb / fc;
        p = s * (2.0 * xm * qa * (qa - r) - (b - a) * (r - 1.0));
        q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0) q = -q;
      p = std::fabs(p);
      const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
      const double min2 = std::fabs(e * q);
      if (2.0 * p < std::fmin(min1, min2)) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
    fb = F(b, DATUM);
  }
  if (result == RootResult::converged) result = RootResult::not_converged;
  return b;
}

}  // namespace

double brent_root(double (*F)(double, double), double& X1, double& X2, double TOL, double DATUM,
                  RootResult& result) {
  return brent_from(F, X1, X2, F(X1, DATUM), F(X2, DATUM), TOL, DATUM, result);
}

double critical_depth(double Q, RootResult& result) {
  result = RootResult::converged;
  const double d = CVDIAM;
  if (!(Q > kNoControlFlow) || !(d > 0.0)) return 0.0;
  // The residual is -1 at the crown; below the critical depth it is positive,
  // so a small enough lower bound brackets the root.
  double x1 = kCriticalLowFraction * d;
  double f1 = critical_flow_residual(x1, Q);
  for (int n = 0; n < kLowerTrials && !(f1 > 0.0); ++n) {
    x1 *= 0.1;
    f1 = critical_flow_residual(x1, Q);
  }
  if (!(f1 > 0.0)) {
    result = RootResult::not_bracketed;
    return x1;
  }
  double x2 = d;
  const double y =
      brent_from(critical_flow_residual, x1, x2, f1, -1.0, kCriticalTolerance, Q, result);
  return std::fmin(std::fmax(y, x1), d);
}

bool lu_decompose(const Array<double, 2>& A, int N, const Array<int, 1>& INDX, double& D) {
  std::array<double, kMaxOrder + 1> scale{};
  if (N > kMaxOrder) return false;
  bool regular = true;
  D = 1.0;
  for (int i = 1; i <= N; ++i) {
    double big = 0.0;
    for (int j = 1; j <= N; ++j) {
      const double a = std::fabs(A(i, j));
      if (a > big) big = a;
    }
    if (big == 0.0) {
      regular = false;
      scale[i] = 1.0;
    } else {
      scale[i] = 1.0 / big;
    }
  }
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i < j; ++i) {
      double sum = A(i, j);
      for (int k = 1; k < i; ++k) sum -= A(i, k) * A(k, j);
      A(i, j) = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i <= N; ++i) {
      double sum = A(i, j);
      for (int k = 1; k < j; ++k) sum -= A(i, k) * A(k, j);
      A(i, j) = sum;
      const double dum = scale[i] * std::fabs(sum);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (j != imax) {
      for (int k = 1; k <= N; ++k) {
        const double t = A(imax, k);
        A(imax, k) = A(j, k);
        A(j, k) = t;
      }
      D = -D;
      scale[imax] = scale[j];
    }
    INDX(j) = imax;
    if (A(j, j) == 0.0) {
      A(j, j) = kTinyPivot;
      regular = false;
    }
    if (j != N) {
      const double dum = 1.0 / A(j, j);
      for (int i = j + 1; i <= N; ++i) A(i, j) *= dum;
    }
  }
  return regular;
}

void lu_back_substitute(const Array<double, 2>& A, int N, const Array<int, 1>& INDX,
                        const Array<double, 1>& B) {
  int first = 0;  // first non-zero entry of B after the interchanges
  for (int i = 1; i <= N; ++i) {
    const int ip = INDX(i);
    double sum = B(ip);
    B(ip) = B(i);
    if (first != 0) {
      for (int j = first; j < i; ++j) sum -= A(i, j) * B(j);
    } else if (sum != 0.0) {
      first = i;
    }
    B(i) = sum;
  }
  for (int i = N; i >= 1; --i) {
    double sum = B(i);
    for (int j = i + 1; j <= N; ++j) sum -= A(i, j) * B(j);
    B(i) = sum / A(i, i);
  }
}

}  // namespace veldra
