/*
 * Passes the command line to program_main, whose result becomes the exit status.
 */
#include "main/program.hpp"

int main(int argc, char** argv) { return veldra::program_main(argc, argv); }
