// Temporary: the cut-back interface of the output files until it lands.
#pragma once

#include "core/array.hpp"

namespace veldra {

int restart_cut_count();
void restart_cut_lengths(Array<long long, 1>& len);
void set_restart_cut_lengths(const Array<long long, 1>& len);

}  // namespace veldra
