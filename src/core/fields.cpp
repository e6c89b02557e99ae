/*
 * Turns fixed-column text into integers, reals and texts, and ends the run with a located report
 * when a field is malformed. The two parsers see only characters and return an error code, writing
 * their result on success alone; the field functions cut the characters out of a line, call a
 * parser and pass a failure to the unit. The list readers check the count against the target
 * first, then let read_list_fields walk the lines while a callback stores each value.
 */
#include "core/fields.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/fatal.hpp"

namespace veldra {

namespace {

constexpr std::size_t kMaxSignificant = 100;

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The empty test comes first because an empty view may hold a null pointer, which memchr must not
// be given.
bool has_tab(std::string_view field) {
  return !field.empty() && std::memchr(field.data(), '\t', field.size()) != nullptr;
}

// Trims the outer blanks only, so inner ones still show, and writes control characters as hex: a
// tab becomes \x09.
std::string shown_field(std::string_view field) {
  std::size_t b = 0;
  std::size_t e = field.size();
  while (b < e && field[b] == ' ') ++b;
  while (e > b && field[e - 1] == ' ') --e;
  std::string s = "\"";
  for (std::size_t i = b; i < e; ++i) {
    // Unsigned, so that bytes from 0x80 up do not compare as negative and get escaped as control
    // characters.
    auto c = static_cast<unsigned char>(field[i]);
    if (c < 0x20 || c == 0x7f) {
      static const char hex[] = "0123456789ABCDEF";
      s += "\\x";
      s += hex[c >> 4];
      s += hex[c & 15];
    } else {
      s += static_cast<char>(c);
    }
  }
  s += '"';
  return s;
}

}  // namespace

// Blanks are skipped even between digits, so "1 2" reads as 12.
FieldError parse_int_field(std::string_view field, int& value) {
  if (has_tab(field)) return FieldError::tab;
  long long v = 0;
  bool negative = false;
  bool any_sign = false;
  int digits = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (is_digit(c)) {
      v = v * 10 + (c - '0');
      // Testing after each digit keeps v small enough that the next v * 10 cannot overflow,
      // however long the field. The limit is one above the largest int so that -2147483648 gets
      // through; the test after the loop rejects the same digits without a minus.
      if (v > 2147483648LL) return FieldError::integer_out_of_range;
      ++digits;
    } else if ((c == '-' || c == '+') && digits == 0 && !any_sign) {
      any_sign = true;
      negative = c == '-';
    } else {
      return FieldError::not_integer;
    }
  }
  if (digits == 0) {
    // A sign with no digits is an error, unlike an all-blank field.
    if (any_sign) return FieldError::not_integer;
    value = 0;
    return FieldError::none;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return FieldError::integer_out_of_range;
  value = static_cast<int>(v);
  return FieldError::none;
}

FieldError parse_real_field(std::string_view field, int implied_decimals, double& value) {
  if (has_tab(field)) return FieldError::tab;
  // The significant characters, blanks removed.
  char s[kMaxSignificant + 1];
  std::size_t n = 0;
  for (char c : field) {
    if (c == ' ') continue;
    // This count precedes the check of the form, so 101 nonblank characters give too_long whatever
    // they are.
    if (n == kMaxSignificant) return FieldError::too_long;
    s[n++] = c;
  }
  if (n == 0) {
    value = 0.0;
    return FieldError::none;
  }
  // Check the form and build the text for the conversion:
  // [-]digits[.digits][e[-]digits].
  char t[kMaxSignificant + 24];
  // The spare room in t covers the characters that s does not have: an inserted 'e', the implied
  // exponent and the closing null for strtod.
  std::size_t m = 0;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') {
    // A plus is dropped because from_chars does not accept one.
    if (s[i] == '-') t[m++] = '-';
    ++i;
  }
  int digits = 0;
  bool point = false;
  // A second point ends this loop and is then refused as an exponent start, so "1.2.3" is not a
  // number.
  while (i < n && (is_digit(s[i]) || (s[i] == '.' && !point))) {
    if (s[i] == '.') point = true;
    else ++digits;
    t[m++] = s[i++];
  }
  if (digits == 0) return FieldError::not_number;
  bool exponent = false;
  if (i < n) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      // Only a letter is consumed here. A bare sign stays for the step below, so "1.5-3" becomes
      // "1.5e-3"; D also becomes 'e', the form that from_chars knows.
      ++i;
    } else if (c != '+' && c != '-') {
      return FieldError::not_number;
    }
    t[m++] = 'e';
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      if (s[i] == '-') t[m++] = '-';
      ++i;
    }
    int exponent_digits = 0;
    while (i < n && is_digit(s[i])) {
      t[m++] = s[i++];
      ++exponent_digits;
    }
    if (exponent_digits == 0 || i != n) return FieldError::not_number;
    exponent = true;
  }
  // The scale goes into the text instead of dividing afterwards, so the value is rounded once:
  // "12345" with 3 decimals converts as "12345e-3".
  if (!point && !exponent && implied_decimals != 0) {
    // Whole digits in units of 10^-d.
    t[m++] = 'e';
    auto [end, ec] = std::to_chars(t + m, t + sizeof t, -implied_decimals);
    if (ec != std::errc()) return FieldError::not_number;
    m = static_cast<std::size_t>(end - t);
  }
  double x = 0.0;
  auto [end, ec] = std::from_chars(t, t + m, x, std::chars_format::general);
  // from_chars leaves x unchanged in this case, hence the second conversion: "1e400" comes back
  // infinite and is an error, while "1e-400" comes back as 0 and is kept.
  if (ec == std::errc::result_out_of_range) {
    // Overflow or underflow: let strtod tell them apart.
    t[m] = '\0';
    x = std::strtod(t, nullptr);
    if (std::isinf(x)) return FieldError::real_overflow;
  } else if (ec != std::errc() || end != t + m) {
    return FieldError::not_number;
  }
  if (!std::isfinite(x)) return FieldError::real_overflow;
  value = x;
  return FieldError::none;
}

