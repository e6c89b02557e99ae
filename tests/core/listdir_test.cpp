/*
 * Checks that values written as list-directed text come back bit for bit, and which input forms
 * the reader takes or refuses. ListWriter gathers items into lines of limited width and finish()
 * hands over the record; ListReader takes lines from a string or a callback and fills its targets
 * in order. Each read starts on a new line and runs on over as many lines as its targets need, so
 * reads must be grouped the way the records were written. Unreadable values and missing lines both
 * throw ListReadError, told apart by its kind.
 */
#include "core/listdir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {
namespace {

// A real is written with 17 significant digits, enough for a double to be read back unchanged.
// Among these cases 0.1 and 1e15 still take the plain form, while 0.01 and 1e16 take the exponent
// form with three exponent digits.
TEST(ListWriter, RealForms) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.10000000000000001"},
      {1.0 / 3.0, "0.33333333333333331"},
      {123.456, "123.45600000000000"},
      {-2.5, "-2.5000000000000000"},
      {0.0, "0.0000000000000000"},
      {-0.0, "-0.0000000000000000"},
      {1e15, "1000000000000000.0"},
      {1e16, "1.0000000000000000E+016"},
      {0.01, "1.0000000000000000E-002"},
      {1e22, "1.0000000000000000E+022"},
      {4.9e-324, "4.9406564584124654E-324"},
      {DBL_MAX, "1.7976931348623157E+308"},
      {-DBL_MAX, "-1.7976931348623157E+308"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) {
    char buf[kListRealChars];
    EXPECT_EQ(list_real_text(c.value, buf), c.text);
  }
}

TEST(ListWriter, ItemsAndLines) {
  EXPECT_EQ(list_record(3, -7, true, false, "abc", 0.5), " 3 -7 T F abc 0.50000000000000000\n");
  EXPECT_EQ(list_record(), "\n");
  // A Word keeps its padding: ab is filled to 8 characters, so six blanks of its own and the
  // separating blank stand before the 1.
  EXPECT_EQ(list_record(Word("ab"), std::vector<int>{1, 2}), " ab       1 2\n");

  // Lines of at most 80 columns, each item after one blank.
  std::vector<double> many(30, 1.0 / 3.0);
  std::string text = list_record(many);
  std::size_t lines = 0, start = 0, items = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Stops the test when a line end is missing: with end at npos, end + 1 would wrap to 0 and the
    // loop would start over without end.
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), 80u);
    EXPECT_EQ(line[0], ' ');
    for (std::size_t k = 0; k < line.size(); ++k)
      if (line[k] == ' ') {
        EXPECT_NE(line[k + 1], ' ');  // exactly one blank
        ++items;
      }
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(items, 30u);
  EXPECT_EQ(lines, 8u);  // 20 columns per item: four to a line

  // A text longer than a line stands alone on its line.
  std::string title(85, 'x');
  EXPECT_EQ(list_record(1, title, 2), " 1\n " + title + "\n 2\n");

  // The writer reuses its buffer for the next record.
  ListWriter w(20);
  // The width is 20 here. A blank and nine digits take 10 columns, so two such numbers fill a line
  // exactly and the 5 moves to the next.
  w.write(1, 2, 3);
  EXPECT_EQ(w.finish(), " 1 2 3\n");
  w.write(123456789, 123456789, 5);
  EXPECT_EQ(w.finish(), " 123456789 123456789\n 5\n");
}

