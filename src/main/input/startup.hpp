// The control-input stages of a run, in the order read_control_input() calls
// them as the first part of run_startup():
//   read_control_dimensions()        cards 1 to 5           (control_dimensions.cpp)
//   allocate_model_storage()         arrays and views       (storage.cpp)
//   zero_model_arrays()              start-up zeroing       (storage.cpp)
//   number_file_units()              geometry/profile/graph units
//   read_control_file()              cards 6 to 163         (control_file.cpp)
//   read_geometry_files()            one file per waterbody
//   number_output_units()            output, station and withdrawal-output units
//   read_graph_file()                "graph.npt"
//   set_initial_condition_switches() restart and constituent switches, initial sources
//
// The stages declared here are defined by their own source files.
#pragma once

namespace veldra {

// The whole start-up: set_up_model(), then the creation of the output files.
void run_startup();

// The start-up but the output files: read_control_input(), the restart file
// (read_restart_file) on a restart, then the initial-state, structure, grid,
// profile and first-input stages and, on a restart, the continuation state
// of the restart file (restore_restart_continuation). A run refused here has
// created no output file, so the outputs of an earlier run in the directory
// are kept.
void set_up_model();

// Runs the control-input stages above, in order.
void read_control_input();

// Reads the geometry file of every waterbody.
void read_geometry_files();

// Numbers the units of every per-waterbody output file, time-series station
// and withdrawal-output segment, from NEXTUNIT on.
void number_output_units();

// Reads the graph file and derives the constituent label and unit texts.
void read_graph_file();

// Derives the restart and constituents switches and classifies every initial
// value by its source.
void set_initial_condition_switches();

}  // namespace veldra
