/*
 * Runs the five card readers in file order, as they share unit 10's position.
 */
#include "main/input/control_file.hpp"

#include "core/units.hpp"

namespace veldra {

void read_control_file() {
  read_run_cards();
  read_structure_cards();
  read_output_cards();
  read_constituent_cards();
  read_file_name_cards();
  close_unit(kControlFileUnit);
}

}  // namespace veldra