// Doubles are compared by their bits, since == holds 0.0 and -0.0 equal and would hide a lost
// sign.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST(ListDirected, RoundTripIsExact) {
  const std::vector<double> reals{0.1,      1.0 / 3.0, 4.9e-324,   2.2250738585072009e-308,
                                  DBL_MIN,  DBL_MAX,   -DBL_MAX,   -0.0,
                                  0.0,      1e22,      3.0,        -123456789.0,
                                  1e-300,   9007199254740992.0,    0.099999999999999992,
                                  999999999999999.88,  1e16,       2.5e-5};
  const std::vector<int> ints{INT_MIN, INT_MAX, 0, -1, 42};
  const std::int64_t big[] = {INT64_MIN, INT64_MAX};
  Array<bool, 1> flags(3);
  flags(2) = true;
  Array<double, 2> field(3, 2);
  double v = 0.7;
  for (double& x : field) x = (v *= 1.3);

  ListWriter w;
  std::string file;
  // Each finish() closes a record, so the three records begin on new lines and need three reads
  // below, with the same grouping of items.
  file += w.write(reals).finish();
  file += w.write(ints, std::span<const std::int64_t>(big), flags, field).finish();
  file += w.write(Word("ONE"), std::string("two"), "three").finish();

  std::vector<double> reals_in(reals.size());
  std::vector<int> ints_in(ints.size());
  std::int64_t big_in[2] = {0, 0};
  Array<bool, 1> flags_in(3);
  // Starting from true shows that the false flags come from the text.
  flags_in.fill(true);
  Array<double, 2> field_in(3, 2);
  Word word;
  std::string s1, s2;

  ListReader r = ListReader::from_text(file);
  r.read(reals_in);
  r.read(ints_in, std::span<std::int64_t>(big_in), flags_in, field_in);
  r.read(word, s1, s2);
  for (std::size_t k = 0; k < reals.size(); ++k) EXPECT_EQ(bits(reals_in[k]), bits(reals[k])) << k;
  EXPECT_EQ(ints_in, ints);
  EXPECT_EQ(big_in[0], INT64_MIN);
  EXPECT_EQ(big_in[1], INT64_MAX);
  EXPECT_FALSE(flags_in(1));
  EXPECT_TRUE(flags_in(2));
  EXPECT_FALSE(flags_in(3));
  for (index_t k = 1; k <= 6; ++k) EXPECT_EQ(bits(field_in.data()[k - 1]), bits(field.data()[k - 1]));
  EXPECT_EQ(word, "ONE");
  EXPECT_EQ(s1, "two");
  EXPECT_EQ(s2, "three");
  EXPECT_EQ(r.line_number(), static_cast<long>(std::count(file.begin(), file.end(), '\n')));
}

// A null item leaves its target alone, so targets preset to this value show which ones were
// skipped. No case has it as input.
constexpr double kUnset = -999.0;

TEST(ListReader, SeparatorsExponentsRepeatsAndNulls) {
  struct Case {
    const char* input;
    std::vector<double> expected;  // kUnset: left unchanged
  };
  // Blanks, tabs and line ends separate items, and so does a comma; two commas with nothing
  // between them make a null. n*v stands for n copies of v, and n* alone for n nulls: 2*,5 skips
  // two targets and sets the third to 5. An exponent is marked by e, d or q, or by its sign alone,
  // so 1.5-3 is 0.0015. A slash ends the read and leaves the remaining targets unchanged. A number
  // too small for a double becomes a zero of its sign.
  const Case cases[] = {
      {"1 2 3", {1, 2, 3}},
      {"1,2,3", {1, 2, 3}},
      {"  1 ,  2 ,3  ", {1, 2, 3}},
      {"1\n2\n\n   \n3", {1, 2, 3}},  // line ends separate; empty lines are skipped
      {"1\t2 3\r", {1, 2, 3}},
      {"1,,3", {1, kUnset, 3}},
      {",2,3", {kUnset, 2, 3}},
      {"1,2,,", {1, 2, kUnset}},
      {"1,\n,3", {1, kUnset, 3}},
      {"3*7", {7, 7, 7}},
      {"2*,5", {kUnset, kUnset, 5}},
      {"2* 5", {kUnset, kUnset, 5}},
      {"1 2*", {1, kUnset, kUnset}},
      {"1.5D3 -2.5d-2 1.5-3", {1500, -0.025, 0.0015}},
      {"1E2 1e+2 +.5", {100, 100, 0.5}},
      {"5. .5 -3", {5, 0.5, -3}},
      {"1q1 2.0+10 7", {10, 2e10, 7}},
      {"1 / 9 9", {1, kUnset, kUnset}},
      {"1 2/", {1, 2, kUnset}},
      {"2*1.5/", {1.5, 1.5, kUnset}},
      {"/", {kUnset, kUnset, kUnset}},
      {"1e-400 -1e-400 4.9406564584124654E-324", {0, -0.0, 4.9406564584124654e-324}},
      {"0.1000E-99 0.1000-100 1 9", {1e-100, 1e-101, 1}},
  };
  for (const Case& c : cases) {
    std::vector<double> got(c.expected.size(), kUnset);
    ListReader r = ListReader::from_text(c.input);
    r.read(got);
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_EQ(bits(got[k]), bits(c.expected[k])) << c.input << " value " << k + 1 << ": " << got[k];
  }
}

