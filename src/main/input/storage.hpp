// Start-up stages of the model storage: the constituent index layout, the creation
// of every model array, the binding of the named views, the start-up zeroing and the
// numbering of the file units.
#pragma once

#include "core/array.hpp"

namespace veldra {

// Derives from the dimension counts the constituent index layout (CIXGENN .. CIXZOO),
// NCONST, NSINKA, NSINKB and NEPIM. Counts below zero are first taken as zero, so that
// every extent, loop and layout position agrees with the others.
void compute_constituent_layout();

// Creates every model array from the counts (each element value-initialised: 0, 0.0,
// false or blanks; extents max(0, count)), calls the start-up allocation entries of the
// transport, kinetics, connection, culvert and selective-withdrawal procedures, then
// binds the views. Needs
// compute_constituent_layout first. A failed allocation is the fatal memory report.
void allocate_model_storage();

// The bytes that allocate_model_storage() would take with the counts in force, counted
// without taking any (AllocationPlan); the largest index_t when the size does not fit.
// For use before the storage is allocated.
index_t planned_model_storage_bytes();

// Binds every named view (concentrations, kinetic sources, derived quantities, kinetic
// fluxes, rate terms, hydrodynamic quantities, output units) to its slice of its parent.
void bind_array_views();

// Sets the tributary arrays (all NSINKA slots) and the output start-date lists to zero.
void zero_model_arrays();

// Gives each waterbody its geometry and profile units, the graph file its unit, and
// starts NEXTUNIT after them.
void number_file_units();

}  // namespace veldra
