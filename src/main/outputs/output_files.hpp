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
// On a restart (RSTREAD) no file is headed:
//   1. the snapshot, vector, contour and kinetic-flux files (formatted or
//      unformatted) are reopened for appending, as they are: they are logs of
//      every run (the page titles of the restarted run's snapshot listing
//      and formatted kinetic-flux tables say "Model restarted at");
//   2. the spreadsheet, profile, time-series, withdrawal, blending-ratio and
//      avoidance files are reopened and cut at once to the byte length they
//      had when the restart file was written (RSTCUTLEN, given by
//      set_restart_cut_lengths), so that every record up to and including
//      the restart step stays, once, and nothing after it; the continued run
//      appends. The cut does not depend on the days printed in the records.
//   A file of either kind that is missing is created empty (without its
//   heading); a cut-back file that is missing or shorter than its saved
//   length is kept as it is and warned of in the warning file.
// Before the first file is created or reopened, every output name is checked
// against the files the run has read and against the other outputs (a clash
// is a fatal report naming both cards).
//
// Writers (no arguments; they use LWB for the per-waterbody kinds and the
// shared state; the unit of their file is open). The snapshot listing is in
// main/outputs/snapshot_listing.cpp; the profile, spreadsheet, vector, contour and
// time-series writers and headers each live in their own source file.
#pragma once

#include <cstdint>
#include <string>

#include "core/array.hpp"

namespace veldra {

// ---- set-up

// Creates and heads every output file of a fresh run, or reopens them on a
// restart (RSTREAD, after set_restart_cut_lengths), as described above. A
// failed open or cut is a fatal report naming the unit and the file.
void open_output_files();

// ---- restart cut-back
//
// The files that a restart cuts back, in this fixed order (the order of
// their lengths in the restart file): the spreadsheet files of the
// waterbodies with SPRDON, waterbody by waterbody; the profile files
// (PROFON), waterbody by waterbody; the time-series station files (TSOUTON),
// station by station; the withdrawal outputs (WDOUTON) in the order
// open_withdrawal_files opens them (per output segment its flow,
// temperature, concentration and derived-quantity files, those written,
// then the same per withdrawal with WDFILEON); "blend_ratios.opt"
// (BLENDOUT); "avoidance_log.opt" (AVOIDON).

// The number of output files that a restart cuts back, for this run's
// switches.
int restart_cut_count();

// Flushes those files (their units are open) and gives the byte length of
// each on disk, in the order above, in len(1..restart_cut_count()): the
// restart output calls it after the other outputs of its step. len is
// allocated only when it holds fewer elements, so that the restart output of
// the time loop allocates nothing after its first call.
void restart_cut_lengths(Array<std::int64_t, 1>& len);

// Before open_output_files on a restart: the lengths read back from the
// restart file (the reader checks their count against restart_cut_count();
// open_output_files refuses a count that differs), kept in RSTCUTLEN.
void set_restart_cut_lengths(const Array<std::int64_t, 1>& len);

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

// Creates the kinetic-flux file of waterbody LWB (no heading), or with
// `append` (a restart) reopens it for appending, as it is. An unformatted
// file whose records could exceed 2147483647 bytes is a fatal report naming
// card 161.
void open_kinetic_flux_file(bool append);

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
