// Temporary stand-ins for the stages of the time step that are still being
// written; each owner deletes its stand-in when the real stage lands.
#include "main/time_step.hpp"

namespace veldra {


}  // namespace veldra
