#include "main/step/time_loop.hpp"

#include <algorithm>

#include "boundary/boundary_series.hpp"
#include "core/platform.hpp"
#include "state/branch_loops.hpp"
#include "main/heat_layers/heat_stages.hpp"
#include "main/outputs/output_schedule.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"
#include "structures/selective_withdrawal.hpp"

namespace veldra {

namespace {

// Seconds of a day.
constexpr double kDaySeconds = 86400.0;

}  // namespace

void run_hydrodynamic_step() {
  do {
    ++LOOPPASSES;
    step_start();
    release_routing();
    sources_and_sinks();
    // The boundary stage sets SEGUP and SEGDN again (and HYDSEGUP, HYDSEGDN)
    // for the stages after it.
    for_each_branch([] {
      branch_boundary_values();
      pressure_and_wind_forcing();
      vertical_turbulence_closure();
      horizontal_momentum_terms();
    });
    // The surface solution updates the velocities of each branch right after
    // its surface (velocity_update).
    water_surface_solution();
  } while (!time_step_limiter());
}

bool time_loop_head() {
  check_interrupt();
  if (RUNFINISHED) return false;
  ++LOOPHEADS;
  if (JDAY >= NXTREAD) advance_boundary_series(NXTREAD);
  if (JDAY >= NXTCTRL) blend_withdrawals(NXTCTRL, WRNUNIT);
  interpolate_boundary_series();

  DLTINPUT = (NXTREAD - JDAY) * kDaySeconds;
  DLT = std::min(DLT, DLTINPUT + 1.0);
  DLTHEAD = DLT;
  if (DLT > DLTINPUT + 0.99999) {
    // Shortened by the clip (or within 0.00001 s of it): the growth limit
    // keeps the last unshortened step.
    KLOC = 1;
    ILOC = 1;
  } else {
    DLTLAST = DLT;
  }
  DLTFRACSTEP = DLTFRAC(DPDLT);
  DLTMAXSTEP = DLTMAXT(DPDLT);
  return true;
}

void heat_source_stages() {
  layer_depths();
  // Per waterbody and branch: the surface heat budget and the ice of the
  // branch, then its heat source terms.
  for_each_waterbody([](int w) {
    KT = KTSURF(w);
    surface_radiation();
    for_each_branch_of(
        w,
        [] {
          surface_heat_budget();
          ice_cover();
        },
        heat_source_terms);
  });
}

void transport_stages() {
  heat_source_stages();
  heat_transport();
  if (WQON) constituent_transport();
}

void close_time_step() {
  balances();
  time_level_shift();
  time_advance();
  write_step_outputs();
}

void complete_time_step() {
  transport_stages();
  adjust_layers_and_segments();
  close_time_step();
}

void run_time_step() {
  run_hydrodynamic_step();
  complete_time_step();
}

bool run_one_step() {
  if (!time_loop_head()) return false;
  run_time_step();
  return true;
}

void run_time_loop() {
  while (run_one_step()) {
  }
}

}  // namespace veldra
