// List-directed records: free-layout lines of values separated by blanks,
// as the restart file and the vector file hold them. Only the order and the
// number of values matter; the writer and the reader below agree on the form.
//
// Writing. A record (one list-directed write) is one or more lines of at most
// 80 columns (ListWriter's line length). Every item is preceded by one blank,
// so each line begins with a blank; an item that does not fit on the current
// line starts the next one, and a text longer than a line stands alone on its
// line (texts are never split). Integers are written in the fewest digits,
// logicals as T or F, texts as they are (no quotes). Reals carry 17
// significant digits, so every double reads back exactly: fixed form when the
// decimal exponent of the leading digit is -1 to 15 ("0.10000000000000001",
// "-0.0000000000000000", "123.45600000000000"), exponent form otherwise with a
// three-digit exponent ("1.0000000000000000E+022", "4.9406564584124654E-324").
// Non-finite reals, which valid runs never produce, are written "NaN",
// "Infinity" and "-Infinity", and read back. A record without items is one
// empty line.
//
// Reading. One list-directed read (ListReader::read, or begin_read / item /
// end_read) starts on a new line and takes as many lines as its targets need;
// whatever is left on its last line is skipped. Values are separated by
// blanks, a comma (with or without blanks around it) or line ends. Forms:
//   integers  an optional sign and digits, in the range of the target type
//   reals     an optional sign, digits with an optional decimal point, and an
//             optional exponent: E, D or Q (either case) with an optional
//             sign and digits, or a sign directly after the digits ("1.5-300");
//             an integer form is a real too; NaN, Inf and Infinity are read
//   logicals  T, F, .T., .F., TRUE, FALSE, .TRUE., .FALSE. (either case, the
//             periods optional)
//   texts     a blank-free token, or a quoted text ('...' or "...", a doubled
//             quote inside for one quote; it may run on over line ends, which
//             add nothing)
//   r*c       r copies of the value c (r >= 1); r* alone gives r null values
//   null      an empty place between commas (or a comma first in the read):
//             its target is left unchanged
//   /         ends the read: the remaining targets are left unchanged
// A value that is not valid for its target's kind is a fatal input error
// (ListReadError, kind bad_value) naming the line and the token; running out
// of lines is a fatal input error of kind end_of_file. The caller names the
// source (for example `unit 11, file "rso123.opt"`) for the report.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/fatal.hpp"
#include "core/text.hpp"

namespace veldra {

namespace detail {
template <class T>
struct is_fixed_text : std::false_type {};
template <int N>
struct is_fixed_text<Text<N>> : std::true_type {};
}  // namespace detail

// ---------------------------------------------------------------------------
// Writing

// The list-directed form of a real (see above) in buf, which must hold at
// least kListRealChars characters; returns the text.
inline constexpr std::size_t kListRealChars = 32;
std::string_view list_real_text(double x, char* buf);

class ListWriter {
 public:
  explicit ListWriter(std::size_t line_length = 80) : line_length_(line_length) {}

  ListWriter& add_int(std::int64_t v);
  ListWriter& add_real(double v);
  ListWriter& add_logical(bool v);
  ListWriter& add_text(std::string_view v);

  // A scalar (integer, real, bool, text, Text<N>) or a range of them
  // (std::vector, std::span, veldra::Array and its views: in storage order).
  template <class T>
  ListWriter& add(const T& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::same_as<U, bool>) {
      return add_logical(v);
    } else if constexpr (std::same_as<U, char>) {
      static_assert(!std::same_as<U, char>, "a single char is not a list item");
    } else if constexpr (std::integral<U>) {
      return add_int(static_cast<std::int64_t>(v));
    } else if constexpr (std::floating_point<U>) {
      return add_real(static_cast<double>(v));
    } else if constexpr (std::convertible_to<const U&, std::string_view>) {
      return add_text(std::string_view(v));
    } else if constexpr (detail::is_fixed_text<U>::value) {
      return add_text(v.view());
    } else {
      static_assert(std::ranges::input_range<const U>, "not a list item");
      for (const auto& e : v) add(e);
      return *this;
    }
  }

  // Adds every argument in turn.
  template <class... T>
  ListWriter& write(const T&... items) {
    (add(items), ...);
    return *this;
  }

  // Ends the record and returns its text: its lines, each ending in '\n'. The
  // text stays valid until the next item is added; the writer then starts a
  // new record, reusing its buffer.
  std::string_view finish();

 private:
  void item(std::string_view text);
  void start_if_finished();

  std::size_t line_length_;
  std::string buffer_;
  std::size_t line_start_ = 0;  // offset of the current line in buffer_
  bool finished_ = false;
};