std::string field_error_text(FieldError error, std::string_view field, int first_column,
                             int width) {
  std::string s;
  // The last column is inclusive: column 17 with width 8 gives 17 + 8 - 1 = 24. A width below 1
  // counts as 1.
  int last = first_column + (width > 1 ? width : 1) - 1;
  if (last == first_column)
    s = "column " + std::to_string(first_column) + ": ";
  else
    s = "columns " + std::to_string(first_column) + "-" + std::to_string(last) + ": ";
  switch (error) {
    case FieldError::none:
      s += "no error";
      break;
    case FieldError::tab:
      s += "a tab character in the field, found " + shown_field(field);
      break;
    case FieldError::not_integer:
      s += "expected an integer, found " + shown_field(field);
      break;
    case FieldError::integer_out_of_range:
      s += "the integer " + shown_field(field) + " is out of range";
      break;
    case FieldError::not_number:
      s += "expected a number, found " + shown_field(field);
      break;
    case FieldError::real_overflow:
      s += "the number " + shown_field(field) + " is too large";
      break;
    case FieldError::too_long:
      s += "the number " + shown_field(field) + " has too many characters";
      break;
  }
  return s;
}

// Declared as never returning, so the callers go on to their return statement only with a parsed
// value.
void field_fail(const Unit& unit, FieldError error, std::string_view field, int first_column,
                int width) {
  unit.fail(field_error_text(error, field, first_column, width));
}

int field_int(const Unit& unit, std::string_view line, int first_column, int width) {
  std::string_view chars = field_chars(line, first_column, width);
  int v = 0;
  FieldError e = parse_int_field(chars, v);
  if (e != FieldError::none) field_fail(unit, e, chars, first_column, width);
  return v;
}

double field_real(const Unit& unit, std::string_view line, int first_column, int width,
                  int implied_decimals) {
  std::string_view chars = field_chars(line, first_column, width);
  double v = 0.0;
  FieldError e = parse_real_field(chars, implied_decimals, v);
  if (e != FieldError::none) field_fail(unit, e, chars, first_column, width);
  return v;
}

void check_text_field(const Unit& unit, std::string_view chars, int first_column, int width) {
  if (has_tab(chars)) field_fail(unit, FieldError::tab, chars, first_column, width);
}

