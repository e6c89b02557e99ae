// Creation and headings of the output files at set-up, their reopening and
// cut-back on a restart, the names they are created under and the check
// that no output overwrites a file of the run.
#include "main/outputs/output_files.hpp"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boundary/boundary_state.hpp"
#include "core/fatal.hpp"
#include "core/units.hpp"
#include "state/branch_loops.hpp"
#include "main/outputs/snapshot_listing.hpp"
#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

namespace fs = std::filesystem;

// A file of the run for the clash check: what it is (card and item, or a
// fixed name) and its name.
struct RunFile {
  std::string what;  // "card 157, waterbody 1", "the control file"
  std::string name;
  bool input = false;  // a file the run reads
};

// What identifies a file: its device and inode when it exists, else its
// absolute path with ".", ".." and symbolic links resolved.
std::string file_key(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0)
    return "i" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(name), ec);
  if (ec) p = fs::path(name);
  fs::path c = fs::weakly_canonical(p, ec);
  if (ec) c = p.lexically_normal();
  return "p" + c.string();
}

std::string card_item(int card, const char* kind, int item) {
  std::string s = "card " + std::to_string(card);
  if (kind != nullptr) s += std::string(", ") + kind + " " + std::to_string(item);
  return s;
}

std::string trimmed(const FileName& name) { return std::string(name.trimmed()); }

// The files that the run has opened for reading: the control, geometry and
// graph files, the initial-profile files the waterbodies read and every
// time-varying input file that was opened (its unit is kept).
std::vector<RunFile> run_inputs() {
  std::vector<RunFile> in;
  in.push_back({"the control file", "vd_con.npt", true});
  in.push_back({"the graph file", "graph.npt", true});
  auto add = [&](int card, const char* kind, int item, const FileName& name) {
    in.push_back({card_item(card, kind, item), trimmed(name), true});
  };
  auto opened = [](const Array<int, 1>& units, int item) {
    return item <= units.extent(1) && units(item) > 0;
  };
  if (RSTREAD) add(126, nullptr, 0, RSTFILE);
  if (QGRPUNIT > 0) add(127, nullptr, 0, QGRPFILE);
  if (TGRPUNIT > 0) add(128, nullptr, 0, TGRPFILE);
  if (GATEUNIT > 0) add(129, nullptr, 0, GATEFILE);
  if (BNDSERIESOPEN) {
    add(130, nullptr, 0, SHELTERFILE);
    add(131, nullptr, 0, SHADEFILE);
  }
  for (int w = 1; w <= NWBOD; ++w) {
    add(132, "waterbody", w, GEOFILE(w));
    if (opened(METEOUNIT, w)) add(133, "waterbody", w, METEOFILE(w));
    if (opened(WBCUNIT, w)) add(134, "waterbody", w, WBCOEFFILE(w));
    if (!RSTREAD && VPRFWB(w)) add(135, "waterbody", w, VPROFILE(w));
    if (!RSTREAD && LPRFWB(w)) add(136, "waterbody", w, LPROFILE(w));
  }
  struct PerItem {
    int card;
    const Array<int, 1>* units;
    const Array<FileName, 1>* names;
  };
  const PerItem branch_files[] = {
      {137, &QINUNIT, &QINFILE},   {138, &TINUNIT, &TINFILE},   {139, &CINUNIT, &CINFILE},
      {140, &QSTRUNIT, &QSTRFILE}, {144, &QDTRUNIT, &QDTRFILE}, {145, &TDTRUNIT, &TDTRFILE},
      {146, &CDTUNIT, &CDTFILE},   {147, &PRUNIT, &PRFILE},     {148, &PRTUNIT, &PRTFILE},
      {149, &PRCUNIT, &PRCFILE},   {150, &ELUHUNIT, &ELUHFILE}, {151, &UHTUNIT, &UHTFILE},
      {152, &UHCUNIT, &UHCFILE},   {153, &ELDHUNIT, &ELDHFILE}, {154, &DHTUNIT, &DHTFILE},
      {155, &DHCUNIT, &DHCFILE},
  };
  for (const PerItem& f : branch_files)
    for (int b = 1; b <= NBRAN; ++b)
      if (opened(*f.units, b) && b <= f.names->extent(1)) add(f.card, "branch", b, (*f.names)(b));
  const PerItem tributary_files[] = {
      {141, &QTRUNIT, &QTRFILE}, {142, &TTRUNIT, &TTRFILE}, {143, &CTRUNIT, &CTRFILE}};
  for (const PerItem& f : tributary_files)
    for (int t = 1; t <= NTRIB; ++t)
      if (opened(*f.units, t) && t <= f.names->extent(1)) add(f.card, "tributary", t, (*f.names)(t));
  return in;
}