TEST(ListReader, IntegersLogicalsAndTexts) {
  int a = 0, b = 0, c = 0, d = 0;
  ListReader::from_text("+5 -2147483648 2147483647 007").read(a, b, c, d);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, INT_MIN);
  EXPECT_EQ(c, INT_MAX);
  EXPECT_EQ(d, 7);

  // A logical is T or F or the whole word, in either case, with an optional point before and
  // after. Other parts of the word, such as TR, are refused.
  const char* truths = "T F t f .T. .F. .t .TRUE. .FALSE. true False .true TRUE. f.";
  const bool expected[] = {true, false, true, false, true, false, true, true, false, true, false, true, true, false};
  std::array<bool, 14> got{};
  ListReader::from_text(truths).read(got);
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], expected[k]) << k;

  std::string t1, t2, t3, t4, t5, t6, t7;
  // Inside quotes a blank is text, and the enclosing quote character is written twice: 'it''s'
  // gives it's, while the same pair inside double quotes stays as it is. 2*xy fills two targets,
  // so six items serve seven strings.
  ListReader::from_text("abc 'd e' \"it''s\" 'it''s' \"a\"\"b\" 2*xy").read(t1, t2, t3, t4, t5, t6, t7);
  EXPECT_EQ(t1, "abc");
  EXPECT_EQ(t2, "d e");
  EXPECT_EQ(t3, "it''s");
  EXPECT_EQ(t4, "it's");
  EXPECT_EQ(t5, "a\"b");
  EXPECT_EQ(t6, "xy");
  EXPECT_EQ(t7, "xy");

  // A quoted text runs on over a line end; fixed texts are cut or padded.
  Text<4> f1, f2;
  std::string joined;
  ListReader::from_text("'ab\ncd' abcdef ab").read(joined, f1, f2);
  EXPECT_EQ(joined, "abcd");
  EXPECT_EQ(f1, "abcd");
  EXPECT_EQ(f2.view(), "ab  ");

  // An integer form is a real as well.
  double x = 0;
  ListReader::from_text("12").read(x);
  EXPECT_EQ(x, 12.0);
}

TEST(ListReader, EachReadStartsOnANewLine) {
  ListReader r = ListReader::from_text("1 2 3\n4 5\n3*6\n7\n\n8 / 9\n10\n");
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  r.read(a);  // 2 and 3 are skipped
  EXPECT_EQ(a, 1);
  r.read(b, c, d);  // runs on to the next line
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(d, 6);  // the rest of 3*6 is dropped with its line
  r.read(e);
  EXPECT_EQ(e, 7);
  r.read();  // a read without targets still takes a line
  a = b = -1;
  r.read(a, b);
  EXPECT_EQ(a, 8);
  EXPECT_EQ(b, -1);
  r.read(a);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(r.line_number(), 7);

  // The steps of a read, with nulls reported.
  ListReader s = ListReader::from_text("1,,3");
  s.begin_read();
  a = b = c = 0;
  EXPECT_TRUE(s.item(a));
  EXPECT_FALSE(s.item(b));
  EXPECT_TRUE(s.item(c));
  s.end_read();
  EXPECT_EQ(c, 3);

  // Lines from a callback.
  std::vector<std::string> lines{"1 2", "3"};
  std::size_t next = 0;
  // The callback points line at the next text and returns true, or returns false when none is
  // left. The strings stay in the vector, so the view remains valid after the callback returns.
  ListReader cb([&](std::string_view& line) {
    if (next == lines.size()) return false;
    line = lines[next++];
    return true;
  });
  std::vector<int> three(3);
  cb.read(three);
  EXPECT_EQ(three, (std::vector<int>{1, 2, 3}));
}

