// Edit-list output: fixed-column records written through format texts such as
// "(A,I0/A,F0.2,A,I0)", "(1X,A72)" or "(2X,1000A10/)".
//
// A format text is compiled once into a Format (Format::get caches compiled
// formats by their text) and then writes records from a list of items. The
// engine produces text only: the records of one write joined by '\n', with a
// final '\n' unless `$` left the last record open. Writing to a file is the
// unit table's business.
//
// Edit descriptors (letters in either case, blanks outside literals ignored):
//   A, Aw       text; Aw right-justifies a shorter text and keeps the leftmost
//               w characters of a longer one; A writes the text at its length
//   Iw, Iw.m    integer, right-justified, at least m digits; I0 and I0.m take
//               the fewest columns
//   Fw.d, F0.d  real in fixed form with d decimals; F0.d the fewest columns
//   Ew.d, Ew.dEe  real as 0.ddddE+xx (exponent of e digits with Ee; a
//               three-digit exponent drops the letter: 0.dddd+xxx)
//   Gw.d, Gw.dEe  real in fixed form when 0.1 <= |x| < 10**d after rounding to
//               d digits (followed by 4, or e+2, blanks), else as Ew.d[Ee];
//               an integer, logical or text item is written as Iw, Lw, Aw
//   Lw          logical as T or F, right-justified
//   nX, TRn     move n columns right; Tc to column c; TLn n columns left
//   /           end the record (r/ ends r records)
//   :           stop when no items remain
//   $           leave the record open: the next write continues the line
//   'text', "text"  literal text (a doubled quote stands for one quote)
//   r(...)      group repeated r times; a repeat count also applies to data
//               descriptors and literals (1000I10, 13('*'))
// Commas separate list items; they may be left out next to /, : and $.
//
// Record rules. Positioning (X, T) does not write: the record ends at the
// furthest column written, skipped columns inside it are blanks, and later
// text overwrites earlier text. Column positions count from the start of the
// write, so a write that continues a record left open by `$` positions
// relative to where it began. A data descriptor with no item left ends the
// write; so does the final closing parenthesis when no item is left. When
// items remain there, the record ends and the format starts again at its last
// top-level group (with that group's repeat count), or at its beginning when
// it has no group.
//
// Number forms. Rounding is that of the exact binary value to the nearest
// decimal, ties to even (std::to_chars): 0.125 in F0.2 gives ".12" and 0.375
// gives ".38". A value is negative when its sign bit is set, so -0.0 and a
// negative value that rounds to zero keep the sign ("-0.00"). F0.d writes no
// zero before the decimal point (".50", "-.50"); Fw.d writes "0.50" when the
// field has room and ".50" when only the shorter form fits (the same holds for
// the zero of E and G). With d = 0 the decimal point is still written ("3.",
// "0."). A value too wide for its field is written as asterisks across the
// whole field. Non-finite reals are written "NaN", "Infinity" or "-Infinity"
// ("Inf", "-Inf" when the field is narrower), or asterisks.
//
// Errors. An invalid format text (unbalanced parentheses, an unknown
// descriptor, a missing or out-of-range width, d > w, ...) and an item whose
// kind does not fit its descriptor (a real for I, an integer for F, ...) are
// fatal input errors whose report names the format text (and the column, or
// the item's number). So is a format that has items left over but no data
// descriptor to take them, which could never end.
//
// Items are held by reference: a FormatItems points into the caller's values,
// which must outlive the write. Whole contiguous ranges (std::vector, arrays,
// std::span, veldra::Array) are added as one entry, so a row of 1000 doubles
// costs no copying.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/text.hpp"

namespace veldra {

// The list of items of one formatted write.
class FormatItems {
 public:
  // The kind of value a descriptor receives.
  enum class Kind : std::uint8_t { integer, real, logical, text };

  FormatItems() = default;
  FormatItems(const FormatItems&) = delete;
  FormatItems& operator=(const FormatItems&) = delete;

  // Scalars. Integers of any width are written as 64-bit integers; a single
  // char is not an item (it would be ambiguous between text and number).
  FormatItems& add(std::int64_t v);
  FormatItems& add(double v);
  FormatItems& add(bool v);
  FormatItems& add(std::string_view v);
  FormatItems& add(const char* v) { return add(std::string_view(v)); }
  FormatItems& add(const std::string& v) { return add(std::string_view(v)); }
  template <int N>
  FormatItems& add(const Text<N>& v) {
    return add(std::string_view(v.c, N));
  }
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char> &&
             !std::same_as<I, std::int64_t>)
  FormatItems& add(I v) {
    return add(checked_int64(v));
  }
  FormatItems& add(char) = delete;

  // Ranges of items, held by pointer (nothing is copied).
  FormatItems& add_range(const int* p, std::size_t n);
  FormatItems& add_range(const std::int64_t* p, std::size_t n);
  FormatItems& add_range(const double* p, std::size_t n);
  FormatItems& add_range(const bool* p, std::size_t n);
  FormatItems& add_range(const std::string* p, std::size_t n);
  FormatItems& add_range(const std::string_view* p, std::size_t n);
  template <int N>
  FormatItems& add_range(const Text<N>* p, std::size_t n) {
    static_assert(sizeof(Text<N>) == N);
    return add_fixed_texts(p ? p->c : nullptr, n, N);
  }

