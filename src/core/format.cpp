#include "core/format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "core/fatal.hpp"

namespace veldra {

namespace {

// Bounds of the numbers in a format text. They keep every field inside a
// fixed-size digit buffer and every record of a reasonable length.
constexpr int kMaxCount = 99999;    // repeat counts, X, T, TL, TR
constexpr int kMaxWidth = 9999;     // w and m
constexpr int kMaxDecimals = 999;   // d
constexpr int kMaxExponent = 9;     // e
constexpr int kMaxDepth = 32;       // nesting of groups
// Elements processed in one pass through a format (repeats expanded): a
// bound on the work of one pass, which a few nested repeat counts could
// otherwise make endless.
constexpr std::uint64_t kMaxSteps = 10'000'000;
// The longest text one write may produce.
constexpr std::size_t kMaxWriteChars = std::size_t{1} << 30;

// Room for the longest fixed-form number: 309 integer digits of DBL_MAX, the
// point and kMaxDecimals decimals, a sign and an exponent.
constexpr std::size_t kDigitBuffer = 1400;

std::string quoted(std::string_view s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '"';
  q += s;
  q += '"';
  return q;
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

void FormatItems::too_large_unsigned() {
  fatal_input("Fatal error: an unsigned integer too large for a 64-bit integer was given to a "
              "formatted write");
}

FormatItems::Chunk& FormatItems::push(Chunk::Type type, std::size_t count) {
  Chunk* c;
  if (used_ < inline_.size()) {
    c = &inline_[used_];
  } else {
    more_.emplace_back();
    c = &more_.back();
  }
  *c = Chunk{};
  c->type = type;
  c->count = count;
  ++used_;
  total_ += count;
  return *c;
}

void FormatItems::clear() {
  used_ = 0;
  total_ = 0;
  more_.clear();  // keeps its capacity for the next write
}

FormatItems& FormatItems::add(std::int64_t v) {
  push(Chunk::Type::int64_value, 1).value.i = v;
  return *this;
}

FormatItems& FormatItems::add(double v) {
  push(Chunk::Type::real_value, 1).value.r = v;
  return *this;
}

FormatItems& FormatItems::add(bool v) {
  push(Chunk::Type::logical_value, 1).value.b = v;
  return *this;
}

FormatItems& FormatItems::add(std::string_view v) {
  push(Chunk::Type::text_value, 1).text = v;
  return *this;
}

// Empty ranges add nothing, so that every chunk holds at least one item.
#define VELDRA_ADD_SPAN(TYPE, CODE)                              \
  FormatItems& FormatItems::add_range(const TYPE* p, std::size_t n) { \
    if (n > 0) push(Chunk::Type::CODE, n).data = p;              \
    return *this;                                                \
  }
VELDRA_ADD_SPAN(int, int32_span)
VELDRA_ADD_SPAN(std::int64_t, int64_span)
VELDRA_ADD_SPAN(double, real_span)
VELDRA_ADD_SPAN(bool, logical_span)
VELDRA_ADD_SPAN(std::string, string_span)
VELDRA_ADD_SPAN(std::string_view, view_span)
#undef VELDRA_ADD_SPAN

FormatItems& FormatItems::add_fixed_texts(const char* p, std::size_t n, std::size_t length) {
  if (n > 0) {
    Chunk& c = push(Chunk::Type::fixed_text_span, n);
    c.data = p;
    c.length = length;
  }
  return *this;
}

// ---------------------------------------------------------------------------
// Compiling

class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : t_(text) { f_.text_ = std::string(text); }

  Format parse() {
    if (peek() != '(') fail(i_, "it must begin with '('");
    ++i_;
    parse_list(0, i_ - 1);
    if (peek() != '\0') fail(i_, "text follows the closing parenthesis");
    finish();
    return std::move(f_);
  }

 private:
  using Op = Format::Op;
  using Code = Op::Code;

  [[noreturn]] void fail(std::size_t pos, std::string_view what) const {
    fatal_input("Fatal error: invalid format " + quoted(t_) + " at column " +
                std::to_string(pos + 1) + ": " + std::string(what));
  }

  // The next character that is not a blank ('\0' at the end of the text).
  // Blanks outside literals carry no meaning in a format.
  char peek() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
    return i_ < t_.size() ? t_[i_] : '\0';
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

  // An unsigned number (blanks between its digits are ignored) no larger than
  // `limit`; `what` names it in the report.
  int number(int limit, std::string_view what) {
    std::size_t start = i_;
    if (!is_digit(peek())) fail(start, "a " + std::string(what) + " is required here");
    long long v = 0;
    while (is_digit(peek())) {
      v = v * 10 + (t_[i_] - '0');
      if (v > limit) fail(start, "the " + std::string(what) + " is larger than " + std::to_string(limit));
      ++i_;
    }
    return static_cast<int>(v);
  }

  Op& emit(Code code, std::size_t column) {
    f_.ops_.emplace_back();
    Op& op = f_.ops_.back();
    op.code = code;
    op.column = column + 1;
    return op;
  }

  // The items of a parenthesised list whose '(' is at `open`, up to and
  // including its ')'. `depth` is 0 for the outermost list.
  void parse_list(int depth, std::size_t open) {
    bool first = true;
    bool after_comma = false;
    bool need_comma = false;
    for (;;) {
      char c = peek();
      if (c == '\0') fail(open, "this '(' is never closed");
      if (c == ')') {
        if (after_comma) fail(i_, "a list item is missing before ')'");
        if (first && depth > 0) fail(i_, "a group must hold at least one item");
        ++i_;
        return;
      }
      if (c == ',') {
        if (first || after_comma) fail(i_, "a list item is missing before ','");
        ++i_;
        after_comma = true;
        need_comma = false;
        continue;
      }
      std::size_t start = i_;
      int count = -1;
      if (is_digit(c)) {
        count = number(kMaxCount, "count");
        c = peek();
      }
      // '/', ':' and '$' separate items by themselves.
      bool separator = c == '/' || c == ':' || c == '$';
      if (need_comma && !separator) fail(start, "a comma is missing before this item");
      parse_item(depth, start, count);
      need_comma = !separator;
      first = false;
      after_comma = false;
    }
  }

  int repeat_of(int count, std::size_t start) const {
    if (count == 0) fail(start, "a repeat count must be at least 1");
    return count < 0 ? 1 : count;
  }

  void no_count(int count, std::size_t start, std::string_view what) const {
    if (count >= 0) fail(start, "a count cannot precede " + std::string(what));
  }

  void parse_item(int depth, std::size_t start, int count) {
    std::size_t at = i_;
    char c = peek();
    if (c == '(') {
      if (depth + 1 >= kMaxDepth) fail(at, "groups are nested too deeply");
      std::size_t begin = f_.ops_.size();
      emit(Code::group_begin, at).repeat = repeat_of(count, start);
      if (depth == 0) last_top_group_ = begin;
      ++i_;
      parse_list(depth + 1, at);
      Op& end = emit(Code::group_end, i_ - 1);
      end.jump = begin;
      return;
    }
    if (c == '\'' || c == '"') {
      Op& op = emit(Code::literal, at);
      op.repeat = repeat_of(count, start);
      parse_literal(c, f_.ops_.size() - 1);
      return;
    }
    if (c == '/') {
      ++i_;
      emit(Code::slash, at).repeat = repeat_of(count, start);
      return;
    }
    if (c == ':' || c == '$') {
      no_count(count, start, std::string("'") + c + "'");
      ++i_;
      emit(c == ':' ? Code::colon : Code::dollar, at);
      return;
    }
    if (c == '\0') fail(at, "the format ends inside its list");
    char letter = upper(c);
    ++i_;
    switch (letter) {
      case 'A': {
        Op& op = data(letter, at, count, start);
        if (is_digit(peek())) op.w = width(1, "width");
        return;
      }
      case 'I': {
        int w = width(0, "width");
        int m = -1;
        if (peek() == '.') {
          ++i_;
          m = number(kMaxWidth, "minimum digit count");
          if (w > 0 && m > w) fail(at, "the minimum digit count exceeds the width");
        }
        Op& op = data(letter, at, count, start);
        op.w = w;
        op.d = m;
        return;
      }
      case 'F':
      case 'E':
      case 'G': {
        int w = width(letter == 'F' ? 0 : 1, "width");
        if (peek() != '.') fail(i_, "a '.' and a decimal count are required after the width");
        ++i_;
        std::size_t dpos = i_;
        int d = number(kMaxDecimals, "decimal count");
        if (letter != 'F' && d < 1) fail(dpos, "at least one digit is required");
        if (w > 0 && d >= w) fail(dpos, "the field has no room for the decimal point and " +
                                            std::to_string(d) + " decimals");
        int e = 0;
        if (letter != 'F' && upper(peek()) == 'E') {
          ++i_;
          std::size_t epos = i_;
          e = number(kMaxExponent, "exponent digit count");
          if (e < 1) fail(epos, "at least one exponent digit is required");
        }
        Op& op = data(letter, at, count, start);
        op.w = w;
        op.d = d;
        op.e = e;
        return;
      }
      case 'L': {
        int w = width(1, "width");
        data(letter, at, count, start).w = w;
        return;
      }
      case 'X': {
        if (count == 0) fail(start, "a column count must be at least 1");
        emit(Code::skip_right, at).w = count < 0 ? 1 : count;
        return;
      }
      case 'T': {
        no_count(count, start, "T");
        Code code = Code::tab;
        char next = upper(peek());
        if (next == 'L' || next == 'R') {
          code = next == 'L' ? Code::skip_left : Code::skip_right;
          ++i_;
        }
        std::size_t npos = i_;
        int n = number(kMaxCount, code == Code::tab ? "column" : "column count");
        if (n < 1) fail(npos, "the column must be at least 1");
        emit(code, at).w = n;
        return;
      }
      default:
        fail(at, std::string("unknown edit descriptor '") + c + "'");
    }
  }

  // A width of at least `least` (at most kMaxWidth).
  int width(int least, std::string_view what) {
    std::size_t pos = i_;
    if (!is_digit(peek())) fail(pos, "a width is required here");
    int w = number(kMaxWidth, what);
    if (w < least) fail(pos, "the width must be at least " + std::to_string(least));
    return w;
  }

  Op& data(char letter, std::size_t at, int count, std::size_t start) {
    Op& op = emit(Code::data, at);
    op.letter = letter;
    op.repeat = repeat_of(count, start);
    f_.has_data_ = true;
    return op;
  }

  // The literal that opens at i_ with `quote`; a doubled quote inside stands
  // for one quote character. Blanks inside are kept.
  void parse_literal(char quote, std::size_t op) {
    std::size_t open = i_;
    ++i_;
    std::size_t offset = literals_.size();
    for (;;) {
      if (i_ >= t_.size()) fail(open, "this literal is never closed");
      char c = t_[i_++];
      if (c == quote) {
        if (i_ < t_.size() && t_[i_] == quote) {
          literals_ += quote;
          ++i_;
          continue;
        }
        break;
      }
      literals_ += c;
    }
    pending_.push_back({op, offset, literals_.size() - offset});
  }

  void finish() {
    // The literal texts move into a block that keeps its address.
    f_.literals_ = std::make_unique<char[]>(literals_.size() + 1);
    std::memcpy(f_.literals_.get(), literals_.data(), literals_.size());
    for (const Pending& p : pending_)
      f_.ops_[p.op].literal = std::string_view(f_.literals_.get() + p.offset, p.length);

    // The work of one pass, with every repeat expanded.
    std::uint64_t sums[kMaxDepth + 1] = {0};
    int depth = 0;
    auto add = [&](std::uint64_t n) { sums[depth] = std::min(sums[depth] + n, kMaxSteps + 1); };
    for (const Op& op : f_.ops_) {
      switch (op.code) {
        case Code::group_begin:
          sums[++depth] = 0;
          break;
        case Code::group_end: {
          std::uint64_t inner = sums[depth--];
          add(std::min(inner * static_cast<std::uint64_t>(f_.ops_[op.jump].repeat), kMaxSteps + 1) + 2);
          break;
        }
        case Code::data:
        case Code::literal:
        case Code::slash:
          add(static_cast<std::uint64_t>(op.repeat));
          break;
        default:
          add(1);
          break;
      }
    }
    if (sums[0] > kMaxSteps)
      fail(0, "one pass through it takes more than " + std::to_string(kMaxSteps) +
                  " elements with its repeats expanded");

    f_.reversion_ = last_top_group_;
    for (std::size_t k = f_.reversion_; k < f_.ops_.size(); ++k)
      if (f_.ops_[k].code == Code::data) f_.reversion_has_data_ = true;
  }

  struct Pending {
    std::size_t op, offset, length;
  };

  std::string_view t_;
  std::size_t i_ = 0;
  Format f_;
  std::string literals_;
  std::vector<Pending> pending_;
  std::size_t last_top_group_ = 0;
};

Format Format::compile(std::string_view text) { return FormatParser(text).parse(); }

const Format& Format::get(std::string_view text) {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static std::mutex guard;
  static std::unordered_map<std::string, std::unique_ptr<Format>, Hash, std::equal_to<>> cache;
  std::lock_guard<std::mutex> lock(guard);
  auto it = cache.find(text);
  if (it != cache.end()) return *it->second;
  // Compile before inserting, so that an invalid text leaves no entry.
  auto compiled = std::make_unique<Format>(compile(text));
  const Format& f = *compiled;
  cache.emplace(std::string(text), std::move(compiled));
  return f;
}

// ---------------------------------------------------------------------------
// Writing

// One write of a list of items through a compiled format, appending to `out`.
// The current record is out[record_, out.size()); pos_ is the current column
// (0-based) relative to the start of the record.
class FormatRun {
 public:
  FormatRun(const Format& f, const FormatItems& items, std::string& out)
      : f_(f), items_(items), out_(out), start_(out.size()), record_(out.size()) {}

