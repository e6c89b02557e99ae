#include "core/format.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "core/fatal.hpp"
#include "core/text.hpp"

namespace veldra {
namespace {

struct Case {
  const char* format;
  double value;
  const char* expected;  // one record, without its '\n'
};

std::string record(const char* expected) { return std::string(expected) + "\n"; }

TEST(Format, IntegerEditing) {
  struct IntCase {
    const char* format;
    std::int64_t value;
    const char* expected;
  };
  const IntCase cases[] = {
      {"(I5)", 42, "   42"},
      {"(I0)", -42, "-42"},
      {"(I0)", 0, "0"},
      {"(I4)", -100, "-100"},
      {"(I3)", 1234, "***"},   // too wide: asterisks across the field
      {"(I3)", -100, "***"},
      {"(I5.3)", 7, "  007"},
      {"(I5.3)", -7, " -007"},
      {"(I0.4)", 12, "0012"},
      {"(I3.0)", 0, "   "},  // m = 0 with a zero value: blanks only
      {"(I20)", INT64_MIN, "-9223372036854775808"},
      {"(I19)", INT64_MIN, "*******************"},
      {"(I0)", INT64_MAX, "9223372036854775807"},
      {"(1X,I4)", 12, "   12"},
  };
  for (const IntCase& c : cases) EXPECT_EQ(edit(c.format, c.value), record(c.expected)) << c.format;
  // Every integer type is written as a 64-bit integer.
  EXPECT_EQ(edit("(3I4)", 1, static_cast<short>(-2), 3u), "   1  -2   3\n");
  EXPECT_EQ(edit("(I0)", std::numeric_limits<int>::min()), "-2147483648\n");
}

TEST(Format, FixedEditing) {
  const Case cases[] = {
      {"(F5.2)", 0.5, " 0.50"},
      {"(F3.2)", 0.5, ".50"},    // no room for the leading zero
      {"(F4.2)", -0.5, "-.50"},
      {"(F3.2)", -0.5, "***"},
      {"(F0.2)", 0.5, ".50"},    // F0.d: fewest characters, no leading zero
      {"(F0.2)", -0.5, "-.50"},
      {"(F0.2)", 0.0, ".00"},
      {"(F0.2)", -0.004, "-.00"},   // rounds to zero and keeps its sign
      {"(F6.2)", -0.004, " -0.00"},
      {"(F8.3)", -0.0, "  -0.000"},
      {"(F5.2)", 123.456, "*****"},
      {"(F6.2)", 123.456, "123.46"},
      {"(F0.3)", 123.4567, "123.457"},
      {"(F0.3)", 12.5, "12.500"},
      {"(F5.0)", 2.5, "   2."},    // d = 0 keeps the point; tie to even
      {"(F0.0)", 0.4, "0."},
      {"(F0.0)", 3.0, "3."},
      {"(F0.2)", 0.125, ".12"},    // exact binary tie: to even
      {"(F0.2)", 0.375, ".38"},
      {"(F0.2)", 0.015, ".01"},    // 0.015 is a little below .015 in binary
      {"(F10.3)", 1e300, "**********"},
      {"(F0.1)", 1e22, "10000000000000000000000.0"},
      {"(F10.3)", -1234.5678, " -1234.568"},
      {"(F9.3)", 3.14159, "    3.142"},
  };
  for (const Case& c : cases) EXPECT_EQ(edit(c.format, c.value), record(c.expected)) << c.format << " " << c.value;
}

TEST(Format, ExponentEditing) {
  const Case cases[] = {
      {"(E12.4)", 1234.56, "  0.1235E+04"},
      {"(E12.4)", 1234.5, "  0.1234E+04"},  // exact tie: to even
      {"(E10.3)", 0.0, " 0.000E+00"},
      {"(E10.3)", -0.0, "-0.000E+00"},
      {"(E15.8)", 123.456, " 0.12345600E+03"},
      {"(E15.8)", -2.5e-7, "-0.25000000E-06"},
      {"(E12.4)", 1e-100, "  0.1000E-99"},   // exponent -99 still has two digits
      {"(E12.4)", 1e-101, "  0.1000-100"},   // three digits replace the letter
      {"(E12.4)", -1e-101, " -0.1000-100"},
      {"(E12.4)", 1e100, "  0.1000+101"},
      {"(E11.4)", -5e-324, "-0.4941-323"},   // the smallest subnormal
      {"(E9.4)", 1.0, ".1000E+01"},          // the leading zero goes first
      {"(E8.4)", 1.0, "********"},
      {"(E12.4E3)", 1.0, " 0.1000E+001"},
      {"(E10.3E1)", 1e10, "**********"},     // exponent 11 needs two digits
      {"(E10.3E1)", 1e8, "  0.100E+9"},
      {"(E7.1)", 0.96, "0.1E+01"},  // rounds up into the next decade
  };
  for (const Case& c : cases) EXPECT_EQ(edit(c.format, c.value), record(c.expected)) << c.format << " " << c.value;
}

TEST(Format, GeneralEditing) {
  const Case cases[] = {
      {"(G10.3)", 1.5, "  1.50    "},
      {"(G10.3)", 0.0, "  0.00    "},
      {"(G10.3)", 0.1, " 0.100    "},
      {"(G10.3)", 999.4, "  999.    "},
      {"(G10.3)", 999.6, " 0.100E+04"},  // rounds up to 1000: exponent form
      {"(G10.3)", 1234.0, " 0.123E+04"},
      {"(G10.3)", 0.05, " 0.500E-01"},
      {"(G10.3)", -0.099996, "-0.100    "},  // rounds up to 0.1: fixed form
      {"(G8.3)", 123.456, "123.    "},
      {"(G8.3)", 12.345, "12.3    "},
      {"(G8.3)", 0.5, ".500    "},
      {"(G8.3)", -0.5, "********"},
      {"(G8.3)", 1e-5, ".100E-04"},      // E8.3 without the leading zero
      {"(G12.3E3)", 5.0, "   5.00     "},  // F7.2 and e + 2 blanks
      {"(G12.3E3)", 5e-3, "  0.500E-002"},
  };
  for (const Case& c : cases) EXPECT_EQ(edit(c.format, c.value), record(c.expected)) << c.format << " " << c.value;
  // Integers, logicals and texts take the I, L and A forms.
  EXPECT_EQ(edit("(G5.2,G3.1,G4.1)", 42, true, "ab"), "   42  T  ab\n");
}

TEST(Format, LogicalAndTextEditing) {
  EXPECT_EQ(edit("(L3,L1)", true, false), "  TF\n");
  EXPECT_EQ(edit("(A)", "abc"), "abc\n");
  EXPECT_EQ(edit("(A5)", "abc"), "  abc\n");  // shorter: right-justified
  EXPECT_EQ(edit("(A2)", "abc"), "ab\n");     // longer: leftmost characters
  EXPECT_EQ(edit("(A,A)", Text<4>("ab"), std::string("c")), "ab  c\n");
  EXPECT_EQ(edit("(1X,A72)", FileName("vd_con.npt")),
            " vd_con.npt" + std::string(62, ' ') + "\n");
}

TEST(Format, NonFiniteReals) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"(F10.3)", inf, "  Infinity"}, {"(F5.1)", inf, "  Inf"},      {"(F2.1)", inf, "**"},
      {"(F0.1)", -inf, "-Infinity"},  {"(E10.3)", nan, "       NaN"}, {"(G10.3)", -inf, " -Infinity"},
      {"(F5.1)", nan, "  NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(edit(c.format, c.value), record(c.expected)) << c.format;
}

TEST(Format, PositioningAndOverwrite) {
  struct PosCase {
    const char* format;
    std::vector<std::string> texts;
    const char* expected;
  };
  const PosCase cases[] = {
      {"(A,3X,A)", {"a", "b"}, "a   b"},
      {"(T5,A,T1,A)", {"x", "ab"}, "ab  x"},
      {"(A,T2,A)", {"abcdef", "XY"}, "aXYdef"},      // later text overwrites
      {"(T10,A,T3,A)", {"z", "q"}, "  q      z"},    // skipped columns are blanks
      {"(A,5X)", {"a"}, "a"},                         // the record ends at the last text
      {"(A,TL2,A)", {"abcd", "X"}, "abXd"},
      {"(A,TR2,A)", {"a", "b"}, "a  b"},
      {"(A,TL9,A)", {"ab", "c"}, "cb"},               // no further left than column 1
  };
  for (const PosCase& c : cases) EXPECT_EQ(edit(c.format, c.texts), record(c.expected)) << c.format;

  // A table line laid out by tab stops.
  EXPECT_EQ(edit("(A,F9.3,A,I0,T30,A,I0,T46,A,I0,T60,A,I0)", "day", 12.25, " it ", 7, "a=", 1, "b=", 22,
                 "c=", 333),
            "day   12.250 it 7" + std::string(12, ' ') + "a=1" + std::string(13, ' ') + "b=22" +
                std::string(10, ' ') + "c=333\n");
}

TEST(Format, RecordsAndLiterals) {
  EXPECT_EQ(edit("(A,I0/A,F0.2,A,I0)", "n=", 3, "x=", 0.5, " k=", 7), "n=3\nx=.50 k=7\n");
  EXPECT_EQ(edit("(/A//3X,A)", "t", "u"), "\nt\n\n   u\n");
  EXPECT_EQ(edit("(A,2/A)", "a", "b"), "a\n\nb\n");
  EXPECT_EQ(edit("(13('*'))"), "*************\n");
  EXPECT_EQ(edit("('it''s',\"a \"\"b\"\"\",'')"), "it'sa \"b\"\n");
  EXPECT_EQ(edit("(2(A,I0))", "a", 1, "b", 2), "a1b2\n");
  EXPECT_EQ(edit("( 1X , a , f 8 . 2 )", "v", 1.5), " v    1.50\n");  // blanks and case
  EXPECT_EQ(edit("('abc')"), "abc\n");
  EXPECT_EQ(edit("(I3)"), "\n");  // no items: an empty record
  EXPECT_EQ(edit("()"), "\n");
  // A literal before a data descriptor that finds no item is still written.
  EXPECT_EQ(edit("(A,' = ',I3)", "x"), "x = \n");
  // Data descriptors that find no item end the write before the '/'.
  EXPECT_EQ(edit("(2X,1000A10/)", std::vector<std::string>{"a", "b"}),
            "  " + std::string(9, ' ') + "a" + std::string(9, ' ') + "b\n");
  // A carriage-control column and titles: the trailing 1X leaves an empty record.
  EXPECT_EQ(edit("('1',11(A/1X))", std::vector<std::string>{"t1", "t2"}), "1t1\n t2\n\n");
}

TEST(Format, Reversion) {
  EXPECT_EQ(edit("(3I4)", std::vector<int>{1, 2, 3, 4, 5, 6, 7}), "   1   2   3\n   4   5   6\n   7\n");
  EXPECT_EQ(edit("(A,(2I3))", "x", std::vector<int>{1, 2, 3, 4, 5}), "x  1  2\n  3  4\n  5\n");
  // The last top-level group is repeated with its own count, then the rest
  // of the format follows.
  EXPECT_EQ(edit("(A,2(I2,I3),A)", "a", 1, 2, 3, 4, "b", 5, 6, 7, 8, "c"), "a 1  2 3  4b\n 5  6 7  8c\n");
  EXPECT_EQ(edit("(I2,A)", 1, "a", 2, "b"), " 1a\n 2b\n");  // no group: from the start
  EXPECT_EQ(edit("((I2),(I3))", 1, 2, 3), " 1  2\n  3\n");  // the last of two groups
  std::vector<double> row(1500);
  for (std::size_t k = 0; k < row.size(); ++k) row[k] = static_cast<double>(k) + 0.5;
  std::string text = edit("(1000F10.3)", row);
  ASSERT_EQ(text.size(), 10000u + 1 + 5000 + 1);
  EXPECT_EQ(text.substr(0, 10), "     0.500");
  EXPECT_EQ(text.substr(9990, 11), "   999.500\n");
  EXPECT_EQ(text.substr(10001, 10), "  1000.500");
}

TEST(Format, ColonStopsWhenNoItemsRemain) {
  const char* fmt = "(A,F0.3,3(:/A,E15.8,A))";
  EXPECT_EQ(edit(fmt, "Computational warning at Julian day = ", 12.5),
            "Computational warning at Julian day = 12.500\n");
  EXPECT_EQ(edit(fmt, "day ", 1.0, "spatial change  =", 2.0, " m^3", "temporal change =", -3.0, " m^3",
                 "volume error    =", 5.0, " m^3"),
            "day 1.000\nspatial change  = 0.20000000E+01 m^3\ntemporal change =-0.30000000E+01 m^3\n"
            "volume error    = 0.50000000E+01 m^3\n");
  // Without ':' the '/' is reached before the descriptor that finds no item.
  EXPECT_EQ(edit("(A,3(/A))", "x"), "x\n\n");
  EXPECT_EQ(edit("(A,3(:/A))", "x"), "x\n");
}

TEST(Format, DollarKeepsTheRecordOpen) {
  std::string out;
  EXPECT_TRUE(edit_to(out, "(I4,A,$)", 3, "    "));
  EXPECT_EQ(out, "   3    ");
  EXPECT_TRUE(edit_to(out, "(I5,A,$)", 12, "       "));
  EXPECT_FALSE(edit_to(out, "(A,A,5X,F0.4)", "title", " MAX", 0.25));
  EXPECT_EQ(out, "   3       12       title MAX     .2500\n");
  // Tab positions of a continuing write count from where it began.
  out = "ab";
  EXPECT_FALSE(edit_to(out, "(T3,A)", "c"));
  EXPECT_EQ(out, "ab  c\n");
  // A '/' after '$' ends the record; the new record is closed normally.
  EXPECT_EQ(edit("(A,$,/A)", "a", "b"), "a\nb\n");
}

TEST(Format, RangesOfItems) {
  std::vector<int> ints{1, -2, 3};
  EXPECT_EQ(edit("(1000I3)", ints), "  1 -2  3\n");
  Array<double, 2> field(2, 2);
  field(1, 1) = 1;
  field(2, 1) = 2;
  field(1, 2) = 3;
  field(2, 2) = 4;
  EXPECT_EQ(edit("(4F4.1)", field), " 1.0 2.0 3.0 4.0\n");
  EXPECT_EQ(edit("(2F4.1)", field.slice(2)), " 3.0 4.0\n");
  const std::array<double, 2> pair{0.25, -0.75};
  EXPECT_EQ(edit("(A,2F6.2)", "p", std::span<const double>(pair)), "p  0.25 -0.75\n");
  std::vector<Word> words{Word("a"), Word("bc")};
  EXPECT_EQ(edit("(2A)", words), "a       bc      \n");
  std::array<bool, 3> flags{true, false, true};
  EXPECT_EQ(edit("(3L2)", flags), " T F T\n");
  std::vector<std::string_view> views{"x", "yz"};
  EXPECT_EQ(edit("(2A3)", views), "  x yz\n");
  std::vector<std::int64_t> big{INT64_MAX};
  EXPECT_EQ(edit("(I0)", big), "9223372036854775807\n");
  std::vector<double> none;
  EXPECT_EQ(edit("(A,1000F5.1)", "n", none), "n\n");

  // The item list can be kept and reused for many records.
  FormatItems items;
  std::string out;
  const Format& f = Format::get("(A,4I3)");
  for (int k = 1; k <= 2; ++k) {
    items.clear();
    items.add("r").add(k).add_range(ints);
    f.write(items, out);
  }
  EXPECT_EQ(out, "r  1  1 -2  3\nr  2  1 -2  3\n");
  EXPECT_EQ(items.size(), 5u);
}

TEST(Format, CompiledFormatsAreCached) {
  const Format& a = Format::get("(F8.4)");
  const Format& b = Format::get("(F8.4)");
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.text(), "(F8.4)");
  EXPECT_NE(&a, &Format::get("(F8.3)"));
}

