#include "main/program.hpp"

int main() { return veldra::program_main(); }
