// The program's entry: runs the model in the working directory and turns a
// fatal end into its report on standard error and its exit status.
#pragma once

namespace veldra {

// Runs the whole model; returns the process exit status.
int program_main();

// The model itself: start-up, time loop and normal end. Fatal ends throw.
void run_model();

}  // namespace veldra
