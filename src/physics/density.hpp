// Density of water from its temperature, dissolved matter and suspended solids.
#pragma once

namespace veldra {

// The density of water in kg/m^3.
//   T   temperature, degrees Celsius
//   X   concentration at constituent position 1: total dissolved solids (g/m^3)
//       in a fresh-water waterbody, salinity in a salt-water waterbody
//   SS  total suspended solids, g/m^3
// Reads the current waterbody LWB, its switches FRESHWB and SALTWB (each adds
// its term on X when set; both may be set) and SSACTIVE (adds the suspended-
// solids term). Negative concentrations count as 0. No state, no allocation.
//
// Pure water: 999.842594 + 6.793952e-2 T - 9.09529e-3 T^2 + 1.001685e-4 T^3
// - 1.120083e-6 T^4 + 6.536332e-9 T^5; the salinity terms are those of the
// one-atmosphere UNESCO (1981) equation of state of seawater.
double water_density(double T, double X, double SS);

}  // namespace veldra
