#include "core/fatal.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/array.hpp"

namespace veldra {

void fatal(int status, std::string report) { throw FatalError(status, std::move(report)); }

void fatal_input(std::string report) { fatal(kExitInputOutput, std::move(report)); }

void fatal_memory(std::string_view what) {
  fatal(kExitInputOutput,
        "Fatal error: insufficient memory to allocate " + std::string(what));
}

void model_stop() { fatal(kExitModelStop, std::string()); }

namespace detail {
void array_index_error(int dim, index_t index, index_t extent) {
  // A bad index is a defect of the program, not of the input: stop at once so
  // that the sanitizer or debugger shows where.
  std::fprintf(stderr, "array index %lld out of bounds 1..%lld in dimension %d\n",
               static_cast<long long>(index), static_cast<long long>(extent), dim);
  std::abort();
}
}  // namespace detail

}  // namespace veldra
