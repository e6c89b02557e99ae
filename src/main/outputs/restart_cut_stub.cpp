// Temporary stubs of the cut-back interface of the output files.
#include "main/outputs/restart_cut_stub.hpp"

namespace veldra {

int restart_cut_count() { return 0; }
void restart_cut_lengths(Array<long long, 1>&) {}
void set_restart_cut_lengths(const Array<long long, 1>&) {}

}  // namespace veldra
