// The snapshot listing of a waterbody: the printer-style report of its
// state, written whenever its snapshot schedule falls due, with the
// per-cell tables of output/snapshot_tables.hpp at its end.
#pragma once

namespace veldra {

// The record written when the listing of waterbody LWB is created on a
// fresh run: the printer control record of the printer type (PRINTII,
// PRINTIII, PRINTIV; nothing without one).
void write_snapshot_printer_setup();

// The report of waterbody LWB at the end of the step: title, time and time
// step, meteorology, inflows, outflows and withdrawals, inflow
// concentrations, surface fluxes, head boundaries, balances, surface
// geometry, then the per-cell tables between the printer set-up and reset
// records. Uses LBR and LCN as loop indices. Call after
// list_output_segments for LWB.
void write_snapshot_file();

// The run statistics appended to the listing of waterbody w at the normal
// end (the time of day and processor time are read here: RUNDATE, RUNHMS,
// CPUEND).
void write_snapshot_run_statistics(int w);

}  // namespace veldra
