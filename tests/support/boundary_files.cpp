/*
 * Turns boundary series and shade rows held in memory into the model's text input files. A table
 * indexed by kind gives the title, the record layout and the control-file card that names the
 * file. The layout decides how boundary_file breaks a record into lines, while the shade table has
 * one row per segment instead of one per day and goes through shade_file. write_boundary_files
 * joins these steps and saves the results under the names found through the cards.
 */
#include "support/boundary_files.hpp"

#include <stdexcept>

namespace veldra::test {
namespace {

constexpr int kPerLine = 9;

struct KindInfo {
  const char* name;
  RecordLayout layout;
  int card;  // the control-file card that names the file
};

// Row k - 1 describes the kind numbered k, so the rows must stay in enumerator order. If the count
// grows without a new row, the last entry is zero-filled and its name is null.
const KindInfo& info(BoundaryKind kind) {
  static const KindInfo table[kBoundaryKindCount] = {
      {"wind sheltering", RecordLayout::wrapped, 130},
      {"shade", RecordLayout::shade_table, 131},
      {"meteorology", RecordLayout::single_line, 133},
      {"extinction", RecordLayout::single_line, 134},
      {"group flow", RecordLayout::wrapped, 127},
      {"group temperature", RecordLayout::wrapped, 128},
      {"tributary flow", RecordLayout::single_line, 141},
      {"tributary temperature", RecordLayout::single_line, 142},
      {"tributary concentration", RecordLayout::single_line, 143},
      {"inflow", RecordLayout::single_line, 137},
      {"inflow temperature", RecordLayout::single_line, 138},
      {"inflow concentration", RecordLayout::single_line, 139},
      {"outlet flow", RecordLayout::wrapped, 140},
      {"precipitation", RecordLayout::single_line, 147},
      {"precipitation temperature", RecordLayout::single_line, 148},
      {"precipitation concentration", RecordLayout::single_line, 149},
      {"distributed flow", RecordLayout::single_line, 144},
      {"distributed temperature", RecordLayout::single_line, 145},
      {"distributed concentration", RecordLayout::single_line, 146},
      {"upstream head", RecordLayout::single_line, 150},
      {"upstream head temperature", RecordLayout::wrapped, 151},
      {"upstream head concentration", RecordLayout::blocks, 152},
      {"downstream head", RecordLayout::single_line, 153},
      {"downstream head temperature", RecordLayout::wrapped, 154},
      {"downstream head concentration", RecordLayout::blocks, 155},
      {"gate", RecordLayout::single_line, 129},
  };
  const int k = static_cast<int>(kind);
  // An enum value made by a cast can lie outside the table, so the range is checked before
  // indexing.
  if (k < 1 || k > kBoundaryKindCount) throw std::invalid_argument("unknown boundary kind");
  return table[k - 1];
}

void add_header(InputFile& f, const std::array<std::string, 3>& header, const std::string& name) {
  const bool blank = header[0].empty() && header[1].empty() && header[2].empty();
  // The default header is used only if all three lines are empty; otherwise they are written as
  // given, empty ones included. Either way the records start after three lines.
  if (blank) {
    f.add("Veldra test input: " + name);
    f.add(Line().a("JDAY").a("VALUES").str());
    f.add("");
  } else {
    for (const std::string& h : header) f.add(h);
  }
}

// Day and values on one line.
void add_single(InputFile& f, double day, const std::vector<double>& values) {
  Line l;
  l.f(day);
  for (double v : values) l.f(v);
  f.add(l);
}

// Day and up to 9 values, then label and up to 9 values per line.
void add_wrapped(InputFile& f, double day, const double* values, std::size_t n,
                 const std::string& label) {
  Line l;
  l.f(day);
  // The index runs on across the lines: 20 values give lines of 9, 9 and 2, exactly 9 need no
  // second line, and none leave the day alone.
  std::size_t i = 0;
  for (int k = 0; k < kPerLine && i < n; ++k) l.f(values[i++]);
  f.add(l);
  while (i < n) {
    Line c;
    c.text(label, 8);
    for (int k = 0; k < kPerLine && i < n; ++k) c.f(values[i++]);
    f.add(c);
  }
}

}  // namespace

RecordLayout record_layout(BoundaryKind kind) { return info(kind).layout; }

std::string kind_name(BoundaryKind kind) { return info(kind).name; }

// Relies on the kinds being numbered from 1 without gaps.
std::vector<BoundaryKind> all_boundary_kinds() {
  std::vector<BoundaryKind> v;
  for (int k = 1; k <= kBoundaryKindCount; ++k) v.push_back(static_cast<BoundaryKind>(k));
  return v;
}

BoundarySeries scalar_series(std::vector<double> days, std::vector<double> values) {
  if (days.size() != values.size())
    throw std::invalid_argument("scalar_series: one value per day is needed");
  BoundarySeries s;
  s.days = std::move(days);
  // Each value becomes a list of one, the form in which boundary_file takes a day's values.
  for (double v : values) s.values.push_back({v});
  return s;
}

// Every day gets its own copy of the whole list, so days and lists match in number by
// construction.
BoundarySeries constant_series(std::vector<double> days, std::vector<double> values) {
  BoundarySeries s;
  s.days = std::move(days);
  s.values.assign(s.days.size(), values);
  return s;
}

InputFile boundary_file(BoundaryKind kind, const BoundarySeries& s) {
  const KindInfo& k = info(kind);
  if (k.layout == RecordLayout::shade_table)
    throw std::invalid_argument("boundary_file: the shade table is written by shade_file");
  if (s.values.size() != s.days.size())
    throw std::invalid_argument("boundary_file: one value list per day is needed");
  InputFile f;
  f.name = k.name;
  add_header(f, s.header, k.name);
  for (std::size_t r = 0; r < s.days.size(); ++r) {
    const std::vector<double>& v = s.values[r];
    switch (k.layout) {
      case RecordLayout::single_line:
        add_single(f, s.days[r], v);
        break;
      case RecordLayout::wrapped:
        add_wrapped(f, s.days[r], v.data(), v.size(), s.label);
        break;
      case RecordLayout::blocks: {
        // Without a positive block size the whole list is one block. Six values with size 3 make
        // two blocks, each starting a new record with its own day. An empty list gives size 0,
        // which must be rejected before the remainder is taken.
        const std::size_t size = s.block_size > 0 ? static_cast<std::size_t>(s.block_size) : v.size();
        if (size == 0 || v.size() % size != 0)
          throw std::invalid_argument("boundary_file: the values are not whole blocks");
        const std::size_t blocks = v.size() / size;
        for (std::size_t b = 0; b < blocks; ++b) {
          double day = s.days[r];
          // block_days may be shorter than days: records past its end repeat the record's day for
          // each block. A row that is present needs one day per block.
          if (r < s.block_days.size()) {
            if (s.block_days[r].size() != blocks)
              throw std::invalid_argument("boundary_file: one day per block is needed");
            day = s.block_days[r][b];
          }
          add_wrapped(f, day, v.data() + b * size, size, s.label);
        }
        break;
      }
      // Already rejected above; the case only completes the switch.
      case RecordLayout::shade_table:
        break;
    }
  }
  return f;
}

InputFile shade_file(const std::vector<ShadeRow>& rows) {
  InputFile f;
  f.name = "shade";
  add_header(f, {"", "", ""}, "shade");
  int i = 0;
  for (const ShadeRow& r : rows) {
    Line l;
    // Rows are labelled by position, counting from 1, so their order in the vector decides the
    // segment number.
    l.text("SEG " + std::to_string(++i), 8);
    for (double v : {r.shade, r.veg_top_left, r.veg_top_right, r.veg_dist_left, r.veg_dist_right,
                     r.dens_left_in, r.dens_left_out, r.dens_right_in, r.dens_right_out})
      l.f(v);
    for (double v : r.topo) l.f(v);
    l.f(r.leaf_day1).f(r.leaf_day2);
    f.add(l);
  }
  return f;
}

std::string boundary_file_name(const ModelInput& m, BoundaryKind kind, int item) {
  return card_file_name(m, info(kind).card, item);
}

void write_boundary_files(const ModelInput& m, const BoundaryInput& in,
                          const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (const auto& [key, s] : in.series) {
    // boundary_file throws for this kind; the shade table is written from in.shade after the loop.
    if (key.first == BoundaryKind::shade) continue;
    boundary_file(key.first, s).save(dir / boundary_file_name(m, key.first, key.second));
  }
  std::vector<ShadeRow> rows = in.shade;
  // With no rows given, each segment gets a default ShadeRow, so a shade file is written in both
  // cases.
  if (rows.empty()) rows.resize(static_cast<std::size_t>(layout_of(m).NSEG));
  shade_file(rows).save(dir / boundary_file_name(m, BoundaryKind::shade));
}

}  // namespace veldra::test
