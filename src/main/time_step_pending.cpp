// Temporary stand-ins for the stages of the time step that are still being
// written; each owner deletes its stand-in when the real stage lands.
#include "main/time_step.hpp"

namespace veldra {

void step_start() {}
void release_routing() {}
void pressure_and_wind_forcing() {}
void vertical_turbulence_closure() {}
void horizontal_momentum_terms() {}
void water_surface_solution() {}
void velocity_update() {}
bool time_step_limiter() { return true; }

}  // namespace veldra
