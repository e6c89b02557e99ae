// The control file "vd_con.npt" (unit 10), read card by card in one pass.
//
// read_control_dimensions() opens the file and reads the title and the
// dimension cards (1 to 5); after the model storage has been allocated,
// read_control_file() reads cards 6 to 163 through the five per-group readers
// below, in file order, and closes unit 10.
//
// The per-group readers are shared between two source sets:
//   cards   6- 22  read_run_cards          src/main/input/control_run_cards.cpp
//   cards  23- 62  read_structure_cards    src/main/input/control_structure_cards.cpp
//   cards  63- 85  read_output_cards       src/main/input/control_output_cards.cpp
//   cards  86-125  read_constituent_cards  src/main/input/control_constituent_cards.cpp
//   cards 126-163  read_file_name_cards    src/main/input/control_file_name_cards.cpp
#pragma once

#include "main/input/control_dimensions.hpp"  // read_control_dimensions(): cards 1 to 5

namespace veldra {

// Cards 6 to 163, then closes unit 10.
void read_control_file();

// Cards 6 to 22: run period, time-step schedule, per-waterbody and per-branch
// run cards.
void read_run_cards();

// Cards 23 to 62: outlet structures, pipes, spillways, gates, pumps, barriers,
// withdrawals and their groups, avoidance rules, tributaries.
void read_structure_cards();

// Cards 63 to 85: distributed tributaries, transfers, output schedules and
// lists, time-series stations, withdrawal outputs, restart, constituents word.
void read_output_cards();

// Cards 86 to 125: constituent names and switches, initial values, kinetic
// coefficients.
void read_constituent_cards();

// Cards 126 to 163: file names.
void read_file_name_cards();

}  // namespace veldra