template <class T>
void expect_bad(const char* input, const char* token, long line = 1) {
  T target{};
  try {
    ListReader::from_text(input, "unit 11, file \"rso1.opt\"").read(target);
    ADD_FAILURE() << "no error for " << input;
  } catch (const ListReadError& e) {
    EXPECT_EQ(e.kind(), ListReadError::Kind::bad_value) << input;
    EXPECT_EQ(e.status(), kExitInputOutput);
    EXPECT_EQ(e.line(), line) << input;
    EXPECT_EQ(e.token(), token) << input;
    std::string report(e.report());
    // The report must begin with this text. The comparison stops before the name of the wanted
    // type, which depends on T.
    EXPECT_EQ(report.find("Fatal error: unit 11, file \"rso1.opt\", line " + std::to_string(line) +
                          ": cannot read \"" + token + "\" as "),
              0u)
        << report;
  }
}

TEST(ListReader, BadTokensAreReported) {
  for (const char* t : {"abc", "1.2.3", "1e", "1e+", "--1", "1x", "e5", ".", "+", "1.5E3.0", "0x10", "1e5e5"})
    expect_bad<double>(t, t);
  expect_bad<double>("'1.0'", "1.0");
  // Overflow is an error, unlike 1e-400, which is read as zero.
  expect_bad<double>("1e400", "1e400");
  expect_bad<double>("\n\n 1z", "1z", 3);
  for (const char* t : {"1.0", "1e3", "12345678901", "2147483648", "-2147483649", "abc", "+", "1-"})
    expect_bad<int>(t, t);
  expect_bad<std::int64_t>("9223372036854775808", "9223372036854775808");
  expect_bad<std::int64_t>("-9223372036854775809", "-9223372036854775809");
  for (const char* t : {"1", "X", "TR", ".", "TRUEX", ".FALS", "..T"}) expect_bad<bool>(t, t);
  expect_bad<bool>("'T'", "T");
  // A repeat count must be at least 1, and the reported token stops at the star.
  expect_bad<int>("0*5", "0*");
  expect_bad<std::string>("'ab'c", "'ab'c");

  // The caller's line count carries on from the lines it read itself.
  try {
    ListReader r([n = 0](std::string_view& line) mutable {
      line = ++n == 1 ? "1 2" : "3 x 4";
      return true;
    }, "unit 11, file \"rso1.opt\"", 5);
    std::vector<int> v(4);
    r.read(v);
    ADD_FAILURE();
  } catch (const ListReadError& e) {
    EXPECT_EQ(e.line(), 7);
    EXPECT_EQ(e.token(), "x");
    EXPECT_EQ(e.detail(), "cannot read \"x\" as an integer");
  }
}

TEST(ListReader, EndOfFileIsItsOwnKind) {
  struct Case {
    const char* input;
    long line;
  };
  // The line named is the one the reader needed and did not get, one past the last. "1\n2\n" has
  // two lines and reports 3, and an open quote runs on in search of its end and reports 2.
  for (const Case& c : {Case{"1 2", 2}, Case{"", 1}, Case{"1\n2\n", 3}, Case{"'abc\n", 2}}) {
    std::vector<std::string> v(3);
    try {
      ListReader::from_text(c.input).read(v);
      ADD_FAILURE() << c.input;
    } catch (const ListReadError& e) {
      EXPECT_EQ(e.kind(), ListReadError::Kind::end_of_file) << c.input;
      EXPECT_EQ(e.line(), c.line) << c.input;
      EXPECT_EQ(std::string(e.report()),
                "Fatal error: list-directed input, line " + std::to_string(c.line) +
                    ": unexpected end of file (a list-directed read needs more values)");
    }
  }
  // A read after the last line.
  ListReader r = ListReader::from_text("1\n");
  int a = 0;
  r.read(a);
  EXPECT_THROW(r.read(), ListReadError);
}

}  // namespace
}  // namespace veldra
