#include "output/snapshot_tables.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.hpp"
#include "core/text.hpp"
#include "core/units.hpp"
#include "output/record_writer.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

using Cell = Text<10>;

constexpr int kPageLines = 72;  // a table that leaves more lines on the page ends it

// Labels of the table titles.
constexpr std::string_view kHydroJulian = "    Julian day = ";
constexpr std::string_view kQualityJulian = "    Julian Date ";
constexpr std::string_view kLimitJulian = "    Julian Date";

// Work space of one call, kept so that the tables allocate nothing once
// their buffers have grown.
struct Tables {
  RecordWriter out;
  CellEditor cell;
  std::vector<Cell> row;       // the cells of one printed row
  std::vector<bool> inactive;  // by list position
  std::string label;           // quantity label of a title
  bool new_page = true;
};

Tables& work() {
  static Tables t;
  return t;
}

// The branch (1..NBRAN) whose segments, boundary segments included, hold
// segment i: the first b with USEG(b) - 1 <= i <= DSEG(b) + 1; 0 for none.
int branch_around_segment(int i) {
  for (int b = 1; b <= NBRAN; ++b)
    if (USEG(b) - 1 <= i && i <= DSEG(b) + 1) return b;
  return 0;
}

// What the tables of one call share.
struct Call {
  int w = 0;      // LWB
  int ks = 0;     // KTSURF(LWB)
  int kmax = 0;   // deepest printed layer
  int first = 1;  // first printed position
  int last = 0;   // last printed position (NSNAP)
  int depth_segment = 0;  // DSEG(BRFIRST(LWB)): the segment of the depth column
  double jday = 0.0;
  const Array<int, 2>* seglist = nullptr;

  int segment(int p) const { return (*seglist)(p, w); }
  int columns() const { return last >= first ? last - first + 1 : 0; }
};

// The segments of the printed positions first .. last.
std::span<const int> printed_segments(const Call& c) {
  if (c.columns() == 0) return {};
  return std::span<const int>(&(*c.seglist)(c.first, c.w), static_cast<std::size_t>(c.columns()));
}

// Page header when a new page is due, then the line count of the table.
void page(Tables& t, const Call& c) {
  const int unit_number = SNAPUNIT(c.w);
  if (t.new_page) {
    // "1" and title line 1, ten lines of a blank and the next title line,
    // then a line holding one blank.
    t.out.items().add_range(&HEADLN(1), 11);
    t.out.write(unit_number, "('1',A,10(/1X,A)/' ')");
    SNAPLINES = NLAY - c.ks + 14;
  }
  SNAPLINES += NLAY - c.ks + 6;
  t.new_page = SNAPLINES > kPageLines;
}

// Title line of a cell table: the date, the day and hours, the label.
void title(Tables& t, const Call& c, std::string_view julian) {
  const std::int64_t day = whole(c.jday);
  const double hours = (c.jday - static_cast<double>(day)) * 24.0;
  t.out(SNAPUNIT(c.w), "(/1X,3(A,1X,I0),A,F0.2,A/)", MONTHNAME, DAYOFMON, ",", CALYEAR, julian,
        day, " days ", hours, t.label);
}

void title_with_group(Tables& t, const Call& c, int group) {
  const std::int64_t day = whole(c.jday);
  const double hours = (c.jday - static_cast<double>(day)) * 24.0;
  t.out(SNAPUNIT(c.w), "(/1X,3(A,1X,I0),A,F0.2,A,I0,A/)", MONTHNAME, DAYOFMON, ",", CALYEAR,
        kLimitJulian, day, " days ", hours, t.label, group, " limiting factor");
}

// Header line and the rows K = KS..KMAX of the cells `cell_of(k, p)`.
template <class CellOf>
void rows(Tables& t, const Call& c, std::string_view row_layout, CellOf&& cell_of) {
  const int unit_number = SNAPUNIT(c.w);
  const int n = c.columns();
  t.out(unit_number, "(1X,A,1000I10)", "Layer  Depth", printed_segments(c));
  if (t.row.size() < static_cast<std::size_t>(n)) t.row.resize(static_cast<std::size_t>(n));
  for (int k = c.ks; k <= c.kmax; ++k) {
    for (int p = c.first; p <= c.last; ++p) t.row[static_cast<std::size_t>(p - c.first)] = cell_of(k, p);
    t.out.items().add(k).add(DEPTHMID(k, c.depth_segment));
    if (n > 0) t.out.items().add_range(t.row.data(), static_cast<std::size_t>(n));
    t.out.write(unit_number, row_layout);
  }
}

