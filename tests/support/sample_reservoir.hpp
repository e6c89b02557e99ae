// The sample reservoir of examples/reservoir/, as a model description and its
// boundary files: one waterbody, a main stem of 36 segments ending at a dam
// with a power intake and a surface spillway, two side arms joining it, 24
// layers of 1.5 m, and a year of daily inflows, outflows and weather.
// make_sample writes it; the whole-run benchmark and tests run it.
#pragma once

#include "support/boundary_files.hpp"
#include "support/input_builder.hpp"

namespace veldra::test {

struct SampleModel {
  ModelInput model;
  BoundaryInput boundaries;
};

// The sample, running from day 1.0 to day 1.0 + days (year 2001).
SampleModel sample_reservoir(double days = 365.0);

// The sample with constituents: dissolved solids, a conservative tracer of
// the first arm's inflow, a tracer of every inflow that decays at 0.1 a day
// (temperature coefficient 1.047), the water age ("AGE") and one
// suspended-solids group settling at 0.5 m/day that the storms bring in;
// every one written in the outputs, the mass balance on, and the inorganic
// settling fluxes in a formatted kinetic-flux file every 30 days.
void add_sample_constituents(SampleModel& s);

// Number of constituents add_sample_constituents computes.
inline constexpr int kSampleConstituents = 5;

// The sample's constituents and the whole water-quality model with every
// group on: three algal groups (diatoms that need silica, green algae, and
// rising blue-green algae that fix nitrogen), zooplankton, one epiphyton
// group, two CBOD groups, phosphate, ammonium, nitrate, silica, iron, organic
// matter, dissolved oxygen with wind reaeration, inorganic carbon,
// alkalinity and pH, the sediment compartment and every derived quantity;
// the rivers bring nutrients, organic matter and oxygen-saturated water.
// Every constituent, derived quantity and the epiphyton are written in the
// outputs, the algal limiting factors and the sediment in the snapshot, and
// a dozen fluxes of nutrients, oxygen and carbon in the kinetic-flux file.
// The kinetics are updated every `kinetics_frequency` steps.
void add_sample_water_quality(SampleModel& s, int kinetics_frequency = 1);

}  // namespace veldra::test