std::string field_string(const Unit& unit, std::string_view line, int first_column, int width) {
  std::string_view chars = field_chars(line, first_column, width);
  check_text_field(unit, chars, first_column, width);
  std::string s(chars);
  // field_chars yields at most width characters, so the text can need padding but never cutting.
  if (width > 0 && s.size() < static_cast<std::size_t>(width))
    s.append(static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

// Reads one data line only; a caller whose card has more must read the rest from the unit.
std::string_view read_card(Unit& unit, int header_lines) {
  unit.skip_lines(header_lines);
  return unit.read_line();
}

void check_list_capacity(const Unit& unit, int count, std::size_t capacity) {
  // The sign is tested before the cast, which would turn a negative count into a huge one. The
  // report names the line after the current one because the list's first line has not been read
  // yet.
  if (count > 0 && static_cast<std::size_t>(count) > capacity)
    unit.fail_at(unit.line() + 1, "a list of " + std::to_string(count) +
                                      " values does not fit the " + std::to_string(capacity) +
                                      " entries that the model's dimensions allow");
}

// The capacity check must stay ahead of the reading, since the callback stores without a bounds
// check. With the default layout, values 0 to 8 start at columns 9, 17 and so on to 73, and value
// 9 starts the next line at column 9.
void read_real_list(Unit& unit, int n, std::span<double> out, int per_line, int label_width,
                    int implied_decimals) {
  check_list_capacity(unit, n, out.size());
  read_list_fields(unit, n, per_line, label_width, kFieldWidth,
                   [&](int i, std::string_view line, int column) {
                     out[static_cast<std::size_t>(i)] =
                         field_real(unit, line, column, kFieldWidth, implied_decimals);
                   });
}

void read_int_list(Unit& unit, int n, std::span<int> out, int per_line, int label_width) {
  check_list_capacity(unit, n, out.size());
  read_list_fields(unit, n, per_line, label_width, kFieldWidth,
                   [&](int i, std::string_view line, int column) {
                     // field_int uses its default width here, which must equal the kFieldWidth
                     // step given to read_list_fields.
                     out[static_cast<std::size_t>(i)] = field_int(unit, line, column);
                   });
}

void read_word_list(Unit& unit, int n, std::span<Word> out, int per_line, int label_width) {
  check_list_capacity(unit, n, out.size());
  read_list_fields(unit, n, per_line, label_width, kFieldWidth,
                   [&](int i, std::string_view line, int column) {
                     out[static_cast<std::size_t>(i)] = field_word(unit, line, column);
                   });
}

namespace {

// Runs before any slice is taken, because slice checks its index only in bounds-checking builds.
void check_items(const Unit& unit, int items, index_t capacity) {
  if (items > 0 && items > capacity)
    unit.fail_at(unit.line() + 1, std::to_string(items) + " lists do not fit the " +
                                      std::to_string(capacity) +
                                      " that the model's dimensions allow");
}

}  // namespace

// Each slice shares the storage of out, so the values land in column j directly, and its size, the
// first extent, is the limit for n. Entries past n keep their earlier values. With items at 0 or
// less no line is read at all.
void read_real_sublists(Unit& unit, int items, int n, const Array<double, 2>& out,
                        int per_line, int label_width, int implied_decimals) {
  check_items(unit, items, out.extent(2));
  for (int j = 1; j <= items; ++j) {
    Array<double, 1> column = out.slice(j);
    read_real_list(unit, n, column, per_line, label_width, implied_decimals);
  }
}

void read_real_sublists(Unit& unit, int items, const Array<int, 1>& counts,
                        const Array<double, 2>& out, int per_line, int label_width,
                        int implied_decimals) {
  // Both arrays are indexed by j, so the smaller extent decides: 3 counts and 5 columns allow 3
  // lists.
  check_items(unit, items, counts.extent(1) < out.extent(2) ? counts.extent(1) : out.extent(2));
  for (int j = 1; j <= items; ++j) {
    Array<double, 1> column = out.slice(j);
    read_real_list(unit, counts(j), column, per_line, label_width, implied_decimals);
  }
}

}  // namespace veldra