// A table of one value per cell: value(k, i) at the active cells of the
// printed positions through `layout`, blanks elsewhere.
template <class Value>
void value_table(Tables& t, const Call& c, std::string_view julian, const Format& layout,
                 Value&& value) {
  page(t, c);
  title(t, c, julian);
  // The cells are filled first (a column at a time) into CELLTEXT, then the
  // rows are written from it.
  for (int p = c.first; p <= c.last; ++p) {
    const int i = c.segment(p);
    const bool off = t.inactive[static_cast<std::size_t>(p)];
    for (int k = c.ks; k <= c.kmax; ++k) {
      Cell& cell = CELLTEXT(k, p);
      if (off || k > KBOT(i))
        cell = Cell();
      else
        t.cell(cell, layout, value(k, i));
    }
  }
  rows(t, c, "(1X,I4,F8.2,1000A10)", [](int k, int p) { return CELLTEXT(k, p); });
}

// A one-line table: value(i) of every printed position, blank at the
// inactive ones.
template <class Value>
void line_table(Tables& t, const Call& c, std::string_view cell_layout, Value&& value) {
  const Format& layout = Format::get(cell_layout);
  for (int p = c.first; p <= c.last; ++p) {
    if (t.inactive[static_cast<std::size_t>(p)])
      CELLTEXT(1, p) = Cell();
    else
      t.cell(CELLTEXT(1, p), layout, value(c.segment(p)));
  }
  const int n = c.columns();
  if (t.row.size() < static_cast<std::size_t>(n)) t.row.resize(static_cast<std::size_t>(n));
  for (int p = c.first; p <= c.last; ++p) t.row[static_cast<std::size_t>(p - c.first)] = CELLTEXT(1, p);
}

// The cells of row 1 as collected by line_table (the printed positions).
std::span<const Cell> line_cells(const Tables& t, const Call& c) {
  return std::span<const Cell>(t.row.data(), static_cast<std::size_t>(c.columns()));
}

// The cells of a one-line table on their line, then an empty line (the
// cells run out before the end of their layout, so the empty line is a
// record of its own).
void cells_and_empty_line(Tables& t, int unit_number, std::string_view layout, const Call& c) {
  t.out(unit_number, layout, line_cells(t, c));
  t.out(unit_number, "(A)", "");
}

// The one-line tables of the water surface and its deviation: the title,
// the segment numbers and the cells.
template <class Value>
void numbered_line_table(Tables& t, const Call& c, std::string_view heading,
                         std::string_view cell_layout, Value&& value) {
  line_table(t, c, cell_layout, value);
  const int unit_number = SNAPUNIT(c.w);
  t.out(unit_number, "(/A//2X,1000I10)", heading, printed_segments(c));
  cells_and_empty_line(t, unit_number, "(2X,1000A10)", c);
}

// Limiting factor of one cell: the letter of the smallest factor (ties go
// to P, then N, then S, then L) followed by the factor in F8.4.
void limit_cell(Tables& t, Cell& cell, double light, double silica, double nitrogen,
                double phosphorus) {
  static const Format& factor_layout = Format::get("(F8.4)");
  const double m = std::min({light, silica, nitrogen, phosphorus});
  const char* letter = phosphorus == m ? " P" : nitrogen == m ? " N" : silica == m ? " S" : " L";
  Text<8> number;
  t.cell(number, factor_layout, m);
  cell.assign(letter);
  std::copy(number.c, number.c + 8, cell.c + 2);
}

// A limiting-factor table of group g from the four factor arrays.
void limit_table(Tables& t, const Call& c, int g, const Array<double, 3>& lt,
                 const Array<double, 3>& si, const Array<double, 3>& n, const Array<double, 3>& p) {
  for (const Array<double, 3>* a : {&lt, &si, &n, &p})
    if (a->extent(1) < NLAY || a->extent(2) < NSEG || a->extent(3) < g) return;
  for (int i = 2; i <= NSEG - 1; ++i)
    for (int k = c.ks; k <= std::min(KBOT(i), NLAY); ++k)
      limit_cell(t, LIMTEXT(k, i), lt(k, i, g), si(k, i, g), n(k, i, g), p(k, i, g));
  page(t, c);
  title_with_group(t, c, g);
  rows(t, c, "(1X,I4,F8.2,1000A)", [&c](int k, int pos) { return LIMTEXT(k, c.segment(pos)); });
}

}  // namespace

int branch_holding_segment(int w, int s) {
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
    if (USEG(b) <= s && s <= DSEG(b)) return b;
  return 0;
}

void find_inactive_positions(int w, int& first, const Array<int, 1>& inact, int& ninact) {
  first = 1;
  ninact = 0;
  const int nsnap = SNAPNSEG(w);
  int b = BRFIRST(w);
  for (int p = 1; p <= nsnap - 1; ++p) {
    const int s = SNAPSEG(p, w);
    if (s < CUS(b)) {
      inact(++ninact) = p;
      // Only the run at the head of the list is left out: a position after a printed
      // one keeps its column.
      if (b == BRFIRST(w) && first == p) first = p + 1;
    }
    if (b < BRLAST(w) && SNAPSEG(p + 1, w) > DSEG(b)) ++b;
  }
}

