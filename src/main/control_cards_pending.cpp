// Temporary empty stand-ins for the control-card readers that are still being
// written. Each is deleted here when its real definition lands in its own
// file (see control_file.hpp); the file goes once it is empty.
#include "main/control_file.hpp"

namespace veldra {

void read_output_cards() {}        // PENDING: control_output_cards.cpp
void read_constituent_cards() {}   // PENDING: control_constituent_cards.cpp
void read_file_name_cards() {}     // PENDING: control_file_name_cards.cpp

}  // namespace veldra
