// Temporary empty stand-ins for start-up stages that are still being written.
// Each is deleted here when its real definition lands (see startup.hpp); the
// file goes once it is empty.
#include "main/startup.hpp"

namespace veldra {

void read_geometry_files() {}             // PENDING: geometry files
void read_graph_file() {}                 // PENDING: graph file
void set_initial_condition_switches() {}  // PENDING: initial-condition switches

}  // namespace veldra