  bool run() {
    using Code = Format::Op::Code;
    struct Frame {
      std::size_t begin;
      int left;
    };
    Frame stack[kMaxDepth];
    int depth = 0;
    bool open = false;  // '$' seen in the current record
    const std::vector<Format::Op>& ops = f_.ops_;
    std::size_t pc = 0;
    for (;;) {
      if (pc == ops.size()) {
        // The final closing parenthesis: stop, or revert when items remain.
        if (!more()) break;
        if (!f_.has_data_ || !f_.reversion_has_data_) no_descriptor_left();
        end_record();
        open = false;
        pc = f_.reversion_;
        depth = 0;
        continue;
      }
      const Format::Op& op = ops[pc];
      switch (op.code) {
        case Code::group_begin:
          stack[depth++] = {pc, op.repeat};
          ++pc;
          break;
        case Code::group_end:
          if (--stack[depth - 1].left > 0) {
            pc = stack[depth - 1].begin + 1;
          } else {
            --depth;
            ++pc;
          }
          break;
        case Code::data:
          for (int r = 0; r < op.repeat; ++r) {
            if (!more()) goto done;
            edit(op);
          }
          ++pc;
          break;
        case Code::literal:
          for (int r = 0; r < op.repeat; ++r) put(op.literal.data(), op.literal.size());
          ++pc;
          break;
        case Code::slash:
          for (int r = 0; r < op.repeat; ++r) end_record();
          open = false;
          ++pc;
          break;
        case Code::colon:
          if (!more()) goto done;
          ++pc;
          break;
        case Code::dollar:
          open = true;
          ++pc;
          break;
        case Code::skip_right:
          pos_ += static_cast<std::size_t>(op.w);
          ++pc;
          break;
        case Code::skip_left:
          pos_ = pos_ > static_cast<std::size_t>(op.w) ? pos_ - op.w : 0;
          ++pc;
          break;
        case Code::tab:
          pos_ = static_cast<std::size_t>(op.w - 1);
          ++pc;
          break;
      }
    }
  done:
    if (!open) out_.push_back('\n');
    return open;
  }

