/*
 * Turns the gas coefficients and current flow of one spillway or gate into the oxygen
 * concentration below it, overwriting the arriving value in C. The flow arrays must already hold
 * the step's values, and the warning flags outlast the call.
 */
#include "structures/dissolved_gas.hpp"

#include <cmath>

#include "core/edited_write.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

const Format& kDeficitFactorFormat = Format::get("(A,A,I0,A,F0.3,A)");

constexpr double kThousandCubicFeet = 0.035313;  // m^3/s to thousands of ft^3/s
constexpr double kMaxPercent = 145.0;

// Deficit factors below 1 would add a deficit (or divide by zero for a fall
// of about 9 m): they are taken as 1, and said once per structure.
void warn_deficit_factor(int kind, int s, double f) {
  // The reference is const, yet its elements stay writable, so setting the flag below marks the
  // structure in the shared array.
  const Array<bool, 1>& warned = kind == 0 ? SPILLGASWRN : GATEGASWRN;
  if (warned(s)) return;
  warned(s) = true;
  write_edited(unit(WRNUNIT), kDeficitFactorFormat, "Dissolved gas below ",
               kind == 0 ? "spillway " : "gate ", s, ": deficit factor ", f,
               " below 1 taken as 1");
  WARNED = true;
}

}  // namespace

void dissolved_gas_below_structure(int& KIND, int& ISTRUC, double& T, double& C) {
  const int s = ISTRUC;
  const bool spill = KIND == 0;
  const int equation = spill ? SPILLGASEQN(s) : GATEGASEQN(s);
  const double a = spill ? SPILLGASA(s) : GATEGASA(s);
  const double b = spill ? SPILLGASB(s) : GATEGASB(s);
  const double h = spill ? SPILLGASC(s) : GATEGASC(s);
  const double qk = (spill ? SPILLFLOW(s) : GATEFLOW(s)) * kThousandCubicFeet;
  const double t = T;
  const double saturation = oxygen_saturation(t, 0.0, ALTFAC, false);
  if (equation == 1 || equation == 2) {
    double p = equation == 1 ? a * qk + b : a + b * std::exp(h * qk);
    p = std::fmin(p, kMaxPercent);
    C = p < 100.0 ? saturation : p * saturation * 0.01;
    return;
  }
  double f = 1.0 + 0.38 * a * b * h * (1.0 - 0.11 * h) * (1.0 + 0.046 * t);
  // Written as a negation so that a NaN factor is also replaced by 1.
  if (!(f >= 1.0)) {
    warn_deficit_factor(KIND == 0 ? 0 : 1, s, f);
    f = 1.0;
  }
  // With saturation 10, C 6 and f 2 the deficit halves from 4 to 2, giving 8; f = 1 leaves C
  // unchanged.
  C = saturation - (saturation - C) / f;
}

}  // namespace veldra