void snapshot_cell_tables(const double& jday, int& first, const int& nsnap, const int& kmax,
                          const Array<int, 2>& seglist, const Array<int, 1>& inact, int& ninact) {
  Tables& t = work();
  Call c;
  c.w = LWB;
  c.ks = KTSURF(LWB);
  c.jday = jday;
  c.seglist = &seglist;

  // Active and inactive list positions.
  find_inactive_positions(LWB, first, inact, ninact);
  c.first = first;
  c.last = std::min(nsnap, static_cast<int>(seglist.extent(1)));
  c.kmax = std::min(kmax, NLAY);
  c.depth_segment = DSEG(BRFIRST(LWB));
  if (t.inactive.size() < static_cast<std::size_t>(c.last) + 1)
    t.inactive.resize(static_cast<std::size_t>(c.last) + 1);
  std::fill(t.inactive.begin(), t.inactive.end(), false);
  for (int j = 1; j <= ninact; ++j) t.inactive[static_cast<std::size_t>(inact(j))] = true;

  const int unit_number = SNAPUNIT(LWB);

  // One-line tables.
  numbered_line_table(t, c, "          Water Surface, m", "(F10.3)", [&](int i) {
    const int b = branch_around_segment(i);
    return ELTOP(KTSURF(LWB), i) - Z(i) * (b > 0 ? BRCOS(b) : 1.0);
  });
  numbered_line_table(t, c, "          Water Surface Deviation (positive downwards), m", "(F10.4)",
                      [](int i) { return Z(i); });
  if (ICECALCWB(LWB)) {
    line_table(t, c, "(F10.3)", [](int i) { return ICETH(i); });
    t.out(unit_number, "(/A//3X,1000A10)", "          Ice Thickness, m", line_cells(t, c));
  }
  if (WQON && DOACTIVE) {
    line_table(t, c, "(F10.3)", [](int i) { return SODSEG(i) * 86400.0; });
    // The title and the cells, then an empty line (the cells run out before
    // the end of their layout).
    t.out(unit_number, "(/A//3X,1000A10)", "          Sediment Oxygen Demand, g/m^2/day",
          line_cells(t, c));
    t.out(unit_number, "(A)", "");
  }

  // Cell tables: the hydrodynamic quantities first, in slot order.
  t.new_page = true;
  for (int q = 1; q <= NTRANQ; ++q) {
    if (!HQPRINTWB(q, LWB)) continue;
    t.label.assign(" hours   ");
    t.label.append(HQTITLE(q).view());
    const Format& layout = Format::get(HQFMT(q).trimmed());
    // The rates of slots 7 on are printed per step.
    const double factor = q >= 7 ? DLT : 1.0;
    value_table(t, c, kHydroJulian, layout,
                [q, factor](int k, int i) { return factor * HYDQ(k, i, q); });
  }
  if (!WQON) return;

  const Format& f2 = Format::get("(F10.2)");
  const Format& f3 = Format::get("(F10.3)");
  for (LCN = 1; LCN <= NACTIVE; ++LCN) {
    const int cn = CNLIST(LCN);
    if (!CONPRINTWB(cn, LWB)) continue;
    t.label.assign(" hours   ");
    t.label.append(CONTITLE(cn).view());
    const double mult = CONMULT(cn);
    value_table(t, c, kQualityJulian, f2,
                [cn, mult](int k, int i) { return CONC(k, i, cn) * mult; });
  }
  for (int j = 1; j <= NDERIV; ++j) {
    if (!DRVPRINTWB(j, LWB) || DRVQTY.extent(3) < j) continue;
    t.label.assign(" hours    ");
    t.label.append(DRVTITLE(j).view());
    const double mult = DRVMULT(j);
    value_table(t, c, kQualityJulian, f2, [j, mult](int k, int i) { return DRVQTY(k, i, j) * mult; });
  }
  if (SEDPRINTWB(LWB) && SEDMASS.extent(1) >= NLAY) {
    t.label.assign(" hours     Sediment, g/m^3");
    value_table(t, c, kQualityJulian, f3, [](int k, int i) { return SEDMASS(k, i); });
  }
  for (int e = 1; e <= NEPIG; ++e) {
    if (!EPIPRINTWB(LWB, e) || EPIBIO.extent(3) < e) continue;
    t.label.assign(" hours     Epiphyton, g/m^2");
    value_table(t, c, kQualityJulian, f2, [e](int k, int i) { return EPIBIO(k, i, e); });
  }
  for (int a = 1; a <= NALG; ++a) {
    if (!ALGPRINT(a)) continue;
    t.label.assign(" hours    Algal group ");
    limit_table(t, c, a, ALGLIMLT, ALGLIMSI, ALGLIMN, ALGLIMP);
  }
  for (int e = 1; e <= NEPIG; ++e) {
    if (!EPIPRINTWB(LWB, e)) continue;
    t.label.assign(" hours    Epiphyton group ");
    limit_table(t, c, e, EPILIMLT, EPILIMSI, EPILIMN, EPILIMP);
  }
}

}  // namespace veldra
