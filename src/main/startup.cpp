#include "main/startup.hpp"

#include "main/control_dimensions.hpp"
#include "main/control_file.hpp"
#include "state/storage.hpp"

namespace veldra {

void run_startup() {
  read_control_dimensions();
  allocate_model_storage();
  zero_model_arrays();
  number_file_units();
  read_control_file();
  read_geometry_files();
  number_output_units();
  read_graph_file();
  set_initial_condition_switches();
}

}  // namespace veldra