 private:
  using Kind = FormatItems::Kind;

  struct Item {
    Kind kind = Kind::integer;
    std::int64_t i = 0;
    double r = 0;
    bool b = false;
    std::string_view s;
  };

  bool more() const { return chunk_ < items_.chunk_count(); }

  // The next item; the caller has checked more().
  Item next() {
    using T = FormatItems::Chunk::Type;
    const FormatItems::Chunk& c = items_.chunk(chunk_);
    Item it;
    std::size_t k = elem_;
    switch (c.type) {
      case T::int64_value: it.i = c.value.i; break;
      case T::real_value: it.kind = Kind::real; it.r = c.value.r; break;
      case T::logical_value: it.kind = Kind::logical; it.b = c.value.b; break;
      case T::text_value: it.kind = Kind::text; it.s = c.text; break;
      case T::int32_span: it.i = static_cast<const int*>(c.data)[k]; break;
      case T::int64_span: it.i = static_cast<const std::int64_t*>(c.data)[k]; break;
      case T::real_span: it.kind = Kind::real; it.r = static_cast<const double*>(c.data)[k]; break;
      case T::logical_span: it.kind = Kind::logical; it.b = static_cast<const bool*>(c.data)[k]; break;
      case T::string_span: it.kind = Kind::text; it.s = static_cast<const std::string*>(c.data)[k]; break;
      case T::view_span: it.kind = Kind::text; it.s = static_cast<const std::string_view*>(c.data)[k]; break;
      case T::fixed_text_span:
        it.kind = Kind::text;
        it.s = std::string_view(static_cast<const char*>(c.data) + k * c.length, c.length);
        break;
    }
    ++taken_;
    if (++elem_ == c.count) {
      ++chunk_;
      elem_ = 0;
    }
    return it;
  }

