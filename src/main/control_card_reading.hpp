// Small building blocks shared by the readers of the control cards 63 to 163:
// the columns of the value fields, cards of one line per item, lists laid
// along the second index of a table, and the refusals of values that do not
// fit the grid. Every report goes through the unit, so it names unit 10, the
// file, the line just read and the card and item of the active ReadContext.
#pragma once

#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/array.hpp"
#include "core/fields.hpp"
#include "core/text.hpp"
#include "core/units.hpp"

namespace veldra::card_reading {

inline Unit& control_unit() { return unit(kControlFileUnit); }

// First column of value field n (n = 1: columns 9-16) of a line that begins
// with a label field.
constexpr int value_column(int n) { return kLabelWidth + (n - 1) * kFieldWidth + 1; }

// A real as the shortest text that reads back as the same value.
inline std::string real_text(double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return "?";
  return std::string(buf, end);
}

// ---- refusals (fatal input reports at the line just read)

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

// A segment number outside 1..NSEG; `what` names the value ("TSSEG entry 2").
inline void check_segment(const Unit& u, std::string_view what, int segment, int nseg) {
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

// ---- cards of one line per item

// Skips the card's two header lines, then reads one line per item 1..count
// (naming the item in reports) and hands each to line_fn(line, item); when
// count <= 0 the one data line that the card still holds is skipped.
template <class LineFn>
void per_item_lines(Unit& u, ReadContext& ctx, int count, std::string_view kind,
                    LineFn&& line_fn) {
  u.skip_lines(2);
  if (count <= 0) {
    u.read_line();
    return;
  }
  for (int i = 1; i <= count; ++i) {
    ctx.item(kind, i);
    std::string_view line = u.read_line();
    line_fn(line, i);
  }
  ctx.item("");
}

// The reals of value fields 1, 2, ... of a line into targets(index).
inline void reals_at(const Unit& u, std::string_view line, int index,
                     std::initializer_list<const Array<double, 1>*> targets,
                     int implied_decimals = 0) {
  int n = 1;
  for (const Array<double, 1>* a : targets)
    (*a)(index) = field_real(u, line, value_column(n++), kFieldWidth, implied_decimals);
}

// The reals of value fields 1, 2, ... of a line into scalars.
inline void reals_to(const Unit& u, std::string_view line, std::initializer_list<double*> targets) {
  int n = 1;
  for (double* x : targets) *x = field_real(u, line, value_column(n++));
}

// ---- lists along the second index of a table: a(row, 1..n), 9 to a line

inline void read_word_row(Unit& u, int n, const Array<Word, 2>& a, int row) {
  check_list_capacity(u, n, static_cast<std::size_t>(a.extent(2)));
  read_list_fields(u, n, kValuesPerLine, kLabelWidth, kFieldWidth,
                   [&](int i, std::string_view line, int column) {
                     a(row, i + 1) = field_word(u, line, column);
                   });
}

inline void read_real_row(Unit& u, int n, const Array<double, 2>& a, int row) {
  check_list_capacity(u, n, static_cast<std::size_t>(a.extent(2)));
  read_list_fields(u, n, kValuesPerLine, kLabelWidth, kFieldWidth,
                   [&](int i, std::string_view line, int column) {
                     a(row, i + 1) = field_real(u, line, column);
                   });
}

}  // namespace veldra::card_reading
