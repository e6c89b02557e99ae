// Writes the input files of the sample reservoir (support/sample_reservoir.hpp)
// into the directory given as the argument (default: the working directory).
//
//   make_sample examples/reservoir
#include <exception>
#include <filesystem>
#include <iostream>

#include "support/input_builder.hpp"
#include "support/sample_reservoir.hpp"

int main(int argc, char** argv) {
  try {
    const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
    const veldra::test::SampleModel s = veldra::test::sample_reservoir();
    veldra::test::write_model_input(s.model, dir);
    veldra::test::write_boundary_files(s.model, s.boundaries, dir);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "make_sample: " << e.what() << "\n";
    return 1;
  }
}