  // ----- record primitives

  // Writes n characters at the current column, overwriting what is there and
  // filling any skipped columns with blanks.
  void put(const char* p, std::size_t n) {
    std::size_t at = record_ + pos_;
    check_size(at + n);
    if (out_.size() < at) out_.resize(at, ' ');
    std::size_t over = std::min(n, out_.size() - at);
    std::memcpy(out_.data() + at, p, over);
    out_.append(p + over, n - over);
    pos_ += n;
  }

  void fill(char c, std::size_t n) {
    std::size_t at = record_ + pos_;
    check_size(at + n);
    if (out_.size() < at) out_.resize(at, ' ');
    std::size_t over = std::min(n, out_.size() - at);
    std::memset(out_.data() + at, c, over);
    out_.append(n - over, c);
    pos_ += n;
  }

  void put(std::string_view s) { put(s.data(), s.size()); }

  void right(std::string_view s, std::size_t w) {
    if (s.size() < w) fill(' ', w - s.size());
    put(s);
  }

  // A write stays within kMaxWriteChars, so that a format with large
  // repeat counts and columns cannot exhaust the memory.
  void check_size(std::size_t end) const {
    if (end - start_ > kMaxWriteChars)
      fatal_input("Fatal error: format " + quoted(f_.text_) + ": one write would produce more than " +
                  std::to_string(kMaxWriteChars) + " characters");
  }

