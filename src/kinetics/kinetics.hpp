// Entries of the water-quality kinetics that the start-up and the layer
// adjustment call. Each works on the cells of branch LBR (segments SEGUP to
// SEGDN, layers KT down to the bottom layer of each segment) of waterbody
// LWB, as the caller sets them.
#pragma once

namespace veldra {

// Temperature rate multipliers of every kinetic process from the cell
// temperatures. Runs before process_rates().
void thermal_rate_factors();

// Shared process rates (decay, nitrification, settling, algal and epiphyton
// growth with their limits, respiration, mortality, zooplankton terms) from
// the concentrations and the multipliers of thermal_rate_factors().
void process_rates();

}  // namespace veldra
