// The kinetic-flux file of a waterbody: at each output the selected fluxes,
// integrated since the previous output, as average daily rates of every cell,
// then the sums start again from zero.
//
// Formatted ("   ASCII"): one table per selected flux, in kg/day, over the
// snapshot segments of the waterbody (one column each) and the layers from the
// surface layer down to the deepest bottom layer among them; the tables of
// every waterbody's flux file page together by one line count.
//
// Unformatted ("  BINARY"): one record per output, framed as the sequential
// unformatted records of Fortran compilers: a 4-byte integer holding the
// length of the data in bytes, the data, and the length again, in the byte
// order of the machine. The data are JDAY (an 8-byte real), then for each
// selected flux in ascending slot order its daily rates in g/day (8-byte
// reals) over the active cells of the waterbody: branch by branch, segment by
// segment from the current upstream segment CUS to DSEG, and in each segment
// the layers from KTSURF to KBOT, layers fastest.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "main/outputs/output_files.hpp"
#include "output/record_writer.hpp"
#include "output/snapshot_tables.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr int kPageLines = 72;  // a table that leaves more lines on the page ends it
constexpr double kDaySeconds = 86400.0;

struct FluxWork {
  RecordWriter out;
  CellEditor cell;
  std::string record;         // one unformatted record
  std::vector<Text<10>> row;  // the cells of one printed row
  Text<62> title;             // " hours" and the flux name
};

FluxWork& work() {
  static FluxWork f;
  return f;
}

// The largest number of cells a waterbody can hold: NLAY per segment of its
// branches.
std::int64_t cell_capacity(int w) {
  std::int64_t n = 0;
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
    n += static_cast<std::int64_t>(DSEG(b) - USEG(b) + 1) * NLAY;
  return n;
}

template <class T>
void append(std::string& s, const T& v) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  s.append(bytes, sizeof(T));
}

// The sums of flux f over the active cells of waterbody w, made daily rates.
void scale_to_daily_rates(int w, int f, double factor) {
  const int kt = KTSURF(w);
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
    for (int i = CUS(b); i <= DSEG(b); ++i)
      for (int k = kt; k <= KBOT(i); ++k) KINFLUXSUM(k, i, f) = KINFLUXSUM(k, i, f) * factor;
}

void append_active_cells(std::string& s, int w, int f) {
  const int kt = KTSURF(w);
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
    for (int i = CUS(b); i <= DSEG(b); ++i)
      for (int k = kt; k <= KBOT(i); ++k) append(s, KINFLUXSUM(k, i, f));
}

// The table of flux f in the formatted file.
void write_table(FluxWork& t, int w, int f) {
  const int u = FLUXUNIT(w);
  const int kt = KTSURF(w);
  const int n = SNAPNSEG(w);
  static const Format& cell_layout = Format::get("(E10.3)");
  for (int p = 1; p <= n; ++p) {
    const int i = SNAPSEG(p, w);
    for (int k = kt; k <= KBOT(i); ++k) t.cell(CELLLAB1(k, p), cell_layout, KINFLUXSUM(k, i, f) * 0.001);
  }
  if (FLUXNEWPG) {
    t.out.items().add_range(&HEADLN(1), 11);
    t.out.write(u, "(/(A72))");
    FLUXLINE = NLAY - kt + 14;
    FLUXNEWPG = false;
  }
  FLUXLINE += NLAY - kt + 6;
  FLUXNEWPG = FLUXLINE > kPageLines;

  Text<10> month;
  std::memcpy(month.c, MONTHNAME.c, 9);
  month.c[9] = ' ';
  std::memset(t.title.c, ' ', sizeof t.title.c);
  std::memcpy(t.title.c, " hours", 6);
  std::memcpy(t.title.c + 17, FLUXNAME(f).c, 45);
  const std::int64_t day = whole(JDAY);
  t.out(u, "(/3(A,I0),A,F0.2,A/)", month, DAYOFMON, ", ", CALYEAR, "   Julian Date = ", day,
        " days ", (JDAY - static_cast<double>(day)) * 24.0, t.title);
  t.out(u, "(3X,2000I10)", column_part(SNAPSEG, 1, n, w));
  if (t.row.size() < static_cast<std::size_t>(n)) t.row.resize(static_cast<std::size_t>(n));
  for (int k = kt; k <= SNAPKBOTMAX(w); ++k) {
    for (int p = 1; p <= n; ++p) t.row[static_cast<std::size_t>(p - 1)] = CELLLAB1(k, p);
    t.out.items().add(k);
    if (n > 0) t.out.items().add_range(t.row.data(), static_cast<std::size_t>(n));
    t.out.write(u, "(1X,I2,200A)");
  }
}

}  // namespace

void open_kinetic_flux_file(bool append) {
  const int w = LWB;
  const std::int64_t bytes = 8 + 8 * static_cast<std::int64_t>(FLUXCNT(w)) * cell_capacity(w);
  if (FLUXBINARY(w) && bytes > std::numeric_limits<std::int32_t>::max())
    fatal_input("Fatal error: file \"vd_con.npt\", card 161, waterbody " + std::to_string(w) +
                ": the records of the unformatted kinetic-flux file could need " +
                std::to_string(bytes) + " bytes, more than a record can hold (2147483647)");
  const OpenMode mode = !append          ? OpenMode::write
                        : FLUXBINARY(w) ? OpenMode::append_unformatted
                                        : OpenMode::append;
  open_named_file(FLUXUNIT(w), FLUXFILE(w), mode, OpenStatus::unknown);
  FluxWork& t = work();
  if (FLUXBINARY(w) && t.record.capacity() < static_cast<std::size_t>(bytes + 8))
    t.record.reserve(static_cast<std::size_t>(bytes + 8));
  if (FLUXASCII(w) && t.row.size() < static_cast<std::size_t>(SNAPNSEG(w)))
    t.row.resize(static_cast<std::size_t>(SNAPNSEG(w)));
}

void write_kinetic_flux_output() {
  const int w = LWB;
  FluxWork& t = work();
  CELLLAB1.fill(BLANK10);
  const double seconds = FLUXELTSEC(w);
  const double factor = seconds > 0.0 ? kDaySeconds / seconds : 0.0;
  std::string& r = t.record;
  if (FLUXBINARY(w)) {
    r.clear();
    append(r, std::int32_t{0});  // the length, once known
    append(r, JDAY);
  }
  for (int j = 1; j <= FLUXCNT(w); ++j) {
    const int f = FLUXSEL(j, w);
    scale_to_daily_rates(w, f, factor);
    if (FLUXASCII(w)) write_table(t, w, f);
    if (FLUXBINARY(w)) append_active_cells(r, w, f);
  }
  if (FLUXBINARY(w)) {
    const auto length = static_cast<std::int32_t>(r.size() - sizeof(std::int32_t));
    std::memcpy(r.data(), &length, sizeof length);
    append(r, length);
    unit(FLUXUNIT(w)).write(r);
  }
  FLUXELTSEC(w) = 0.0;
  for (int f = 1; f <= NFLUXK; ++f)
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
      for (int i = USEG(b); i <= DSEG(b); ++i)
        for (int k = 1; k <= NLAY; ++k) KINFLUXSUM(k, i, f) = 0.0;
}

}  // namespace veldra
