// The time loop of the main program.
//
// Every step begins at the single loop head, which reads and interpolates
// the time-varying inputs, clips the time step to the next input day and
// takes the step references (the time-step fraction and maximum step of the
// schedule entry in force, DLTFRACSTEP and DLTMAXSTEP). The step then runs
// its hydrodynamic pass (from the step start to the time-step limiter) until
// the limiter accepts it; a rejected pass re-enters at the step start with
// the reduced DLT, never at the loop head, so the inputs are not read again.
// An accepted step goes on through the layer depths, the layer and segment
// adjustment, the time-level shift, the time advance and the outputs.
#pragma once

namespace veldra {

// The loop head. Returns false, doing nothing else, when the end-of-run
// switch RUNFINISHED is set (the run goes to its normal end); otherwise
// reads the inputs that are due, updates the selective-withdrawal control
// when due, interpolates every input to JDAY, clips DLT, sets DLTINPUT,
// DLTHEAD, DLTLAST (or KLOC/ILOC) and the step references, and returns true.
// Leaves through the fatal path when a console interrupt is pending.
bool time_loop_head();

// Loop heads passed on to a step, and hydrodynamic passes made (each
// repetition of a pass counts), since the start of the process.
inline long LOOPHEADS = 0;
inline long LOOPPASSES = 0;

// The hydrodynamic part of a step (step start to time-step limiter),
// repeated from the step start until the limiter accepts it.
void run_hydrodynamic_step();

// The rest of an accepted step: transport_stages(), the layer and segment
// adjustment (adjust_layers_and_segments), then close_time_step().
void complete_time_step();

// Layer depths, then per waterbody and branch the surface heat budget, the
// ice and the heat source terms.
void heat_source_stages();

// heat_source_stages(), the heat transport of every branch and, with
// constituents (WQON), their kinetics and transport (constituent_transport).
void transport_stages();

// Balances, time-level shift, time advance and the outputs that are due.
void close_time_step();

// One step from its re-entry point to the end of its outputs:
// run_hydrodynamic_step(), then complete_time_step().
void run_time_step();

// The loop head and, unless the run is finished, one whole step. Returns
// false when RUNFINISHED was set at the head (nothing was done).
bool run_one_step();

// Runs whole steps until RUNFINISHED is found set at the loop head. The
// caller then makes the normal end (terminate_run, main/end_of_step/run_end.hpp).
void run_time_loop();

}  // namespace veldra
