// Temporary stand-ins for the kinetics entries until the kinetics land; the
// kinetics developer deletes this file with the real definitions.
#include "kinetics/kinetics.hpp"

namespace veldra {

void thermal_rate_factors() {}
void process_rates() {}

}  // namespace veldra
