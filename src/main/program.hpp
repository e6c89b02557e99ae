// The program's entry: runs the model in the working directory and turns a
// fatal end into its report on standard error (and in the error file, when
// the run has created it) and its exit status.
#pragma once

namespace veldra {

// Runs the whole model; returns the process exit status. The program takes
// no arguments: any argument is refused with the usage on standard error
// and status 1 before any file is touched.
int program_main(int argc, char** argv);

// The usage paragraph written when the program is given arguments.
const char* usage_text();

// The model itself: start-up, time loop and normal end. Fatal ends throw.
void run_model();

}  // namespace veldra
