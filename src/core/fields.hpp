// Fixed-column fields and lists of input lines.
//
// Columns count from 1; a field is `width` columns from `first_column`. A line
// shorter than a field reads as if padded with blanks; columns after the last
// field read are never looked at.
//
// Integers (Iw): blanks anywhere are ignored; an all-blank field is 0; an
// optional sign, then digits only.
//
// Reals (Fw.d): blanks anywhere are ignored; an all-blank field is 0.0. The
// form is an optional sign, digits with an optional decimal point (at least
// one digit), and an optional exponent: a letter E, e, D or d followed by an
// optional sign and digits, or, as Fortran writes three-digit exponents, a
// sign directly after the digits ("1.5-3" is 1.5E-3, "2.0+10" is 2.0E+10).
// A field with neither a decimal point nor an exponent holds a number in
// units of 10^-d: "   12345" read as F8.3 is 12.345; a field with a point or
// an exponent is taken as written ("  12.345" is 12.345, "    1E-3" is 0.001
// whatever d). A value too large for a double is an error; one too small
// becomes 0 (or a subnormal). NaN and Inf texts are errors, like any other
// letter.
//
// Texts (Aw): the w columns exactly as written, padded with blanks past the
// end of a short line.
//
// A tab character inside a field that is read (numbers and texts alike) is an
// error: it would stand for an unknown number of columns.
//
// Every field error is a fatal report naming the unit, file and line (the
// unit's line(): the line most recently read, so parse a line's fields before
// reading the next), the active card and item, and the field's columns:
//   Fatal error: unit 10, file "vd_con.npt", line 57, card 12, branch 3:
//   columns 17-24: expected an integer, found "12.5"
//
// Lists: n values k to a line (9 in the control file), each line beginning
// with a label field (8 columns, never read; width 0 for lists without one),
// ceil(n/k) lines; a count n <= 0 still takes exactly one line, which is
// skipped unread. A count larger than the array that receives the list is a
// fatal report.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/array.hpp"
#include "core/text.hpp"
#include "core/units.hpp"

namespace veldra {

inline constexpr int kFieldWidth = 8;
inline constexpr int kLabelWidth = 8;
inline constexpr int kValuesPerLine = 9;

// ---- parsing of one field's characters (no unit, no report)

enum class FieldError {
  none,
  tab,                   // a tab character in the field
  not_integer,           // anything but an optional sign and digits
  integer_out_of_range,  // outside the 32-bit range
  not_number,            // not a real number in any accepted form
  real_overflow,         // too large for a double
  too_long,              // more than 100 significant characters
};

FieldError parse_int_field(std::string_view field, int& value);
FieldError parse_real_field(std::string_view field, int implied_decimals, double& value);

// The report text of a field error: "columns 17-24: expected an integer,
// found "12.5"".
std::string field_error_text(FieldError error, std::string_view field, int first_column,
                             int width);

// The characters of a field; shorter than `width` (or empty) past the end of
// a short line.
inline std::string_view field_chars(std::string_view line, int first_column, int width) {
  std::size_t first = static_cast<std::size_t>(first_column > 1 ? first_column - 1 : 0);
  if (first >= line.size() || width <= 0) return {};
  return line.substr(first, static_cast<std::size_t>(width));
}

// ---- fields of a line read from a unit (errors are fatal reports)

[[noreturn]] void field_fail(const Unit& unit, FieldError error, std::string_view field,
                             int first_column, int width);

int field_int(const Unit& unit, std::string_view line, int first_column,
              int width = kFieldWidth);
double field_real(const Unit& unit, std::string_view line, int first_column,
                  int width = kFieldWidth, int implied_decimals = 0);

// A text of any width, padded with blanks to `width`.
std::string field_string(const Unit& unit, std::string_view line, int first_column, int width);

// Checks a text field for tabs (fatal report).
void check_text_field(const Unit& unit, std::string_view chars, int first_column, int width);

template <int N>
Text<N> field_text(const Unit& unit, std::string_view line, int first_column) {
  std::string_view chars = field_chars(line, first_column, N);
  if (chars.empty()) return Text<N>();
  check_text_field(unit, chars, first_column, N);
  return Text<N>(chars);
}

inline Word field_word(const Unit& unit, std::string_view line, int first_column) {
  return field_text<8>(unit, line, first_column);
}

// ---- cards and lists

// Skips a card's header lines and returns its (first) data line.
std::string_view read_card(Unit& unit, int header_lines = 2);

// Fatal report when a list of `count` values does not fit `capacity` entries.
void check_list_capacity(const Unit& unit, int count, std::size_t capacity);

// Reads the lines of a list of n fields and calls visit(i, line, column) for
// i = 0 .. n-1, with the field's first column; n <= 0 skips one line.
template <class Visit>
void read_list_fields(Unit& unit, int n, int per_line, int label_width, int width,
                      Visit&& visit) {
  if (per_line < 1) per_line = 1;
  if (n <= 0) {
    unit.read_line();
    return;
  }
  int i = 0;
  while (i < n) {
    std::string_view line = unit.read_line();
    int column = label_width + 1;
    for (int k = 0; k < per_line && i < n; ++k, ++i, column += width) visit(i, line, column);
  }
}

void read_real_list(Unit& unit, int n, std::span<double> out, int per_line = kValuesPerLine,
                    int label_width = kLabelWidth, int implied_decimals = 0);
void read_int_list(Unit& unit, int n, std::span<int> out, int per_line = kValuesPerLine,
                   int label_width = kLabelWidth);
void read_word_list(Unit& unit, int n, std::span<Word> out, int per_line = kValuesPerLine,
                    int label_width = kLabelWidth);

// Model arrays (1-based) as list targets: value i of the list goes to a(i).
inline void read_real_list(Unit& unit, int n, const Array<double, 1>& out,
                           int per_line = kValuesPerLine, int label_width = kLabelWidth,
                           int implied_decimals = 0) {
  read_real_list(unit, n, std::span<double>(out.data(), static_cast<std::size_t>(out.size())),
                 per_line, label_width, implied_decimals);
}
inline void read_int_list(Unit& unit, int n, const Array<int, 1>& out,
                          int per_line = kValuesPerLine, int label_width = kLabelWidth) {
  read_int_list(unit, n, std::span<int>(out.data(), static_cast<std::size_t>(out.size())),
                per_line, label_width);
}
inline void read_word_list(Unit& unit, int n, const Array<Word, 1>& out,
                           int per_line = kValuesPerLine, int label_width = kLabelWidth) {
  read_word_list(unit, n, std::span<Word>(out.data(), static_cast<std::size_t>(out.size())),
                 per_line, label_width);
}

// Per-item lists: for item j = 1 .. items a list of counts(j) (or n) values
// into out(1.., j), each list starting on a new line (and each taking one line
// when its count is <= 0).
void read_real_sublists(Unit& unit, int items, int n, const Array<double, 2>& out,
                        int per_line = kValuesPerLine, int label_width = kLabelWidth,
                        int implied_decimals = 0);
void read_real_sublists(Unit& unit, int items, const Array<int, 1>& counts,
                        const Array<double, 2>& out, int per_line = kValuesPerLine,
                        int label_width = kLabelWidth, int implied_decimals = 0);

}  // namespace veldra
