#include "main/startup.hpp"

#include "main/control_dimensions.hpp"
#include "main/control_file.hpp"
#include "main/initial_state.hpp"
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
  // (on a restart, the restart file is read here)

  // Initial state: diagnostic files, zeroing, defaults, option switches,
  // flux names and rate units, run clock.
  open_error_and_warning_files();
  zero_state_arrays();
  set_default_values();
  decode_option_switches();
  set_flux_names();
  convert_rate_units();
  initialise_run_clock();
  // (structure outlets and withdrawal groups: count_structure_outlets(),
  // decode_outlet_options() go here)
  build_constituent_and_output_lists();
  // (retain_avoidance_rules() goes here)
  set_listing_control_texts();
  stamp_run_title();
  // (initial grid geometry, initial profiles, first inputs, output files)
}

}  // namespace veldra