  void end_record() {
    check_size(out_.size() + 1);
    out_.push_back('\n');
    record_ = out_.size();
    pos_ = 0;
  }

  // ----- editing

  void edit(const Format::Op& op) {
    Item it = next();
    switch (op.letter) {
      // Each of these takes one kind of item (a fatal report for another).
      case 'A': put_text(expect(it, Kind::text, op).s, op.w); return;
      case 'I': put_integer(expect(it, Kind::integer, op).i, op.w, op.d); return;
      case 'L': put_logical(expect(it, Kind::logical, op).b, op.w); return;
      case 'F': put_fixed(expect(it, Kind::real, op).r, op.w, op.d); return;
      case 'E': put_exponent(expect(it, Kind::real, op).r, op.w, op.d, op.e); return;
      case 'G':
        // General editing takes any kind of item.
        switch (it.kind) {
          case Kind::integer: put_integer(it.i, op.w, -1); return;
          case Kind::logical: put_logical(it.b, op.w); return;
          case Kind::text: put_text(it.s, op.w); return;
          case Kind::real: put_general(it.r, op.w, op.d, op.e); return;
        }
        return;
      default:
        return;
    }
  }

  void put_text(std::string_view s, int w) {
    if (w < 0) {
      put(s);
    } else if (s.size() >= static_cast<std::size_t>(w)) {
      put(s.data(), static_cast<std::size_t>(w));
    } else {
      right(s, static_cast<std::size_t>(w));
    }
  }

  void put_logical(bool b, int w) {
    fill(' ', static_cast<std::size_t>(w - 1));
    put(b ? "T" : "F", 1);
  }

