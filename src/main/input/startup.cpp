#include "main/input/startup.hpp"

#include "main/input/control_dimensions.hpp"
#include "main/input/control_file.hpp"
#include "main/setup/initial_setup.hpp"
#include "main/setup/initial_state.hpp"
#include "main/outputs/output_files.hpp"
#include "main/step/surface_stages.hpp"
#include "main/outputs/restart_file.hpp"
#include "main/input/storage.hpp"

namespace veldra {

void read_control_input() {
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

void set_up_model() {
  read_control_input();
  read_restart_file();

  // Initial state: diagnostic files, zeroing, defaults, option switches,
  // kinetic coefficient checks, flux names and rate units, run clock.
  open_error_and_warning_files();
  zero_state_arrays();
  set_default_values();
  decode_option_switches();
  warn_of_unmatched_option_words();
  check_branch_continuations();
  check_kinetic_coefficients();
  set_flux_names();
  convert_rate_units();
  initialise_run_clock();
  // Structure outlets, withdrawal groups and outlet options.
  count_structure_outlets();
  decode_outlet_options();
  build_constituent_and_output_lists();
  retain_avoidance_rules();
  set_listing_control_texts();
  stamp_run_title();
  // Initial grid, profiles, first inputs and rates.
  initialise_grid_geometry();
  read_initial_profiles();
  read_first_inputs_and_rates();
  // A restart: the continuation state over what the stages above set.
  restore_restart_continuation();
}

void run_startup() {
  set_up_model();
  open_output_files();
}

}  // namespace veldra
