/*
 * Converts between values and free-layout text records. For writing, the add methods turn a value
 * into text and hand it to item, which places it on the current line of one buffer; finish closes
 * the record. For reading, next_value walks line_ from pos_, fetching further lines when it needs
 * them, and leaves a constant's text in value_ and quoted_; the to_ methods convert that text
 * without moving the position. Commas, repeats and a slash are remembered in members between
 * calls, and begin_read resets them. Bad input leaves by exception through bad_value or
 * end_of_file.
 */
#include "core/listdir.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

namespace veldra {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only s is folded, so upper_word must already be in upper case.
bool equal_upper(std::string_view s, std::string_view upper_word) {
  if (s.size() != upper_word.size()) return false;
  for (std::size_t k = 0; k < s.size(); ++k)
    if (upper(s[k]) != upper_word[k]) return false;
  return true;
}

// Longest real token read; a 17-digit real with its exponent is about 25.
constexpr std::size_t kMaxRealToken = 400;

}  // namespace

// ---------------------------------------------------------------------------
// Writing

std::string_view list_real_text(double x, char* buf) {
  std::size_t n = 0;
  auto copy = [&](std::string_view s) {
    std::memcpy(buf + n, s.data(), s.size());
    n += s.size();
  };
  if (std::isnan(x)) {
    copy("NaN");
    return {buf, n};
  }
  if (std::isinf(x)) {
    copy(x < 0 ? "-Infinity" : "Infinity");
    return {buf, n};
  }
  // 17 significant digits: "[-]D.DDDDDDDDDDDDDDDDe+XX" (two or three exponent digits).
  char sci[40];
  // Precision 16 counts the digits after the point, which makes 17 with the leading one. A
  // negative zero also comes out with its '-', so the sign survives.
  auto r = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, 16);
  const char* p = sci;
  if (*p == '-') {
    buf[n++] = '-';
    ++p;
  }
  char digits[17];
  digits[0] = p[0];
  std::memcpy(digits + 1, p + 2, 16);
  const char* e = p + 18;  // the 'e'
  int exponent = 0;
  // from_chars accepts a '-' but no '+', so a plus is stepped over.
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
  if (exponent >= -1 && exponent <= 15) {
    // Fixed form with the same 17 digits.
    if (exponent == -1) {
      copy("0.");
      copy(std::string_view(digits, 17));
    } else {
      // 123.456 has exponent 2, so three digits go before the point and 14 after it. At the upper
      // limit of 15, 16 digits go before and one after, so the point always has a digit behind it.
      std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      copy(std::string_view(digits, whole));
      buf[n++] = '.';
      copy(std::string_view(digits + whole, 17 - whole));
    }
  } else {
    buf[n++] = digits[0];
    buf[n++] = '.';
    copy(std::string_view(digits + 1, 16));
    buf[n++] = 'E';
    buf[n++] = exponent < 0 ? '-' : '+';
    int mag = exponent < 0 ? -exponent : exponent;
    // The magnitude is at most 324 for a double, so three digits are enough. The longest result,
    // with sign, point and exponent, is 24 characters and fits kListRealChars.
    buf[n++] = static_cast<char>('0' + mag / 100);
    buf[n++] = static_cast<char>('0' + mag / 10 % 10);
    buf[n++] = static_cast<char>('0' + mag % 10);
  }
  return {buf, n};
}

// Clearing waits until the next item or finish, because the view returned by finish points into
// buffer_. A second finish without items therefore gives an empty record, not the old one again.
void ListWriter::start_if_finished() {
  if (finished_) {
    buffer_.clear();
    line_start_ = 0;
    finished_ = false;
  }
}

void ListWriter::item(std::string_view text) {
  start_if_finished();
  // The width counts the blank before the item: with 60 columns used and a limit of 80, a text of
  // 19 characters still fits and one of 20 moves to a new line.
  std::size_t used = buffer_.size() - line_start_;
  // An item that does not fit starts a new line, unless the line is empty.
  if (used > 0 && used + 1 + text.size() > line_length_) {
    buffer_.push_back('\n');
    line_start_ = buffer_.size();
  }
  buffer_.push_back(' ');
  buffer_.append(text);
}

