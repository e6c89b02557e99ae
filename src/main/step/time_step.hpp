// The stages of one pass of the time loop, in the order the loop calls them.
//
// Stages that work on one branch read the current waterbody and branch (`LWB`,
// `LBR`) and the waterbody's surface layer `KT` set by the loop; the branch
// boundary stage sets `SEGUP`, `SEGDN`, `HYDSEGUP` and `HYDSEGDN` for the
// stages after it. The other stages run their own waterbody and branch loops.
#pragma once

namespace veldra {

// ---- hydrodynamic part of a pass (repeated after a time-step reduction)
void step_start();                   // accumulators, density, outlet profiles, transfers
void release_routing();              // running totals and appended releases of the pass
// Every waterbody and branch: net source/sink flow QCELL of every cell (evaporation,
// precipitation, tributaries, withdrawals, head-boundary transfers). Refreshes the
// junction segments of every branch first (update_junction_segments()).
void sources_and_sinks();
// One branch (LWB, LBR, KT set): boundary columns, branch inflow, and SEGUP, SEGDN,
// HYDSEGUP, HYDSEGDN for the stages after it. Refreshes the branch's junction segments.
void branch_boundary_values();
// Current junction segments UPJUNCSEG(b) and DNJUNCSEG(b) (= DNJOINSEG): the larger of
// the configured junction segment (BRCARD3, BRCARD4) and the active upstream segment CUS
// of the branch that holds it. Run at the start of every pass by sources_and_sinks();
// a stage that moves CUS may call it again so later readers see the new segments.
void update_junction_segments();       // every branch
void update_junction_segments(int b);  // branch b
void pressure_and_wind_forcing();    // per branch: pressure, pressure gradient, wind, junctions
void vertical_turbulence_closure();  // per branch: eddy viscosity and diffusivity
void horizontal_momentum_terms();    // per branch: momentum equation terms
// Every waterbody and branch: the implicit surface of the branch, then, in the same
// branch loop, velocity_update() for that branch. Within a waterbody a branch that is
// continued by another (flow-through continuation) is solved before its continuation,
// so the continuation reads the new outflow of the branch it continues.
void water_surface_solution();
// One branch (LWB, LBR, KT, SEGUP, SEGDN set), right after its new surface: inflow
// placement, boundary and interior velocities, continuity, vertical velocity. Called by
// water_surface_solution() only; the loop does not call it.
void velocity_update();
// Judges the pass: true accepts it; false means the state was restored, `DLT`
// reduced and `NV` raised, and the pass must be repeated from step_start.
bool time_step_limiter();

// ---- rest of an accepted step
void layer_depths();                  // every waterbody: depths of the layers below the surface
// Column i of waterbody w under surface layer kt: the depths DEPTHBOT and DEPTHMID of the
// bottom and centre of layers kt to NLAY, measured from the water surface with the
// surface-cell thickness HKTSEG2(i). Used by layer_depths() and by the layer changes.
void column_layer_depths(int i, int w, int kt);
void adjust_layers_and_segments();    // every waterbody: add, then subtract, surface layers and segments
void time_level_shift();              // new time level into the old, saved copies refreshed
void time_advance();                  // NIT, JDAY, RUNFINISHED, next DLT, calendar

}  // namespace veldra
