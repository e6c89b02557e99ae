// Helpers shared by the control-card readers: the columns of the value
// fields, the card layouts (header lines, one line per item, lists of values
// nine to a line, lists laid along the second index of a table), the naming
// of the card and item in every report, and the range checks that refuse a
// value with a report naming card, item and value. Every report of a reader
// goes through the unit, so it names unit 10, the file, the line just read
// and the card and item of the active ReadContext. The later start-up stages
// that refuse a value after the file is closed report through
// refuse_control_input() and write values through show().
//
// Fields are read with the helpers of core/fields.hpp. Every data line starts
// with an 8-column label field that is never read; values follow in 8-column
// fields from column 9 (field k starts in column 8k + 1).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/array.hpp"
#include "core/fatal.hpp"
#include "core/fields.hpp"
#include "core/text.hpp"
#include "core/units.hpp"
#include "state/dimensions.hpp"

namespace veldra::cards {

inline constexpr int kHeaderLines = 2;

// First column of field k (1-based) of a data line with a label field.
constexpr int col(int k) { return kLabelWidth + (k - 1) * kFieldWidth + 1; }

inline Unit& control_unit() { return unit(kControlFileUnit); }

// ---- values in reports

inline std::string show(int v) { return std::to_string(v); }
// A real as the shortest text that reads back as the same value.
inline std::string show(double v) { return shortest_text(v); }

// "NAME = value"
template <class T>
std::string named(std::string_view name, T v) {
  std::string s(name);
  s += " = ";
  s += show(v);
  return s;
}

// ---- refusals (fatal input reports at the unit's current line)

[[noreturn]] inline void refuse(const Unit& u, std::string_view what) { u.fail(what); }

// A value of the control file refused by a later stage, after unit 10 is
// closed: "Fatal error: file "vd_con.npt", <where>: <what>", where naming the
// card and item ("card 12, branch 3").
[[noreturn]] inline void refuse_control_input(std::string_view where, std::string_view what) {
  std::string report = "Fatal error: file \"vd_con.npt\", ";
  report += where;
  report += ": ";
  report += what;
  fatal_input(std::move(report));
}

inline void check_not_negative(const Unit& u, std::string_view name, int v) {
  if (v < 0) refuse(u, named(name, v) + ": a count cannot be negative");
}

// A count that fills a list of at most `limit` entries.
inline void check_at_most(const Unit& u, std::string_view name, int v,
                          std::string_view limit_name, int limit) {
  if (v > limit)
    refuse(u, named(name, v) + " exceeds " + named(limit_name, limit));
}

// A segment number of the grid: 1 to NSEG.
inline void check_segment(const Unit& u, std::string_view name, int v) {
  if (v < 1 || v > NSEG)
    refuse(u, named(name, v) + " is not a segment of the grid (1 to " + named("NSEG", NSEG) +
                  ")");
}

// A segment number, or 0 for none.
inline void check_segment_or_none(const Unit& u, std::string_view name, int v) {
  if (v != 0 && (v < 1 || v > NSEG))
    refuse(u, named(name, v) + " is neither 0 (none) nor a segment of the grid (1 to " +
                  named("NSEG", NSEG) + ")");
}

// A layer number of the grid: 1 to NLAY.
inline void check_layer(const Unit& u, std::string_view name, int v) {
  if (v < 1 || v > NLAY)
    refuse(u, named(name, v) + " is not a layer of the grid (1 to " + named("NLAY", NLAY) +
                  ")");
}

// A count of date entries above MXDATES.
inline void check_date_count(const Unit& u, std::string_view name, int count, int mxdates) {
  if (count > mxdates)
    u.fail(std::string(name) + " = " + std::to_string(count) +
           ": more date entries than MXDATES = " + std::to_string(mxdates));
}

// A count of a segment list above NSEG.
inline void check_segment_count(const Unit& u, std::string_view name, int count, int nseg) {
  if (count > nseg)
    u.fail(std::string(name) + " = " + std::to_string(count) +
           ": more segments than NSEG = " + std::to_string(nseg));
}

// An entry of a segment list outside 1..NSEG; `what` names the value
// ("TSSEG(2)").
inline void check_list_segment(const Unit& u, std::string_view what, int segment, int nseg) {
  if (segment < 1 || segment > nseg)
    u.fail(std::string(what) + " = " + std::to_string(segment) +
           ": not a segment of the grid (1 to NSEG = " + std::to_string(nseg) + ")");
}

// A layer number outside 2..NLAY-1, the layers that can hold water.
inline void check_water_layer(const Unit& u, std::string_view what, int layer, int nlay) {
  if (layer < 2 || layer > nlay - 1)
    u.fail(std::string(what) + " = " + std::to_string(layer) +
           ": not a layer of 2 to NLAY - 1 = " + std::to_string(nlay - 1));
}

// ---- fields

// The value of type T (int, double or Word) in the field at `column`.
template <class T>
T field_value(const Unit& u, std::string_view line, int column) {
  if constexpr (std::is_same_v<T, int>) {
    return field_int(u, line, column);
  } else if constexpr (std::is_same_v<T, double>) {
    return field_real(u, line, column);
  } else {
    static_assert(std::is_same_v<T, Word>, "a list holds ints, reals or words");
    return field_word(u, line, column);
  }
}

// The reals of value fields 1, 2, ... of a line into targets(index).
inline void reals_at(const Unit& u, std::string_view line, int index,
                     std::initializer_list<const Array<double, 1>*> targets,
                     int implied_decimals = 0) {
  int n = 1;
  for (const Array<double, 1>* a : targets)
    (*a)(index) = field_real(u, line, col(n++), kFieldWidth, implied_decimals);
}

// The reals of value fields 1, 2, ... of a line into scalars.
inline void reals_to(const Unit& u, std::string_view line, std::initializer_list<double*> targets) {
  int n = 1;
  for (double* x : targets) *x = field_real(u, line, col(n++));
}

// ---- card layouts

// One line per item: skips the header lines, then calls fn(i, line) for
// i = 1 .. n with the context naming "<kind> i" while the line is read and
// used; a count n <= 0 skips one data line.
template <class Fn>
void read_item_lines(Unit& u, ReadContext& ctx, int n, std::string_view kind, Fn&& fn) {
  u.skip_lines(kHeaderLines);
  if (n <= 0) {
    u.read_line();
    return;
  }
  for (int i = 1; i <= n; ++i) {
    ctx.item(kind, i);
    std::string_view line = u.read_line();
    fn(i, line);
  }
  ctx.item(std::string_view());
}

// The lines of a list of n values, nine to a line after the label field
// (without header lines): fn(i, line, column) for i = 1 .. n. Each line is
// read with the context naming "<kind> i" of its first value (or
// "<prefix>, <kind> i" when a prefix is given); fn may name each value's item
// with name_item. A count n <= 0 skips one line.
template <class Fn>
void read_list_lines(Unit& u, ReadContext& ctx, int n, std::string_view kind, Fn&& fn,
                     std::string_view prefix = {}) {
  auto name_item = [&](int i) {
    if (kind.empty()) return;
    std::string s;
    if (!prefix.empty()) {
      s.assign(prefix);
      s += ", ";
    }
    s += kind;
    s += ' ';
    s += std::to_string(i);
    ctx.item(s);
  };
  if (n <= 0) {
    if (!prefix.empty()) ctx.item(prefix);
    u.read_line();
    return;
  }
  int i = 1;
  while (i <= n) {
    name_item(i);
    std::string_view line = u.read_line();
    int column = kLabelWidth + 1;
    for (int k = 0; k < kValuesPerLine && i <= n; ++k, ++i, column += kFieldWidth) {
      name_item(i);
      fn(i, line, column);
    }
  }
}

// A list of n values (int, double or Word) with its own header lines, into
// out(1..n); check(i, v) is called for each value while its line is current.
// The context names "<kind> i" for each value.
template <class T, class Check>
void read_list_card(Unit& u, ReadContext& ctx, int n, const Array<T, 1>& out,
                    std::string_view kind, Check&& check) {
  check_list_capacity(u, n, static_cast<std::size_t>(out.size()));
  u.skip_lines(kHeaderLines);
  read_list_lines(u, ctx, n, kind, [&](int i, std::string_view line, int column) {
    T v = field_value<T>(u, line, column);
    check(i, v);
    out(i) = v;
  });
  ctx.item(std::string_view());
}

template <class T>
void read_list_card(Unit& u, ReadContext& ctx, int n, const Array<T, 1>& out,
                    std::string_view kind) {
  read_list_card(u, ctx, n, out, kind, [](int, const T&) {});
}

// A list of n values along the second index of a table, a(row, 1..n), nine
// to a line (without header lines).
template <class T>
void read_row(Unit& u, int n, const Array<T, 2>& a, int row) {
  check_list_capacity(u, n, static_cast<std::size_t>(a.extent(2)));
  read_list_fields(u, n, kValuesPerLine, kLabelWidth, kFieldWidth,
                   [&](int i, std::string_view line, int column) {
                     a(row, i + 1) = field_value<T>(u, line, column);
                   });
}

// A table of `rows` such lists with its own header lines, a(r, 1..n) for
// r = 1 .. rows, each row starting on a new line; the context names
// "<kind> r" while row r is read.
template <class T>
void read_table(Unit& u, ReadContext& ctx, int rows, int n, const Array<T, 2>& a,
                std::string_view kind) {
  u.skip_lines(kHeaderLines);
  for (int r = 1; r <= rows; ++r) {
    ctx.item(kind, r);
    read_row(u, n, a, r);
  }
  ctx.item(std::string_view());
}

}  // namespace veldra::cards