ListWriter& ListWriter::add_int(std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  item(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  return *this;
}

ListWriter& ListWriter::add_real(double v) {
  char buf[kListRealChars];
  item(list_real_text(v, buf));
  return *this;
}

ListWriter& ListWriter::add_logical(bool v) {
  item(v ? "T" : "F");
  return *this;
}

ListWriter& ListWriter::add_text(std::string_view v) {
  item(v);
  return *this;
}

std::string_view ListWriter::finish() {
  start_if_finished();
  buffer_.push_back('\n');
  finished_ = true;
  return buffer_;
}

// ---------------------------------------------------------------------------
// Reading

ListReader::ListReader(NextLine next_line, std::string source, long lines_before)
    : next_line_(std::move(next_line)), source_(std::move(source)), line_number_(lines_before) {}

ListReader ListReader::from_text(std::string_view text, std::string source) {
  // The lines handed out are views into this string. Sharing it keeps one text alive for all
  // copies of the function object, while pos is copied with each of them.
  auto data = std::make_shared<const std::string>(text);
  std::size_t pos = 0;
  return ListReader(
      [data, pos](std::string_view& line) mutable {
        // A final '\n' adds no empty line: "a\n" gives one line, "a\n\nb" gives three, and an
        // empty text gives none.
        if (pos >= data->size()) return false;
        std::size_t end = data->find('\n', pos);
        if (end == std::string::npos) end = data->size();
        line = std::string_view(*data).substr(pos, end - pos);
        pos = end + 1;
        return true;
      },
      std::move(source));
}

void ListReader::fetch_line() {
  std::string_view v;
  if (!next_line_(v)) end_of_file();
  line_.assign(v.data(), v.size());
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  pos_ = 0;
  // Counted only after a line was obtained, so end_of_file can report the line after the last one
  // taken.
  ++line_number_;
}

void ListReader::begin_read() {
  stopped_ = false;
  separated_ = true;
  repeat_left_ = 0;
  in_read_ = true;
  fetch_line();  // every read starts on a new line, even one without targets
}

void ListReader::end_read() {
  // The rest of the current line, and any repeat not used up, are dropped.
  in_read_ = false;
  repeat_left_ = 0;
  line_.clear();
  pos_ = 0;
}

bool ListReader::at_separator(std::size_t k) const {
  if (k >= line_.size()) return true;
  char c = line_[k];
  return is_blank(c) || c == ',' || c == '/';
}

ListReader::Got ListReader::next_value() {
  // An item asked for outside a read opens one itself; it then lasts until end_read or the next
  // begin_read.
  if (!in_read_) begin_read();
  if (stopped_) return Got::stop;
  if (repeat_left_ > 0) {
    --repeat_left_;  // value_ still holds the repeated constant
    return repeat_null_ ? Got::null : Got::value;
  }
  for (;;) {
    while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    if (pos_ >= line_.size()) {
      // separated_ is left as it is: in "1" followed by a line ",2" the comma merely ends the 1,
      // while "1," followed by ",2" encloses a null value.
      fetch_line();  // a line end separates like a blank
      continue;
    }
    char c = line_[pos_];
    if (c == ',') {
      ++pos_;
      // A comma right after another one (or first in the read) stands for a
      // null value; otherwise it ends the value before it.
      if (separated_) return Got::null;
      separated_ = true;
      continue;
    }
    if (c == '/') {
      // pos_ stays on the slash and the flag holds until begin_read, so further calls in this read
      // keep returning stop.
      stopped_ = true;
      return Got::stop;
    }
    break;
  }
  separated_ = false;

  // A repeat count: digits directly followed by '*'.
  std::size_t k = pos_;
  while (k < line_.size() && is_digit(line_[k])) ++k;
  if (k > pos_ && k < line_.size() && line_[k] == '*') {
    long r = 0;
    auto res = std::from_chars(line_.data() + pos_, line_.data() + k, r);
    if (res.ec != std::errc() || r < 1) {
      // bad_value quotes value_, so the count with its star has to be put there first.
      value_.assign(line_, pos_, k + 1 - pos_);
      quoted_ = false;
      bad_value("a repeat count of at least 1");
    }
    pos_ = k + 1;
    // This call delivers the first copy: "3*7" returns 7 now and leaves 2 for later calls, which
    // do not look at the line. In "2*,5" both nulls are given before the comma is seen, and the
    // comma then only ends them.
    repeat_left_ = r - 1;
    repeat_null_ = at_separator(pos_);  // "r*" alone: r null values
    if (repeat_null_) return Got::null;
    read_constant(value_);
    return Got::value;
  }
  read_constant(value_);
  return Got::value;
}

// Needs pos_ on a character that is no separator, which next_value has checked. The separator
// behind the constant is not consumed, so next_value can still tell a comma that ends this value
// from one that makes a null.
void ListReader::read_constant(std::string& into) {
  into.clear();
  quoted_ = false;
  char quote = line_[pos_];
  if (quote != '\'' && quote != '"') {
    std::size_t start = pos_;
    while (!at_separator(pos_)) ++pos_;
    into.assign(line_, start, pos_ - start);
    return;
  }
  // Lets the number and logical conversions refuse '12' in quotes, while text targets take it.
  quoted_ = true;
  ++pos_;
  for (;;) {
    if (pos_ >= line_.size()) {
      fetch_line();  // the text runs on; the line end adds nothing
      continue;
    }
    char c = line_[pos_++];
    if (c == quote) {
      // Both quotes of a pair must be on the same line; a quote at the end of a line closes the
      // text.
      if (pos_ < line_.size() && line_[pos_] == quote) {
        into += quote;
        ++pos_;
        continue;
      }
      break;
    }
    into += c;
  }
  if (!at_separator(pos_)) {
    std::size_t start = pos_;
    while (!at_separator(pos_)) ++pos_;
    // The quotes were stripped while reading and are put back, so that for 'ab'c the report shows
    // the token as 'ab'c.
    into.insert(0, 1, quote);
    into += quote;
    into.append(line_, start, pos_ - start);
    quoted_ = false;
    bad_value("a value (text follows the closing quote)");
  }
}

// The digits are read as an unsigned magnitude because that of INT64_MIN, 9223372036854775808,
// does not fit a signed 64-bit integer. The limits lo and hi are checked last, on v itself; item
// passes a local for v, so its target is unchanged when this throws.
void ListReader::to_int64(std::int64_t& v, std::int64_t lo, std::int64_t hi, const char* kind) const {
  std::string_view t = value_;
  if (quoted_) bad_value(kind);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) bad_value(kind);
  for (char c : t)
    if (!is_digit(c)) bad_value(kind);
  std::uint64_t mag = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), mag);
  // The report text is built only for a value out of range.
  auto out_of_range = [&] { bad_value(std::string(kind) + " (out of range)"); };
  if (res.ec != std::errc()) out_of_range();
  constexpr std::uint64_t kMinMagnitude = static_cast<std::uint64_t>(INT64_MAX) + 1;
  if (negative) {
    if (mag > kMinMagnitude) out_of_range();
    v = mag == kMinMagnitude ? INT64_MIN : -static_cast<std::int64_t>(mag);
  } else {
    if (mag > static_cast<std::uint64_t>(INT64_MAX)) out_of_range();
    v = static_cast<std::int64_t>(mag);
  }
  if (v < lo || v > hi) out_of_range();
}