  // Any contiguous range of the element types above (std::vector<bool> is not
  // contiguous and is refused at compile time).
  template <std::ranges::contiguous_range R>
    requires(!std::convertible_to<const R&, std::string_view>)
  FormatItems& add_range(const R& r) {
    return add_range(std::ranges::data(r), static_cast<std::size_t>(std::ranges::size(r)));
  }

  // Adds a scalar or a whole range, as the argument's type says.
  template <class T>
  FormatItems& add_any(const T& v) {
    if constexpr (std::convertible_to<const T&, std::string_view> || std::integral<T> ||
                  std::floating_point<T>) {
      if constexpr (std::floating_point<T>)
        return add(static_cast<double>(v));
      else
        return add(v);
    } else if constexpr (requires { v.trimmed(); v.c; }) {
      return add(v);  // Text<N>
    } else {
      return add_range(v);
    }
  }

  void clear();
  // Total number of items.
  std::size_t size() const { return total_; }

  // One contiguous run of items (a scalar is a run of one).
  struct Chunk {
    enum class Type : std::uint8_t {
      int64_value, real_value, logical_value, text_value,
      int32_span, int64_span, real_span, logical_span,
      string_span, view_span, fixed_text_span
    };
    Type type;
    std::size_t count = 1;
    std::size_t length = 0;     // fixed_text_span: characters per text
    const void* data = nullptr;  // the spans
    union {
      std::int64_t i;
      double r;
      bool b;
    } value{};
    std::string_view text;  // text_value
  };

  std::size_t chunk_count() const { return used_; }
  const Chunk& chunk(std::size_t k) const {
    return k < inline_.size() ? inline_[k] : more_[k - inline_.size()];
  }

 private:
  template <std::integral I>
  static std::int64_t checked_int64(I v) {
    if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
      if (v > static_cast<I>(INT64_MAX)) too_large_unsigned();
    }
    return static_cast<std::int64_t>(v);
  }
  [[noreturn]] static void too_large_unsigned();
  FormatItems& add_fixed_texts(const char* p, std::size_t n, std::size_t length);
  Chunk& push(Chunk::Type type, std::size_t count);

  // Entries held in place, so that a write of up to kInlineChunks scalars and
  // ranges allocates nothing (the warning lines of the time loop take up to a
  // dozen).
  static constexpr std::size_t kInlineChunks = 16;
  std::array<Chunk, kInlineChunks> inline_{};
  std::vector<Chunk> more_;
  std::size_t used_ = 0;
  std::size_t total_ = 0;
};

class Format {
 public:
  // Compiles `text`; an invalid text is a fatal input error.
  static Format compile(std::string_view text);

  // The compiled format of `text`, compiled on first use and kept for the
  // whole run (the reference stays valid).
  static const Format& get(std::string_view text);

  // Appends the records of one write to `out`; returns true when `$` left the
  // last record open (no final '\n').
  bool write(const FormatItems& items, std::string& out) const;

  // The records of one write as a new string.
  std::string write(const FormatItems& items) const;

  const std::string& text() const { return text_; }

  // One compiled list element.
  struct Op {
    enum class Code : std::uint8_t {
      group_begin, group_end, data, literal, slash, colon, dollar, skip_right, skip_left, tab
    };
    Code code;
    char letter = 0;    // data: 'A', 'I', 'F', 'E', 'G' or 'L'
    int repeat = 1;     // group, data, literal, slash
    int w = -1;         // data: width (-1 for A without width); X/T/TL/TR: count or column
    int d = -1;         // data: decimals (F, E, G) or minimum digits (I, -1 when none)
    int e = 0;          // data: exponent digits of E and G (0: the default form)
    std::size_t jump = 0;  // group_end: index of its group_begin
    std::string_view literal;  // literal: text (points into literals_)
    std::size_t column = 0;    // 1-based column of the element in the format text
  };

  Format(Format&&) noexcept = default;
  Format& operator=(Format&&) noexcept = default;

 private:
  Format() = default;
  friend class FormatParser;
  friend class FormatRun;

  std::string text_;
  std::vector<Op> ops_;
  // Literal texts with doubled quotes resolved; the ops point into the block,
  // which does not move when the Format does.
  std::unique_ptr<char[]> literals_;
  std::size_t reversion_ = 0;       // index where reversion restarts
  bool has_data_ = false;           // the format has a data descriptor
  bool reversion_has_data_ = false; // ... and so has the part reversion repeats
};

// Appends the records of one write of `items` through the compiled format `format` to
// `out`; returns true when `$` left the record open. Scalars (integers, doubles, bools,
// texts, Text<N>) and contiguous ranges of them are accepted.
template <class... A>
bool edit_to(std::string& out, const Format& format, const A&... items) {
  FormatItems list;
  (list.add_any(items), ...);
  return format.write(list, out);
}

// The same through the format text `format_text`, compiled on its first use (writes that
// must not compile or allocate while the model runs use a Format compiled at start-up).
template <class... A>
bool edit_to(std::string& out, std::string_view format_text, const A&... items) {
  return edit_to(out, Format::get(format_text), items...);
}

// The records of one write as a new string, e.g. edit("(A,I0)", "step ", 12)
// gives "step 12\n".
template <class... A>
std::string edit(std::string_view format_text, const A&... items) {
  std::string out;
  edit_to(out, format_text, items...);
  return out;
}

}  // namespace veldra