  void put_integer(std::int64_t v, int w, int m) {
    char digits[24];
    bool negative = v < 0;
    // The magnitude in unsigned arithmetic, which holds that of INT64_MIN.
    std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::size_t nd = 0;
    if (!(m == 0 && v == 0)) nd = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, mag).ptr - digits);
    std::size_t ndig = std::max<std::size_t>(nd, m > 0 ? static_cast<std::size_t>(m) : 0);
    std::size_t len = (negative ? 1 : 0) + ndig;
    if (w == 0) {
      if (len == 0) {
        fill(' ', 1);  // I0.0 with a zero value: one blank
        return;
      }
    } else if (len > static_cast<std::size_t>(w)) {
      fill('*', static_cast<std::size_t>(w));
      return;
    } else {
      fill(' ', static_cast<std::size_t>(w) - len);
    }
    if (negative) put("-", 1);
    fill('0', ndig - nd);
    put(digits, nd);
  }

  // A number's characters with an optional zero before its decimal point.
  struct Number {
    char c[kDigitBuffer];
    std::size_t len = 0;
    std::size_t zero = std::string_view::npos;  // index of the optional zero
    void add(char ch) { c[len++] = ch; }
    void add(const char* p, std::size_t n) {
      std::memcpy(c + len, p, n);
      len += n;
    }
  };

  // Writes `num` in w columns (w == 0: the fewest): the full form when it
  // fits, else without its optional zero, else asterisks across `field`
  // columns (wider than w for G editing). Returns false for asterisks.
  bool put_number(const Number& num, std::size_t w, std::size_t field) {
    bool can_drop = num.zero != std::string_view::npos;
    std::string_view full(num.c, num.len);
    if (w == 0 && !can_drop) {
      put(full);
      return true;
    }
    if (w > 0 && num.len <= w) {
      right(full, w);
      return true;
    }
    if (w > 0 && (!can_drop || num.len - 1 > w)) {
      fill('*', field);
      return false;
    }
    // The short form: the zero before the decimal point left out.
    std::size_t len = num.len - 1;
    if (w > len) fill(' ', w - len);
    put(num.c, num.zero);
    put(num.c + num.zero + 1, num.len - num.zero - 1);
    return true;
  }

  void put_nonfinite(double x, int w) {
    std::string_view word = std::isnan(x) ? "NaN" : std::signbit(x) ? "-Infinity" : "Infinity";
    std::string_view brief = std::isnan(x) ? "NaN" : std::signbit(x) ? "-Inf" : "Inf";
    std::size_t width = static_cast<std::size_t>(w);
    if (w == 0 || word.size() <= width)
      right(word, width);
    else if (brief.size() <= width)
      right(brief, width);
    else
      fill('*', width);
  }

  void put_fixed(double x, int w, int d) {
    if (!std::isfinite(x)) {
      put_nonfinite(x, w);
      return;
    }
    Number num;
    if (std::signbit(x)) num.add('-');
    char* first = num.c + num.len;
    auto r = std::to_chars(first, num.c + kDigitBuffer - 1, std::fabs(x), std::chars_format::fixed, d);
    num.len = static_cast<std::size_t>(r.ptr - num.c);
    if (d == 0) {
      num.add('.');  // the decimal point is always written
    } else if (*first == '0') {
      num.zero = static_cast<std::size_t>(first - num.c);  // "0.50": the zero may go
    }
    put_number(num, static_cast<std::size_t>(w), static_cast<std::size_t>(w));
  }

  // The d significant digits of |x| and its exponent in the form 0.ddd x 10**exp.
  static int significant(double x, int d, char* digits) {
    char buf[kDigitBuffer];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, d - 1);
    // buf is "D.DDDe+XX", or "De+XX" when d is 1.
    digits[0] = buf[0];
    if (d > 1) std::memcpy(digits + 1, buf + 2, static_cast<std::size_t>(d - 1));
    const char* e = std::find(buf, r.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    return x == 0 ? 0 : exponent + 1;
  }

