// The output files of a run: their creation and headings at set-up, and the
// writers that the output stage (main/outputs/output_loop.cpp) calls when a kind is due.
//
// Set-up (open_output_files, the last start-up stage before the time loop):
// on a fresh run every output file that is switched on is created empty (an
// existing file of the same name is cut to nothing) and headed:
//   1. the time-series station files, station by station, each created and
//      headed (write_time_series_header) in turn;
//   2. per waterbody, in order: the snapshot listing, vector, profile,
//      spreadsheet, contour and kinetic-flux files are created (each when its
//      switch is set), then headed (the kinetic-flux file has no heading): the snapshot printer set-up record, then
//      write_profile_header, write_spreadsheet_header, write_contour_header,
//      write_vector_header;
//   3. the withdrawal outputs (open_withdrawal_files), then the blending-ratio
//      file and the avoidance log (open_blending_files).
// Before the first file is created, every output name is checked against the
// files the run has read and against the other outputs (a clash is a fatal
// report naming both cards).
//
// Writers (no arguments; they use LWB for the per-waterbody kinds and the
// shared state; the unit of their file is open). The snapshot listing is in
// main/outputs/snapshot_listing.cpp; the profile, spreadsheet, vector, contour and
// time-series writers and headers each live in their own source file.
#pragma once

#include <string>

namespace veldra {

// ---- set-up

// Creates and heads every output file of a fresh run, in the order above.
// On a restart (RSTREAD) the files are to be reopened and cut back to the
// restart day; that branch does nothing yet.
void open_output_files();

// The clash check of the output names, done by open_output_files before any
// output is created: an output that will be created and resolves to the same
// file as a file the run has opened for reading (the control file, the
// geometry, graph, initial-profile and time-varying input files) or as
// another output is a fatal report naming both (card and item). Names of
// files that are not used are not compared.
void check_output_file_names();

// The name of time-series station j (1..NTSOUT): the stem of TSFILE (its
// trimmed text up to the first "." of its last path component, the
// directory part kept; the whole name when that component has no "."),
// then "_", j, ".opt". "out/tsr.opt" gives "out/tsr_1.opt".
std::string time_series_file_name(int station);

// The number of outputs on the grid start, start + freq, ... up to and
// including `end`: 0 when start > end. A frequency that does not advance the
// day (zero, negative, or too small to change it) ends the count at that
// period, so the count is always finite. The profile header's date count is
// count_output_dates(STARTDAY, DAYEND, PROFFREQ(PROFDP(LWB), LWB)).
int count_output_dates(double start, double end, double freq);

// Names of the files of selective withdrawal.
inline constexpr const char* kBlendRatioFile = "blend_ratios.opt";
inline constexpr const char* kAvoidanceLogFile = "avoidance_log.opt";

// The name of a withdrawal-output file: kind 1 to 4 (flow "qwo_",
// temperature "two_", concentrations "cwo_", derived quantities "dwo_"),
// the segment, and for the files of one withdrawal its number (0 for the
// segment's files): "qwo_12.opt", "two_12_3.opt".
std::string withdrawal_file_name(int kind, int segment, int withdrawal);

// Whether the withdrawal-output files of kind 1 to 4 are written: flow and
// temperature always, concentrations with WQON, derived quantities with
// DERIVON.
bool withdrawal_file_written(int kind);

// Only with WDOUTON: creates and heads the four files of every output
// segment (flow, temperature; concentrations with WQON, derived quantities
// with DERIVON) and of every withdrawal with files of its own (WDFILEON),
// in that order (main/outputs/withdrawal_output.cpp gives the layouts).
void open_withdrawal_files();

// Creates and heads "blend_ratios.opt" (BLENDOUT) and "avoidance_log.opt"
// with its list of the rules (AVOIDON).
void open_blending_files();

// Creates the kinetic-flux file of waterbody LWB (no heading). An
// unformatted file whose records could exceed 2147483647 bytes is a fatal
// report naming card 161.
void open_kinetic_flux_file();

// ---- headings of the other writers (LWB set; the file's unit is open)

void write_profile_header();
void write_spreadsheet_header();
void write_contour_header();
void write_vector_header();
// Station j (1..NTSOUT): TSUNIT(j) is open and empty.
void write_time_series_header(int station);

// ---- writers called by the output stage when due

// LWB set; after list_output_segments for LWB.
void write_profile_output();
void write_spreadsheet_output();
void write_vector_output();
void write_contour_output();
// Every station, in order.
void write_time_series_output();
// Every withdrawal-output segment in order: the lines of its files and of
// the files of the withdrawals drawn from it (leaves LWB at the waterbody of
// the last segment).
void write_withdrawal_files();
// LWB set: the selected fluxes averaged since the last flux output (formatted
// tables or one unformatted record), then the waterbody's sums cleared
// (main/outputs/kinetic_flux_output.cpp describes both layouts).
void write_kinetic_flux_output();

}  // namespace veldra
