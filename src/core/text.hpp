// Fixed-length, blank-padded text: option words (8), file names (72),
// labels and titles. Assignment cuts to N characters or pads with blanks;
// comparison with a shorter string compares it as if padded with blanks, so
// "      ON" and "ON" differ while "ON" and "ON      " are equal.
#pragma once

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace veldra {

// A real as the shortest text that reads back as the same value, for the
// values that reports quote ("99", "-1.5", "1e+20").
inline std::string shortest_text(double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return "?";
  return std::string(buf, end);
}

template <int N>
struct Text {
  static_assert(N > 0);
  char c[N];

  Text() { std::memset(c, ' ', N); }
  Text(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose
  Text(const char* s) { assign(s); }       // NOLINT

  void assign(std::string_view s) {
    std::size_t n = s.size() < static_cast<std::size_t>(N) ? s.size() : N;
    std::memcpy(c, s.data(), n);
    if (n < static_cast<std::size_t>(N)) std::memset(c + n, ' ', N - n);
  }

  static constexpr int length = N;
  std::string_view view() const { return std::string_view(c, N); }
  std::string str() const { return std::string(c, N); }

  // The text without its trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = N;
    while (n > 0 && c[n - 1] == ' ') --n;
    return std::string_view(c, n);
  }

  bool blank() const { return trimmed().empty(); }

  bool operator==(std::string_view s) const {
    std::size_t n = s.size();
    if (n > static_cast<std::size_t>(N)) {
      for (std::size_t i = N; i < n; ++i)
        if (s[i] != ' ') return false;
      n = N;
    }
    if (std::memcmp(c, s.data(), n) != 0) return false;
    for (std::size_t i = n; i < static_cast<std::size_t>(N); ++i)
      if (c[i] != ' ') return false;
    return true;
  }
  bool operator==(const char* s) const { return *this == std::string_view(s); }
  bool operator==(const Text& o) const { return std::memcmp(c, o.c, N) == 0; }
};

// The text with its trailing blanks moved to its front: the characters
// right-adjusted in the N columns, so that texts written left-justified and
// right-justified compare equal afterwards.
template <int N>
Text<N> right_adjusted(const Text<N>& t) {
  const std::string_view s = t.trimmed();
  const std::size_t pad = static_cast<std::size_t>(N) - s.size();
  Text<N> r;
  if (!s.empty()) std::memcpy(r.c + pad, s.data(), s.size());
  return r;
}

using Word = Text<8>;      // option words and 8-character fields
using FileName = Text<72>; // file names as read from the control file

}  // namespace veldra
