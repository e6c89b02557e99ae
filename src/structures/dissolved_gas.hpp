// Dissolved gas below spillways and gates: water falling over a spillway or
// through a gate is brought to (or above) saturation, or loses part of its
// saturation deficit, depending on the structure's gas equation.
#pragma once

namespace veldra {

// Dissolved-oxygen concentration (g/m^3) of the water below spillway
// (KIND 0) or gate (any other KIND) ISTRUC at temperature T (degC), into C.
// On entry C is the concentration of the water arriving at the structure;
// only the deficit form reads it. The saturation is ALTFAC x exp(7.7117 -
// 1.31403 ln(T + 45.93)); with Qk the structure's flow of the step in
// thousands of cubic feet per second (SPILLFLOW or GATEFLOW x 0.035313) and
// a, b, h its gas coefficients:
//   equation 1: saturation percentage P = a Qk + b;
//   equation 2: P = a + b exp(h Qk);
//   for both P is capped at 145 and C = saturation x max(P, 100) / 100;
//   any other equation (deficit form): C = Csat - (Csat - C) / F with
//   F = 1 + 0.38 a b h (1 - 0.11 h)(1 + 0.046 T), taken as at least 1 (the
//   first time a structure's F falls below 1 the warning file says so).
void dissolved_gas_below_structure(int& KIND, int& ISTRUC, double& T, double& C);

}  // namespace veldra