// One record holding `items`, e.g. list_record(3, 0.5, true) gives
// " 3 0.50000000000000000 T\n".
template <class... T>
std::string list_record(const T&... items) {
  ListWriter w;
  w.write(items...);
  return std::string(w.finish());
}

// ---------------------------------------------------------------------------
// Reading

class ListReadError : public FatalError {
 public:
  enum class Kind { end_of_file, bad_value };
  ListReadError(Kind kind, long line, std::string token, std::string detail, std::string report)
      : FatalError(kExitInputOutput, std::move(report)),
        kind_(kind),
        line_(line),
        token_(std::move(token)),
        detail_(std::move(detail)) {}
  Kind kind() const { return kind_; }
  // The line of the bad token, or for an end of file the line that was
  // expected (one past the last).
  long line() const { return line_; }
  // The bad token (empty for an end of file).
  const std::string& token() const { return token_; }
  // The report without the location, e.g. "cannot read "x1" as an integer",
  // for a caller that writes its own location.
  const std::string& detail() const { return detail_; }

 private:
  Kind kind_;
  long line_;
  std::string token_;
  std::string detail_;
};

class ListReader {
 public:
  // Supplies the next line (without its line end); returns false at the end
  // of the input. The line is copied before the next call.
  using NextLine = std::function<bool(std::string_view& line)>;

  // `source` names the input in reports ("unit 11, file "rso123.opt"");
  // `lines_before` is the number of lines of the input read before the first
  // line this reader takes, so that reports count lines of the whole input.
  explicit ListReader(NextLine next_line, std::string source = {}, long lines_before = 0);

  // A reader over the lines of `text` (a copy is kept).
  static ListReader from_text(std::string_view text, std::string source = {});

  // One list-directed read into the targets in turn: integers, doubles,
  // bools, std::string, Text<N>, and contiguous ranges of them (std::vector,
  // std::span, veldra::Array and its views: in storage order).
  template <class... T>
  void read(T&&... targets) {
    begin_read();
    (read_target(targets), ...);
    end_read();
  }

  // The same in steps: begin_read takes the read's first line, item reads
  // one target (false when it was left unchanged by a null value or after a
  // '/'), end_read drops the rest of the current line.
  void begin_read();
  template <class T>
  bool item(T& target);
  void end_read();

  // The number of the line most recently taken (0 before the first).
  long line_number() const { return line_number_; }
  const std::string& source() const { return source_; }

 private:
  enum class Got { value, null, stop };

  template <class T>
  void read_target(T& target) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::same_as<U, std::string> || detail::is_fixed_text<U>::value ||
                  std::is_arithmetic_v<U>) {
      item(target);
    } else {
      static_assert(std::ranges::contiguous_range<U>, "not a list-directed read target");
      for (auto& e : target) item(e);
    }
  }

  Got next_value();
  void fetch_line();
  void read_constant(std::string& into);
  bool at_separator(std::size_t k) const;

  void to_int64(std::int64_t& v, std::int64_t lo, std::int64_t hi, const char* kind) const;
  void to_real(double& v) const;
  void to_logical(bool& v) const;
  [[noreturn]] void bad_value(std::string_view what) const;
  [[noreturn]] void end_of_file() const;

  NextLine next_line_;
  std::string source_;
  long line_number_;
  std::string line_;
  std::size_t pos_ = 0;
  bool in_read_ = false;
  bool stopped_ = false;    // '/' seen in this read
  bool separated_ = true;   // a comma here would give a null value
  long repeat_left_ = 0;    // further copies of the last r*c (or nulls)
  bool repeat_null_ = false;
  std::string value_;       // the current value's text
  bool quoted_ = false;     // ... which was quoted
};

template <class T>
bool ListReader::item(T& target) {
  using U = std::remove_cvref_t<T>;
  Got got = next_value();
  if (got != Got::value) return false;
  if constexpr (std::same_as<U, std::string>) {
    target = value_;
  } else if constexpr (detail::is_fixed_text<U>::value) {
    target.assign(value_);
  } else if constexpr (std::same_as<U, bool>) {
    to_logical(target);
  } else if constexpr (std::same_as<U, char>) {
    static_assert(!std::same_as<U, char>, "a single char is not a list-directed target");
  } else if constexpr (std::integral<U>) {
    static_assert(sizeof(U) <= sizeof(std::int64_t) && std::is_signed_v<U>,
                  "integer targets are signed, at most 64 bits");
    std::int64_t v = 0;
    to_int64(v, std::numeric_limits<U>::min(), std::numeric_limits<U>::max(),
             std::same_as<U, std::int64_t> ? "a 64-bit integer" : "an integer");
    target = static_cast<U>(v);
  } else if constexpr (std::same_as<U, double>) {
    to_real(target);
  } else {
    static_assert(std::same_as<U, double>, "not a list-directed read target");
  }
  return true;
}

}  // namespace veldra
