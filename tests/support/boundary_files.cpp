#include "support/boundary_files.hpp"

#include <stdexcept>

namespace veldra::test {
namespace {

constexpr int kPerLine = 9;

struct KindInfo {
  const char* name;
  RecordLayout layout;
  const char* stem;  // default file-name stem ("" for the kinds with one file)
  const char* item;  // "wb", "br", "tr" or ""
  const char* fixed_name;
};

const KindInfo& info(BoundaryKind kind) {
  static const KindInfo table[kBoundaryKindCount] = {
      {"wind sheltering", RecordLayout::wrapped, "", "", "wsc.npt"},
      {"shade", RecordLayout::shade_table, "", "", "shade.npt"},
      {"meteorology", RecordLayout::single_line, "met", "wb", ""},
      {"extinction", RecordLayout::single_line, "ext", "wb", ""},
      {"group flow", RecordLayout::wrapped, "", "", "qgrp.npt"},
      {"group temperature", RecordLayout::wrapped, "", "", "tgrp.npt"},
      {"tributary flow", RecordLayout::single_line, "qtr", "tr", ""},
      {"tributary temperature", RecordLayout::single_line, "ttr", "tr", ""},
      {"tributary concentration", RecordLayout::single_line, "ctr", "tr", ""},
      {"inflow", RecordLayout::single_line, "qin", "br", ""},
      {"inflow temperature", RecordLayout::single_line, "tin", "br", ""},
      {"inflow concentration", RecordLayout::single_line, "cin", "br", ""},
      {"outlet flow", RecordLayout::wrapped, "qot", "br", ""},
      {"precipitation", RecordLayout::single_line, "pre", "br", ""},
      {"precipitation temperature", RecordLayout::single_line, "tpr", "br", ""},
      {"precipitation concentration", RecordLayout::single_line, "cpr", "br", ""},
      {"distributed flow", RecordLayout::single_line, "qdt", "br", ""},
      {"distributed temperature", RecordLayout::single_line, "tdt", "br", ""},
      {"distributed concentration", RecordLayout::single_line, "cdt", "br", ""},
      {"upstream head", RecordLayout::single_line, "euh", "br", ""},
      {"upstream head temperature", RecordLayout::wrapped, "tuh", "br", ""},
      {"upstream head concentration", RecordLayout::blocks, "cuh", "br", ""},
      {"downstream head", RecordLayout::single_line, "edh", "br", ""},
      {"downstream head temperature", RecordLayout::wrapped, "tdh", "br", ""},
      {"downstream head concentration", RecordLayout::blocks, "cdh", "br", ""},
      {"gate", RecordLayout::single_line, "", "", "gate.npt"},
  };
  const int k = static_cast<int>(kind);
  if (k < 1 || k > kBoundaryKindCount) throw std::invalid_argument("unknown boundary kind");
  return table[k - 1];
}

void add_header(InputFile& f, const std::array<std::string, 3>& header, const std::string& name) {
  const bool blank = header[0].empty() && header[1].empty() && header[2].empty();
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

std::string item_file(const std::string& given, const char* stem, const char* kind, int n) {
  if (!given.empty()) return given;
  return std::string(stem) + "_" + kind + std::to_string(n) + ".npt";
}

template <class T>
const T& at(const std::vector<T>& v, int item, const char* what) {
  if (item < 1 || item > static_cast<int>(v.size()))
    throw std::invalid_argument(std::string("no ") + what + " " + std::to_string(item));
  return v[static_cast<std::size_t>(item - 1)];
}

}  // namespace

RecordLayout record_layout(BoundaryKind kind) { return info(kind).layout; }

std::string kind_name(BoundaryKind kind) { return info(kind).name; }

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
  for (double v : values) s.values.push_back({v});
  return s;
}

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
        const std::size_t size = s.block_size > 0 ? static_cast<std::size_t>(s.block_size) : v.size();
        if (size == 0 || v.size() % size != 0)
          throw std::invalid_argument("boundary_file: the values are not whole blocks");
        const std::size_t blocks = v.size() / size;
        for (std::size_t b = 0; b < blocks; ++b) {
          double day = s.days[r];
          if (r < s.block_days.size()) {
            if (s.block_days[r].size() != blocks)
              throw std::invalid_argument("boundary_file: one day per block is needed");
            day = s.block_days[r][b];
          }
          add_wrapped(f, day, v.data() + b * size, size, s.label);
        }
        break;
      }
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
  const KindInfo& k = info(kind);
  using K = BoundaryKind;
  switch (kind) {
    case K::shelter: return m.shelter_file.empty() ? k.fixed_name : m.shelter_file;
    case K::shade: return m.shade_file.empty() ? k.fixed_name : m.shade_file;
    case K::group_flow: return m.group_flow_file.empty() ? k.fixed_name : m.group_flow_file;
    case K::group_temperature:
      return m.group_temperature_file.empty() ? k.fixed_name : m.group_temperature_file;
    case K::gate: return m.gate_file.empty() ? k.fixed_name : m.gate_file;
    default: break;
  }
  const std::string item_kind = k.item;
  if (item_kind == "wb") {
    const WaterbodyInput& w = at(m.waterbodies, item, "waterbody");
    return item_file(kind == K::meteorology ? w.meteorology_file : w.extinction_file, k.stem,
                     k.item, item);
  }
  if (item_kind == "tr") {
    const Tributary& t = at(m.tributaries, item, "tributary");
    const std::string& given = kind == K::tributary_flow          ? t.flow_file
                               : kind == K::tributary_temperature ? t.temperature_file
                                                                  : t.concentration_file;
    return item_file(given, k.stem, k.item, item);
  }
  const BranchInput& b = at(m.branches, item, "branch");
  const std::string* given = nullptr;
  switch (kind) {
    case K::inflow: given = &b.inflow_file; break;
    case K::inflow_temperature: given = &b.inflow_temperature_file; break;
    case K::inflow_concentration: given = &b.inflow_concentration_file; break;
    case K::outlet_flow: given = &b.outflow_file; break;
    case K::precipitation: given = &b.precipitation_file; break;
    case K::precipitation_temperature: given = &b.precipitation_temperature_file; break;
    case K::precipitation_concentration: given = &b.precipitation_concentration_file; break;
    case K::distributed_flow: given = &b.distributed_file; break;
    case K::distributed_temperature: given = &b.distributed_temperature_file; break;
    case K::distributed_concentration: given = &b.distributed_concentration_file; break;
    case K::up_head: given = &b.up_head_file; break;
    case K::up_head_temperature: given = &b.up_head_temperature_file; break;
    case K::up_head_concentration: given = &b.up_head_concentration_file; break;
    case K::down_head: given = &b.down_head_file; break;
    case K::down_head_temperature: given = &b.down_head_temperature_file; break;
    case K::down_head_concentration: given = &b.down_head_concentration_file; break;
    default: throw std::invalid_argument("boundary_file_name: unknown kind");
  }
  return item_file(*given, k.stem, k.item, item);
}

void write_boundary_files(const ModelInput& m, const BoundaryInput& in,
                          const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (const auto& [key, s] : in.series) {
    if (key.first == BoundaryKind::shade) continue;
    boundary_file(key.first, s).save(dir / boundary_file_name(m, key.first, key.second));
  }
  std::vector<ShadeRow> rows = in.shade;
  if (rows.empty()) rows.resize(static_cast<std::size_t>(layout_of(m).NSEG));
  shade_file(rows).save(dir / boundary_file_name(m, BoundaryKind::shade));
}

}  // namespace veldra::test