void ListReader::to_real(double& v) const {
  const char* kind = "a real";
  std::string_view t = value_;
  // The length limit also protects buf below: normalising adds at most three characters, as when
  // "5-3" becomes "5.0e-3".
  if (quoted_ || t.empty() || t.size() > kMaxRealToken) bad_value(kind);
  std::size_t i = 0;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    ++i;
  }
  std::string_view word = t.substr(i);
  if (equal_upper(word, "NAN")) {
    v = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    return;
  }
  if (equal_upper(word, "INF") || equal_upper(word, "INFINITY")) {
    v = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return;
  }

  // The mantissa: digits with an optional point, at least one digit.
  std::size_t int_first = i;
  while (i < t.size() && is_digit(t[i])) ++i;
  std::string_view whole = t.substr(int_first, i - int_first);
  std::string_view fraction;
  if (i < t.size() && t[i] == '.') {
    std::size_t first = ++i;
    while (i < t.size() && is_digit(t[i])) ++i;
    fraction = t.substr(first, i - first);
  }
  if (whole.empty() && fraction.empty()) bad_value(kind);

  // The exponent: a letter with an optional sign, or a sign alone.
  char exp_sign = '+';
  std::string_view exp_digits;
  if (i < t.size()) {
    char c = upper(t[i]);
    // The sign-only form below needs no letter: "1.5-300" is read as 1.5e-300.
    if (c == 'E' || c == 'D' || c == 'Q') {
      ++i;
      if (i < t.size() && (t[i] == '+' || t[i] == '-')) exp_sign = t[i++];
    } else if (c == '+' || c == '-') {
      exp_sign = t[i++];
    } else {
      bad_value(kind);
    }
    std::size_t first = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    exp_digits = t.substr(first, i - first);
    if (exp_digits.empty() || i != t.size()) bad_value(kind);
  }

  // The normalised text "[-]W.Fe[-]X" for the conversion, which rounds the
  // decimal value correctly.
  char buf[kMaxRealToken + 8];
  std::size_t n = 0;
  auto copy = [&](std::string_view s) {
    std::memcpy(buf + n, s.data(), s.size());
    n += s.size();
  };
  // from_chars takes neither a leading '+' nor the letters D and Q, hence the rebuilt text:
  // "+.5D3" becomes "0.5e3", which is 500.
  if (negative) buf[n++] = '-';
  copy(whole.empty() ? std::string_view("0") : whole);
  buf[n++] = '.';
  copy(fraction.empty() ? std::string_view("0") : fraction);
  if (!exp_digits.empty()) {
    buf[n++] = 'e';
    if (exp_sign == '-') buf[n++] = '-';
    copy(exp_digits);
  }
  double x = 0;
  auto res = std::from_chars(buf, buf + n, x, std::chars_format::general);
  // from_chars gives the same error for both directions and leaves x unset, so the size is worked
  // out from the digits: "123" has lead 2, "0.001" has lead -3. For "1e-400" the sum is -400 and
  // the result is zero; for "0.001e400" it is 397, too large.
  if (res.ec == std::errc::result_out_of_range) {
    // Too small for a double becomes a zero of the same sign; too large is
    // an error. The decimal exponent of the leading non-zero digit decides.
    long lead = 0;
    std::size_t k = 0;
    while (k < whole.size() && whole[k] == '0') ++k;
    if (k < whole.size()) {
      lead = static_cast<long>(whole.size() - k) - 1;
    } else {
      k = 0;
      while (k < fraction.size() && fraction[k] == '0') ++k;
      lead = -static_cast<long>(k) - 1;
    }
    long e = 0;
    // The cap keeps a long exponent from overflowing, and stays far above any lead a token of at
    // most 400 characters can have.
    for (char c : exp_digits) e = std::min(e * 10 + (c - '0'), 1000000L);
    if (exp_sign == '-') e = -e;
    if (lead + e < 0) {
      v = negative ? -0.0 : 0.0;
      return;
    }
    bad_value("a real (too large)");
  }
  if (res.ec != std::errc() || res.ptr != buf + n) bad_value(kind);
  v = x;
}

