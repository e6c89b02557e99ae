// Numerical routines of the culvert computation: the geometry of a partly
// filled circular section, the critical depth of a flow in the culvert being
// solved (CVDIAM) with the root finder it uses, and a dense LU solver for
// the culvert's small linear system. None keeps state between calls or
// allocates; none writes anything: each reports its trouble through its
// result so that the culvert computation can warn, naming the culvert.
#pragma once

#include "core/array.hpp"

namespace veldra {

// Circular section of diameter D at depth Y. A depth of 0 or less gives 0;
// a depth of D or more the full pipe (the top width then being the narrow
// slot 0.005 D that lets a full pipe run as an open channel).
double circular_flow_area(double Y, double D);
double circular_top_width(double Y, double D);
double circular_wetted_perimeter(double Y, double D);
// Area and wetted perimeter together (one arcsine for both).
void circular_area_perimeter(double Y, double D, double& area, double& perimeter);

// Q^2 T / (GRAV A^3) - 1 at depth Y in the culvert being solved (diameter
// CVDIAM), with the open-channel top width T = 2 sqrt(Y (CVDIAM - Y)) (0 at
// and above the crown, where the residual is -1). Positive below the
// critical depth of Q, negative above; the largest double where the section
// holds no water.
double critical_flow_residual(double Y, double Q);

// How a root search ended.
enum class RootResult {
  converged,      // the interval shrank to the tolerance, or the function hit 0
  not_bracketed,  // no change of sign was found; the estimate is the last trial point
  not_converged,  // the iterations ran out; the estimate is the last one
};

// Critical depth of flow Q (m^3/s) in the culvert being solved, searched on
// (0, CVDIAM) only: it is below CVDIAM whenever it is found. A flow of
// (nearly) zero, at most kNoControlFlow, has no critical control: the result
// is 0 and `result` converged. `result` says how the search ended; when it
// did not converge the result is still a depth in (0, CVDIAM].
inline constexpr double kNoControlFlow = 1.0e-9;
double critical_depth(double Q, RootResult& result);

// A root of F(x, DATUM) = 0 by Brent's method (inverse quadratic
// interpolation with bisection), from the interval X1..X2: X1 is first
// lowered tenfold while F(X1) <= 0 (at most 40 times), then the interval is
// widened by a tenth of its length at its smaller end (at most 50 times)
// until F changes sign; at most 100 iterations, tolerance 6e-8 |b| + TOL / 2.
// X1 and X2 are changed.
double brent_root(double (*F)(double, double), double& X1, double& X2, double TOL, double DATUM,
                  RootResult& result);

// LU factors of the N x N matrix held in A(1..N, 1..N) (first index fastest,
// leading dimension A's first extent), by Crout's method with partial
// pivoting and implicit row scaling. INDX(j) receives the pivot row of column
// j, D the parity of the interchanges (+1 or -1). A row of zeros takes the
// scale 1 and a pivot of exactly 0 is replaced by 1e-20; either makes the
// result false (the system is singular). N may not exceed A's extents.
bool lu_decompose(const Array<double, 2>& A, int N, const Array<int, 1>& INDX, double& D);

// The solution of A x = B with the factors of lu_decompose, into B.
void lu_back_substitute(const Array<double, 2>& A, int N, const Array<int, 1>& INDX,
                        const Array<double, 1>& B);

}  // namespace veldra