void expect_fatal(const std::string& report_part, auto&& call) {
  try {
    call();
    ADD_FAILURE() << "no error for " << report_part;
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), kExitInputOutput);
    EXPECT_NE(std::string(e.report()).find(report_part), std::string::npos) << e.report();
  }
}

TEST(Format, InvalidTextsAreReported) {
  struct Bad {
    const char* format;
    int column;
  };
  const Bad cases[] = {
      {"", 1},           {"A", 1},          {"(A", 1},          {"(A))", 4},        {"((A)", 1},
      {"(I)", 3},        {"(F5)", 4},       {"(F5.)", 5},       {"(F3.3)", 5},      {"(E10.0)", 6},
      {"(Q5)", 2},       {"(A0)", 3},       {"(L0)", 3},        {"(E0.3)", 3},      {"(0I3)", 2},
      {"(0X)", 2},       {"(2T5)", 2},      {"(T0)", 3},        {"(2:)", 2},        {"(I3 I4)", 5},
      {"(,I3)", 2},      {"(I3,)", 5},      {"(I3,,I4)", 5},    {"('abc)", 2},      {"(A)x", 4},
      {"(I5.6)", 2},     {"(2())", 4},      {"(1P,F5.2)", 3},   {"(A,\"x)", 4},     {"(I99999999)", 3},
      {"(F9.1000)", 5},  {"(I10000)", 3},   {"(G8.3E0)", 7},    {"(2I3", 1},        {"(A,Q5)", 4},
      {"(A)(", 4},
  };
  for (const Bad& c : cases) {
    std::string part = "\"" + std::string(c.format) + "\" at column " + std::to_string(c.column) + ":";
    expect_fatal(part, [&] { Format::compile(c.format); });
  }
  std::string deep(40, '(');
  deep += "I3" + std::string(40, ')');
  expect_fatal("nested too deeply", [&] { Format::compile(deep); });
  // Nested repeat counts that would take endlessly long in one pass.
  expect_fatal("more than 10000000 elements", [] { Format::compile("(99999(99999(1X)),I3)"); });
  EXPECT_NO_THROW(Format::compile("(1000(1000F10.3))"));
  // An invalid text is not cached: it fails again.
  expect_fatal("invalid format", [] { Format::get("(I)"); });
  expect_fatal("invalid format", [] { Format::get("(I)"); });
}

TEST(Format, MismatchedItemsAreReported) {
  expect_fatal("format \"(I5)\": item 1 is a real", [] { edit("(I5)", 1.0); });
  expect_fatal("item 2 is an integer, which the descriptor F5.2 at column 7", [] { edit("(F5.2,F5.2)", 1.0, 1); });
  expect_fatal("item 1 is an integer, which the descriptor A", [] { edit("(A)", 3); });
  expect_fatal("needs a logical", [] { edit("(L2)", 1); });
  expect_fatal("needs a real", [] { edit("(E10.3)", true); });
  // Items left over with nothing to take them would never end.
  expect_fatal("has no data edit descriptor to write item 1 of 1", [] { edit("('abc')", 1); });
  expect_fatal("no data edit descriptor in the part it repeats to write item 2", [] {
    edit("(I3,(' x'))", 1, 2);
  });
}

}  // namespace
}  // namespace veldra