// The kinds of output files, each with its own opening on a restart.
enum class OutputKind {
  time_series,
  snapshot,
  vector,
  profile,
  spreadsheet,
  contour,
  kinetic_flux,
  segment_withdrawal,  // a file of a withdrawal-output segment
  own_withdrawal,      // a file of a withdrawal with files of its own
  blending,
  avoidance,
};

// One output file: its kind, its item (station, waterbody, output segment or
// withdrawal), the kind of a withdrawal file (1 to 4) and its unit.
struct OutputFile {
  OutputKind kind;
  int item = 0;
  int file = 0;
  int unit = 0;
};

// Calls f(OutputFile) for every output file the run writes (the error and
// warning files aside), in the order of their creation: the time-series
// stations; per waterbody the snapshot, vector, profile, spreadsheet,
// contour and kinetic-flux files; the withdrawal outputs as
// open_withdrawal_files opens them; the blending-ratio file; the avoidance
// log. Allocates nothing, so that the restart output may use it in the time
// loop.
template <class F>
void for_each_output_file(F&& f) {
  if (TSOUTON)
    for (int j = 1; j <= NTSOUT; ++j) f(OutputFile{OutputKind::time_series, j, 0, TSUNIT(j)});
  for (int w = 1; w <= NWBOD; ++w) {
    if (SNAPON(w)) f(OutputFile{OutputKind::snapshot, w, 0, SNAPUNIT(w)});
    if (VECON(w)) f(OutputFile{OutputKind::vector, w, 0, VECUNIT(w)});
    if (PROFON(w)) f(OutputFile{OutputKind::profile, w, 0, PROFUNIT(w)});
    if (SPRDON(w)) f(OutputFile{OutputKind::spreadsheet, w, 0, SPRDUNIT(w)});
    if (CONTON(w)) f(OutputFile{OutputKind::contour, w, 0, CONTUNIT(w)});
    if (FLUXOUTON(w)) f(OutputFile{OutputKind::kinetic_flux, w, 0, FLUXUNIT(w)});
  }
  if (WDOUTON) {
    for (int j = 1; j <= NSEGOUT; ++j)
      for (int k = 1; k <= 4; ++k)
        if (withdrawal_file_written(k))
          f(OutputFile{OutputKind::segment_withdrawal, j, k, WDOSEGUNIT(j, k)});
    for (int jw = 1; jw <= NWDRAW; ++jw)
      if (WDFILEON(jw))
        for (int k = 1; k <= 4; ++k)
          if (withdrawal_file_written(k))
            f(OutputFile{OutputKind::own_withdrawal, jw, k, WDOUNIT(jw, k)});
  }
  if (BLENDOUT) f(OutputFile{OutputKind::blending, 0, 0, BLENDUNIT});
  if (AVOIDON) f(OutputFile{OutputKind::avoidance, 0, 0, AVOIDUNIT});
}

// The kinds of the files that a restart cuts back, in the order of their
// saved lengths.
constexpr OutputKind kCutBackKinds[] = {
    OutputKind::spreadsheet,        OutputKind::profile,        OutputKind::time_series,
    OutputKind::segment_withdrawal, OutputKind::own_withdrawal, OutputKind::blending,
    OutputKind::avoidance};

// Calls f(OutputFile) for every file that a restart cuts back, in the order
// of their saved lengths (output_files.hpp).
template <class F>
void for_each_cut_back_file(F&& f) {
  for (const OutputKind kind : kCutBackKinds)
    for_each_output_file([&](const OutputFile& o) {
      if (o.kind == kind) f(o);
    });
}

// The card and the name of a per-waterbody file.
std::pair<int, const FileName*> waterbody_file(const OutputFile& o) {
  switch (o.kind) {
    case OutputKind::snapshot:
      return {156, &SNAPFILE(o.item)};
    case OutputKind::vector:
      return {158, &VECFILE(o.item)};
    case OutputKind::profile:
      return {157, &PROFFILE(o.item)};
    case OutputKind::spreadsheet:
      return {160, &SPRDFILE(o.item)};
    case OutputKind::contour:
      return {159, &CONTFILE(o.item)};
    default:
      return {161, &FLUXFILE(o.item)};
  }
}

