// Temporary stand-ins for the stages of the time step that are still being
// written; each owner deletes its stand-in when the real stage lands.
#include "main/time_step.hpp"

namespace veldra {

void pressure_and_wind_forcing() {}
void vertical_turbulence_closure() {}
void horizontal_momentum_terms() {}

}  // namespace veldra