void ListReader::to_logical(bool& v) const {
  const char* kind = "a logical";
  std::string_view t = value_;
  if (quoted_) bad_value(kind);
  if (!t.empty() && t[0] == '.') t.remove_prefix(1);
  if (t.empty()) bad_value(kind);
  char c = upper(t[0]);
  std::string_view rest = t.substr(1);
  // This accepts any single letter, with or without a period; the test of c below then rejects
  // those other than T and F.
  bool ok = rest.empty() || rest == ".";
  if (!ok && c == 'T') ok = equal_upper(rest, "RUE") || equal_upper(rest, "RUE.");
  if (!ok && c == 'F') ok = equal_upper(rest, "ALSE") || equal_upper(rest, "ALSE.");
  if (!ok || (c != 'T' && c != 'F')) bad_value(kind);
  v = c == 'T';
}

void ListReader::bad_value(std::string_view what) const {
  // The location is kept out of detail, so the exception carries the message both with and without
  // it. The line is the last one taken, which for a quoted text over several lines is the one
  // where it ended.
  std::string detail = "cannot read \"" + value_ + "\" as " + std::string(what);
  std::string where = source_.empty() ? std::string("list-directed input") : source_;
  throw ListReadError(ListReadError::Kind::bad_value, line_number_, value_, detail,
                      "Fatal error: " + where + ", line " + std::to_string(line_number_) + ": " +
                          detail);
}

void ListReader::end_of_file() const {
  long expected = line_number_ + 1;
  std::string detail = "unexpected end of file (a list-directed read needs more values)";
  std::string where = source_.empty() ? std::string("list-directed input") : source_;
  throw ListReadError(ListReadError::Kind::end_of_file, expected, std::string(), detail,
                      "Fatal error: " + where + ", line " + std::to_string(expected) + ": " +
                          detail);
}

}  // namespace veldra
