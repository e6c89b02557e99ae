// Test-input builder, time-varying boundary files: the 26 kinds of input file
// that a run reads as simulated time passes, written from a compact
// description (a list of days and the values of each record).
//
//   BoundarySeries q = scalar_series({1.0, 2.0, 3.0}, {5.0, 6.0, 7.0});
//   boundary_file(BoundaryKind::inflow, q).save(dir / "qin_br1.npt");
//
// Every file has three header lines, then one record per day:
//   single line  day and every value on one line (8-column fields);
//   wrapped      day and up to 9 values, then continuation lines of an
//                8-column label (ignored by the reader) and up to 9 values;
//   blocks       head concentration profiles: one wrapped record per
//                constituent block, each with its own day field;
//   shade table  one line per segment (label and 29 values), no days.
// Values are written with format_real of the model-input builder (a value
// that an 8-column field cannot hold throws std::invalid_argument). The
// files are InputFile objects, so a test can cut or corrupt them before
// saving them.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/input_builder.hpp"

namespace veldra::test {

// The kinds in the order in which the model opens them (the numbers of the
// model's description of them).
enum class BoundaryKind : int {
  shelter = 1,               // WINDSHELT of segments 1..NSEG                   wrapped
  shade,                     // shade table                                      shade table
  meteorology,               // TAIR TDEW WINDSPD PHI CLOUD [short wave], per waterbody
  extinction,                // EXTWATER, per waterbody
  group_flow,                // QGRP of groups 1..NBLENDG                        wrapped
  group_temperature,         // TGRP of groups 1..NBLENDG                        wrapped
  tributary_flow,            // QTR, per tributary
  tributary_temperature,     // TTR
  tributary_concentration,   // one column per listed constituent (CTRSW)
  inflow,                    // QINREAD, per branch
  inflow_temperature,        // TINREAD
  inflow_concentration,      // listed constituents (CINSW)
  outlet_flow,               // QSTR of structures 1..NSTRBR                     wrapped
  precipitation,             // PRERATE
  precipitation_temperature, // PRTEMP
  precipitation_concentration,  // listed constituents (CPRSW)
  distributed_flow,          // QDTR
  distributed_temperature,   // TDTR
  distributed_concentration, // listed constituents (CDTSW)
  up_head,                   // ELUH
  up_head_temperature,       // UHTPROF layers 2..KBOT(USEG)                     wrapped
  up_head_concentration,     // UHCPROF, one block per constituent               blocks
  down_head,                 // ELDH
  down_head_temperature,     // DHTPROF layers 2..KBOT(DSEG)                     wrapped
  down_head_concentration,   // DHCPROF                                          blocks
  gate,                      // one value per gate: opening, or crest for "     ZGT"
};
inline constexpr int kBoundaryKindCount = 26;

enum class RecordLayout { single_line, wrapped, blocks, shade_table };

RecordLayout record_layout(BoundaryKind kind);
// A short name of the kind ("inflow temperature").
std::string kind_name(BoundaryKind kind);
// Every kind, in order.
std::vector<BoundaryKind> all_boundary_kinds();

// The records of one file: days[r] and values[r] (the values after the
// day). For the blocks layout values[r] holds the blocks one after the
// other, block_size values each (0: a single block), all with day days[r]
// unless block_days[r] gives the day of each block.
struct BoundarySeries {
  std::vector<double> days;
  std::vector<std::vector<double>> values;
  int block_size = 0;
  std::vector<std::vector<double>> block_days;
  // The three header lines (any text; the reader skips them) and the text
  // of the ignored label field of continuation lines.
  std::array<std::string, 3> header{"", "", ""};
  std::string label;

  int records() const { return static_cast<int>(days.size()); }
};

// One value per record.
BoundarySeries scalar_series(std::vector<double> days, std::vector<double> values);
// The same values in every record.
BoundarySeries constant_series(std::vector<double> days, std::vector<double> values);
// Record r (0-based) has the values f(r, days[r]).
template <class F>
BoundarySeries series_of(std::vector<double> days, F f) {
  BoundarySeries s;
  s.days = std::move(days);
  for (int r = 0; r < s.records(); ++r) s.values.push_back(f(r, s.days[static_cast<std::size_t>(r)]));
  return s;
}

// One line of the shade table (the 29 columns in file order).
struct ShadeRow {
  double shade = 1.0;  // SHADEIN; negative: the shade is computed each step
  double veg_top_left = 0.0, veg_top_right = 0.0;    // VEGTOPL, VEGTOPR
  double veg_dist_left = 0.0, veg_dist_right = 0.0;  // VEGDISTL, VEGDISTR
  double dens_left_in = 0.0, dens_left_out = 0.0;    // VEGDENSLIN, VEGDENSLOUT
  double dens_right_in = 0.0, dens_right_out = 0.0;  // VEGDENSRIN, VEGDENSROUT
  std::array<double, 18> topo{};                     // TOPOANG(1..18)
  double leaf_day1 = 0.0, leaf_day2 = 0.0;           // LEAFDAY1, LEAFDAY2
};

// The file of one kind (any kind but the shade table).
InputFile boundary_file(BoundaryKind kind, const BoundarySeries& s);
// The shade table, one row per segment 1..NSEG.
InputFile shade_file(const std::vector<ShadeRow>& rows);

// The file name that the control file written for m gives the kind's item
// (waterbody, branch or tributary number; 1 for the kinds of which the model
// has one file), e.g. "qin_br2.npt".
std::string boundary_file_name(const ModelInput& m, BoundaryKind kind, int item = 1);

// The boundary files of a model: the series of each kind and item, and the
// shade table (empty: every segment unshaded).
struct BoundaryInput {
  std::map<std::pair<BoundaryKind, int>, BoundarySeries> series;
  std::vector<ShadeRow> shade;
  BoundarySeries& operator()(BoundaryKind kind, int item = 1) { return series[{kind, item}]; }
};

// Writes every series of `in` (and the shade table, NSEG rows) into dir under
// the names of the control file of m.
void write_boundary_files(const ModelInput& m, const BoundaryInput& in,
                          const std::filesystem::path& dir);

}  // namespace veldra::test