// What names an output file in reports (its card and item) and its name.
RunFile run_file(const OutputFile& o) {
  switch (o.kind) {
    case OutputKind::time_series:
      return {card_item(162, "station", o.item), time_series_file_name(o.item)};
    case OutputKind::segment_withdrawal:
      return {card_item(81, "output segment", o.item),
              withdrawal_file_name(o.file, WDOSEG(o.item), 0)};
    case OutputKind::own_withdrawal:
      return {card_item(49, "withdrawal", o.item),
              withdrawal_file_name(o.file, IWD(o.item), o.item)};
    case OutputKind::blending:
      return {"card 78", kBlendRatioFile};
    case OutputKind::avoidance:
      return {"card 56", kAvoidanceLogFile};
    default: {
      const auto [card, name] = waterbody_file(o);
      return {card_item(card, "waterbody", o.item), trimmed(*name)};
    }
  }
}

// Where the name of an output file was read (nullptr for the fixed names).
const NameOrigin* origin_of(const OutputFile& o) {
  switch (o.kind) {
    case OutputKind::time_series:
      return name_origin(TSFILE);
    case OutputKind::segment_withdrawal:
    case OutputKind::own_withdrawal:
    case OutputKind::blending:
    case OutputKind::avoidance:
      return nullptr;
    default:
      return name_origin(*waterbody_file(o).second);
  }
}

// The output files the run creates, in the order of their creation; the
// error and warning files, open already, go first.
std::vector<RunFile> run_outputs() {
  std::vector<RunFile> out;
  out.push_back({"the error file", "vd.err"});
  out.push_back({"the warning file", "vd.wrn"});
  for_each_output_file([&](const OutputFile& o) { out.push_back(run_file(o)); });
  return out;
}

// "\"prf.opt\" (card 157, waterbody 1)", "\"vd_con.npt\" (the control file)"
std::string described(const RunFile& f) { return "\"" + f.name + "\" (" + f.what + ")"; }

// Created empty: what an earlier run left under the name is cut away. A
// failed creation names the card that gives the name.
void open_output(int unit_number, std::string_view name, const NameOrigin* origin) {
  open_unit(unit_number, name, OpenMode::write, OpenStatus::unknown, origin);
}

void open_output(int unit_number, const FileName& name) {
  open_output(unit_number, name.view(), name_origin(name));
}

}  // namespace