  void put_exponent(double x, int w, int d, int e) {
    if (!std::isfinite(x)) {
      put_nonfinite(x, w);
      return;
    }
    Number num;
    if (std::signbit(x)) num.add('-');
    char digits[kMaxDecimals + 1];
    int exponent = significant(x, d, digits);
    num.zero = num.len;
    num.add("0.", 2);
    num.add(digits, static_cast<std::size_t>(d));
    int mag = exponent < 0 ? -exponent : exponent;
    char sign = exponent < 0 ? '-' : '+';
    int ndig;
    if (e == 0) {
      // Two digits after the letter E; three digits take the letter's place.
      if (mag <= 99) {
        num.add('E');
        ndig = 2;
      } else {
        ndig = 3;  // a double's exponent never needs four
      }
    } else {
      int limit = 1;
      for (int k = 0; k < e && limit <= mag; ++k) limit *= 10;
      if (mag >= limit) {
        fill('*', static_cast<std::size_t>(w));
        return;
      }
      num.add('E');
      ndig = e;
    }
    num.add(sign);
    char ed[12];
    int n = static_cast<int>(std::to_chars(ed, ed + sizeof ed, mag).ptr - ed);
    for (int k = n; k < ndig; ++k) num.add('0');
    num.add(ed, static_cast<std::size_t>(n));
    put_number(num, static_cast<std::size_t>(w), static_cast<std::size_t>(w));
  }

  void put_general(double x, int w, int d, int e) {
    if (!std::isfinite(x)) {
      put_nonfinite(x, w);
      return;
    }
    char digits[kMaxDecimals + 1];
    int s;  // digits before the decimal point in fixed form
    if (x == 0) {
      // Zero is written in fixed form with d - 1 decimals.
      std::memset(digits, '0', static_cast<std::size_t>(d));
      s = 1;
    } else {
      s = significant(x, d, digits);
      if (s < 0 || s > d) {
        put_exponent(x, w, d, e);
        return;
      }
    }
    std::size_t blanks = e == 0 ? 4 : static_cast<std::size_t>(e) + 2;
    std::size_t width = static_cast<std::size_t>(w);
    if (width <= blanks) {
      fill('*', width);
      return;
    }
    Number num;
    if (std::signbit(x)) num.add('-');
    if (s == 0) {
      num.zero = num.len;
      num.add('0');
    } else {
      num.add(digits, static_cast<std::size_t>(s));
    }
    // A lone zero before the point may go when decimals follow (zero itself
    // gives "0.00" or ".00").
    if (s == 1 && digits[0] == '0' && d > 1) num.zero = num.len - 1;
    num.add('.');
    num.add(digits + s, static_cast<std::size_t>(d - s));
    if (put_number(num, width - blanks, width)) fill(' ', blanks);
  }

  // The item, when it is of the kind the descriptor writes.
  const Item& expect(const Item& it, Kind kind, const Format::Op& op) const {
    if (it.kind == kind) return it;
    static constexpr std::string_view names[] = {"an integer", "a real", "a logical", "a text"};
    fatal_input("Fatal error: format " + quoted(f_.text_) + ": item " + std::to_string(taken_) +
                " is " + std::string(names[static_cast<int>(it.kind)]) + ", which the descriptor " +
                descriptor(op) + " at column " + std::to_string(op.column) +
                " cannot write (it needs " + std::string(names[static_cast<int>(kind)]) + ")");
  }

  static std::string descriptor(const Format::Op& op) {
    std::string s(1, op.letter);
    if (op.w >= 0) s += std::to_string(op.w);
    if (op.d >= 0) s += "." + std::to_string(op.d);
    if (op.e > 0) s += "E" + std::to_string(op.e);
    return s;
  }

  [[noreturn]] void no_descriptor_left() const {
    fatal_input("Fatal error: format " + quoted(f_.text_) + " has no data edit descriptor " +
                (f_.has_data_ ? "in the part it repeats " : "") + "to write item " +
                std::to_string(taken_ + 1) + " of " + std::to_string(items_.size()));
  }

  const Format& f_;
  const FormatItems& items_;
  std::string& out_;
  std::size_t start_;  // where this write's text begins in out_
  std::size_t record_;
  std::size_t pos_ = 0;
  std::size_t chunk_ = 0;
  std::size_t elem_ = 0;
  std::size_t taken_ = 0;  // items written so far
};

bool Format::write(const FormatItems& items, std::string& out) const {
  return FormatRun(*this, items, out).run();
}

std::string Format::write(const FormatItems& items) const {
  std::string out;
  write(items, out);
  return out;
}

}  // namespace veldra