std::string time_series_file_name(int station) {
  const std::string_view name = TSFILE.trimmed();
  const std::size_t slash = name.find_last_of('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.find('.', base);
  std::string out(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
  out += '_';
  out += std::to_string(station);
  out += ".opt";
  return out;
}

int count_output_dates(double start, double end, double freq) {
  if (!(start <= end)) return 0;
  // A period so short that the count could not be held (or made in time):
  // the number of whole periods, held inside the integer range.
  if (freq > 0.0 && (end - start) / freq > 1.0e8) {
    const double n = std::floor((end - start) / freq) + 1.0;
    return n < 2147483647.0 ? static_cast<int>(n) : 2147483647;
  }
  int count = 0;
  double t = start;
  while (t <= end) {
    ++count;
    const double next = t + freq;
    if (!(next > t)) break;  // a period that does not advance ends the count
    t = next;
  }
  return count;
}

void check_output_file_names() {
  std::unordered_map<std::string, RunFile> seen;
  for (RunFile& f : run_inputs()) {
    if (f.name.empty()) continue;
    seen.emplace(file_key(f.name), std::move(f));
  }
  for (RunFile& f : run_outputs()) {
    // A blank name is refused by its opening.
    if (f.name.empty()) continue;
    const std::string key = file_key(f.name);
    const auto it = seen.find(key);
    if (it != seen.end())
      fatal_input("Fatal error: output file " + described(f) + " is the same file as " +
                  described(it->second) +
                  (it->second.input ? ", which the run reads" : ", another output of the run"));
    seen.emplace(key, std::move(f));
  }
}

int restart_cut_count() {
  int n = 0;
  for_each_cut_back_file([&](const OutputFile&) { ++n; });
  return n;
}

void restart_cut_lengths(Array<std::int64_t, 1>& len) {
  const int n = restart_cut_count();
  if (len.extent(1) < n) len.allocate(n);
  int j = 0;
  for_each_cut_back_file([&](const OutputFile& o) {
    Unit& u = unit(o.unit);
    u.flush();
    len(++j) = u.disk_bytes();
  });
}

void set_restart_cut_lengths(const Array<std::int64_t, 1>& len) {
  const auto n = static_cast<int>(len.extent(1));
  RSTCUTLEN.allocate(n);
  for (int j = 1; j <= n; ++j) RSTCUTLEN(j) = len(j);
}

namespace {

// A restart: the file is reopened for appending and cut to the length it
// had when the restart file was written. A file shorter than that, or
// missing (then created empty, without its heading), is kept as it is and
// warned of: the continued run appends to it.
void reopen_cut_back(const OutputFile& o, std::int64_t length) {
  const RunFile f = run_file(o);
  std::error_code ec;
  const bool existed = fs::exists(fs::path(f.name), ec);
  Unit& u = open_unit(o.unit, f.name, OpenMode::append, OpenStatus::unknown, origin_of(o));
  const std::int64_t held = u.disk_bytes();
  if (existed && held >= length) {
    u.cut(length);
    return;
  }
  if (!existed)
    write_startup_warning("Warning: output file " + described(f) + " is missing; it held " +
                          std::to_string(length) +
                          " bytes when the restart file was written; it is created empty, "
                          "without its heading, and appended to");
  else
    write_startup_warning("Warning: output file " + described(f) +
                          " is shorter than when the restart file was written: " +
                          std::to_string(held) + " bytes, not " + std::to_string(length) +
                          "; it is kept as it is and appended to");
}

// The output files of a restart: the logs (snapshot, vector, contour and
// kinetic-flux files) reopened for appending, the other files reopened and
// cut back to their saved lengths.
void reopen_output_files() {
  const int n = restart_cut_count();
  if (RSTCUTLEN.extent(1) != n)
    fatal_input("Fatal error: file \"" + trimmed(RSTFILE) + "\": the restart file gives the " +
                "lengths of " + std::to_string(RSTCUTLEN.extent(1)) +
                " output files, this run cuts back " + std::to_string(n));
  for (int j = 1; j <= n; ++j)
    if (RSTCUTLEN(j) < 0)
      fatal_input("Fatal error: file \"" + trimmed(RSTFILE) + "\": the restart file gives " +
                  "output file " + std::to_string(j) + " a length below zero (" +
                  std::to_string(RSTCUTLEN(j)) + " bytes)");
  for_each_output_file([](const OutputFile& o) {
    switch (o.kind) {
      case OutputKind::snapshot:
      case OutputKind::vector:
      case OutputKind::contour:
        open_named_file(o.unit, *waterbody_file(o).second, OpenMode::append, OpenStatus::unknown);
        break;
      case OutputKind::kinetic_flux:
        LWB = o.item;
        open_kinetic_flux_file(true);
        break;
      default:
        break;
    }
  });
  int j = 0;
  for_each_cut_back_file([&](const OutputFile& o) { reopen_cut_back(o, RSTCUTLEN(++j)); });
}

}  // namespace

void open_output_files() {
  check_output_file_names();
  if (RSTREAD) {
    reopen_output_files();
    return;
  }

  if (TSOUTON) {
    for (int j = 1; j <= NTSOUT; ++j) {
      open_output(TSUNIT(j), time_series_file_name(j), name_origin(TSFILE));
      write_time_series_header(j);
    }
  }
  for_each_waterbody([](int w) {
    if (SNAPON(w)) open_output(SNAPUNIT(w), SNAPFILE(w));
    if (VECON(w)) open_output(VECUNIT(w), VECFILE(w));
    if (PROFON(w)) open_output(PROFUNIT(w), PROFFILE(w));
    if (SPRDON(w)) open_output(SPRDUNIT(w), SPRDFILE(w));
    if (CONTON(w)) open_output(CONTUNIT(w), CONTFILE(w));
    if (FLUXOUTON(w)) open_kinetic_flux_file(false);

    if (SNAPON(w)) write_snapshot_printer_setup();
    LWB = w;
    if (PROFON(w)) write_profile_header();
    LWB = w;
    if (SPRDON(w)) write_spreadsheet_header();
    LWB = w;
    if (CONTON(w)) write_contour_header();
    LWB = w;
    if (VECON(w)) write_vector_header();
  });
  open_withdrawal_files();
  open_blending_files();
}

}  // namespace veldra
