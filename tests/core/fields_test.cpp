/*
 * Checks how fixed-column input is turned into integers, reals, words and lists, and what a fatal
 * report says when it cannot be. The first tests call the field parsers directly on short strings
 * and compare error codes. The later ones write a small file through InputFile, read it through a
 * Unit, and check both the values and the unit's line counter, because a list that consumes one
 * line too many or too few shifts everything read after it. Expected failures go through fatal_of,
 * which hands back the exit status and report text for comparison.
 */
#include "core/fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;

using test::fatal_of;

// A unit on a file holding `text`, in its own table and directory.
struct InputFile {
  // The order of these members matters: name is built from dir, so dir has to be declared, and
  // thus initialised, first.
  fs::path dir = test::test_scratch_directory("fields");
  std::string name = (dir / "vd_con.npt").string();
  UnitTable table;
  Unit* u = nullptr;
  explicit InputFile(const std::string& text, int number = kControlFileUnit) {
    test::write_file(name, text);
    u = &table.open(number, name, OpenMode::read, OpenStatus::old);
  }
  // The prefix spells out unit 10, so it matches reports only for files opened with the default
  // unit number. Callers append the card, column and message parts.
  std::string where(int line) const {
    return "Fatal error: unit 10, file \"" + name + "\", line " + std::to_string(line);
  }
};

TEST(Fields, IntegerFields) {
  struct Case {
    const char* field;
    FieldError error;
    int value;
  };
  // Blanks are dropped wherever they stand, so "  -  12" gives -12 and " 1 2 3  " gives 123, and a
  // field of blanks or no characters is zero. The smallest int is written as -2147483647 - 1
  // because 2147483648 does not fit an int literal.
  const Case cases[] = {
      {"       5", FieldError::none, 5},
      {"        ", FieldError::none, 0},
      {"", FieldError::none, 0},
      {"  -  12", FieldError::none, -12},
      {"+7      ", FieldError::none, 7},
      {" 1 2 3  ", FieldError::none, 123},
      {"00000042", FieldError::none, 42},
      {"2147483647", FieldError::none, 2147483647},
      {"-2147483648", FieldError::none, -2147483647 - 1},
      {"2147483648", FieldError::integer_out_of_range, 0},
      {"99999999999999", FieldError::integer_out_of_range, 0},
      {"    12.5", FieldError::not_integer, 0},
      {"     1E3", FieldError::not_integer, 0},
      {"       -", FieldError::not_integer, 0},
      {"      --1", FieldError::not_integer, 0},
      {"      1-", FieldError::not_integer, 0},
      {"   1,000", FieldError::not_integer, 0},
      {"      ON", FieldError::not_integer, 0},
      {"  \t   1", FieldError::tab, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("field \"") + c.field + "\"");
    // Zero is a valid result for a blank field, so v starts at a value that no case expects; a
    // parser that left it unset would be noticed.
    int v = -99;
    EXPECT_EQ(parse_int_field(c.field, v), c.error);
    if (c.error == FieldError::none) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(Fields, RealFields) {
  struct Case {
    const char* field;
    int decimals;
    FieldError error;
    double value;
  };
  // The decimals count applies only to a field with neither point nor exponent: "   12345" with 3
  // gives 12.345, while "    12-3" with 2 is 12 times 10 to the -3, or 0.012. A sign alone can
  // start the exponent. Underflow as in 1E-999 quietly gives zero, but overflow is an error.
  const Case cases[] = {
      {"   12345", 3, FieldError::none, 12.345},
      {"  12.345", 3, FieldError::none, 12.345},
      {"    1E-3", 3, FieldError::none, 0.001},
      {"   12345", 0, FieldError::none, 12345.0},
      {"    1234", 2, FieldError::none, 12.34},
      {"      -5", 2, FieldError::none, -0.05},
      {"        ", 3, FieldError::none, 0.0},
      {"", 0, FieldError::none, 0.0},
      {" 1 . 5  ", 0, FieldError::none, 1.5},
      {"1 2 3 4 ", 1, FieldError::none, 123.4},
      {" -1.5E+2", 0, FieldError::none, -150.0},
      {"  1.5D-3", 0, FieldError::none, 0.0015},
      {"   1.5d3", 0, FieldError::none, 1500.0},
      {"   1.5e3", 3, FieldError::none, 1500.0},
      {"   1.5-3", 0, FieldError::none, 0.0015},
      {"   2.0+1", 0, FieldError::none, 20.0},
      {"    12-3", 2, FieldError::none, 0.012},
      {"     -.5", 0, FieldError::none, -0.5},
      {"      5.", 3, FieldError::none, 5.0},
      {"     +.5", 0, FieldError::none, 0.5},
      {"  1E-999", 0, FieldError::none, 0.0},
      {" 1.5 E -3", 0, FieldError::none, 0.0015},
      {"     NaN", 0, FieldError::not_number, 0},
      {"     nan", 0, FieldError::not_number, 0},
      {"     Inf", 0, FieldError::not_number, 0},
      {"Infinity", 0, FieldError::not_number, 0},
      {"   1.2.3", 0, FieldError::not_number, 0},
      {"      1E", 0, FieldError::not_number, 0},
      {"     1E+", 0, FieldError::not_number, 0},
      {"      E5", 0, FieldError::not_number, 0},
      {"       .", 0, FieldError::not_number, 0},
      {"       -", 0, FieldError::not_number, 0},
      {"     1,5", 0, FieldError::not_number, 0},
      {"    0x10", 0, FieldError::not_number, 0},
      {"   1E5.0", 0, FieldError::not_number, 0},
      {"    1E5E", 0, FieldError::not_number, 0},
      {"  1.5--3", 0, FieldError::not_number, 0},
      {"      ON", 0, FieldError::not_number, 0},
      {"   1E999", 0, FieldError::real_overflow, 0},
      {"  -1D400", 0, FieldError::real_overflow, 0},
      {"   1.5\t ", 0, FieldError::tab, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("field \"") + c.field + "\" decimals " +
                 std::to_string(c.decimals));
    double v = -99.0;
    EXPECT_EQ(parse_real_field(c.field, c.decimals, v), c.error);
    if (c.error == FieldError::none) {
      // The comparison is exact, so the parser must yield the same double as the compiler does for
      // the literal, including after the implied decimal point is applied.
      EXPECT_EQ(v, c.value);
    }
  }
  // A number of 120 digits, about 1.1E+119, still fits a double, so this error concerns the length
  // of the field and not its magnitude.
  std::string long_field(120, '1');
  double v = 0;
  EXPECT_EQ(parse_real_field(long_field, 0, v), FieldError::too_long);
}

TEST(Fields, FieldsOfALineShortLinesAndCr) {
  InputFile f("LABEL      12.5   12345 -3\r\nshort\r\n\tlabel  1\n");
  std::string_view line = f.u->read_line();
  EXPECT_EQ(field_real(*f.u, line, 9), 12.5);
  EXPECT_EQ(field_real(*f.u, line, 17, 8, 3), 12.345);
  EXPECT_EQ(field_int(*f.u, line, 25), -3);  // "-3" then the end of the line
  EXPECT_EQ(field_int(*f.u, line, 33), 0);   // past the end
  EXPECT_EQ(field_real(*f.u, line, 100, 8, 2), 0.0);
  // Width 1 at column 26 cuts off the minus sign in column 25, so the same text that gave -3 now
  // gives 3.
  EXPECT_EQ(field_int(*f.u, line, 26, 1), 3);
  EXPECT_EQ(field_word(*f.u, line, 1), "LABEL   ");
  EXPECT_EQ(field_text<4>(*f.u, line, 25), "-3  ");  // padded, no CR
  EXPECT_EQ(field_word(*f.u, line, 41), "        ");
  line = f.u->read_line();
  FileName name = field_text<72>(*f.u, line, 1);
  EXPECT_EQ(name.trimmed(), "short");
  EXPECT_EQ(field_string(*f.u, line, 3, 5), "ort  ");
  line = f.u->read_line();
  // The tab lies in the label field, which is not read.
  EXPECT_EQ(field_int(*f.u, line, 9), 1);
  // Reading columns 1-8 does include the tab. The report shows it as \x09 and leaves off the two
  // blanks that end the field.
  auto [s, r] = fatal_of([&] { field_word(*f.u, line, 1); });
  EXPECT_EQ(r, f.where(3) + ": columns 1-8: a tab character in the field, found \"\\x09label\"");
}

TEST(Fields, ReportsNameUnitFileLineCardItemAndColumns) {
  InputFile f("h\nh\nBRANCH      12    12.5   1E999     NaN\n");
  ReadContext ctx(*f.u, 12, "branch", 3);
  std::string_view line = read_card(*f.u);
  EXPECT_EQ(f.u->line(), 3);
  std::string at = f.where(3) + ", card 12, branch 3: ";
  struct Case {
    std::function<void()> read;
    std::string report;
  };
  // The reads are held as callables so that each one fails inside fatal_of and not while the table
  // is built. A field one column wide is reported as "column 36", without a range.
  const Case cases[] = {
      {[&] { field_int(*f.u, line, 17); }, at + "columns 17-24: expected an integer, found \"12.5\""},
      {[&] { field_real(*f.u, line, 25); }, at + "columns 25-32: the number \"1E999\" is too large"},
      {[&] { field_real(*f.u, line, 33); }, at + "columns 33-40: expected a number, found \"NaN\""},
      {[&] { field_int(*f.u, line, 36, 1); }, at + "column 36: expected an integer, found \"N\""},
      {[&] { field_int(*f.u, line, 9, 30); },
       at + "columns 9-38: expected an integer, found \"12    12.5   1E999     NaN\""},
  };
  for (const Case& c : cases) {
    auto [status, report] = fatal_of(c.read);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(report, c.report);
  }
  // A failed read leaves the line usable: the good field in columns 9-16 still parses after five
  // errors.
  EXPECT_EQ(field_int(*f.u, line, 9), 12);
}

// A file of `lines` lines of nine values each: line L holds 10L + 1 .. 10L + 9.
std::string list_file(int lines, int label_width) {
  std::string s;
  for (int l = 1; l <= lines; ++l) {
    s += std::string(static_cast<std::size_t>(label_width), 'L');
    for (int k = 1; k <= 9; ++k) {
      std::string v = std::to_string(10 * l + k);
      // Values are right-justified in eight columns. One longer than eight digits would wrap the
      // unsigned subtraction, so the line count has to stay small.
      s += std::string(8 - v.size(), ' ') + v;
    }
    s += '\n';
  }
  return s;
}

TEST(Fields, ListLineCounts) {
  struct Case {
    int n;
    long lines;
  };
  // A list takes its count divided by nine, rounded up, in lines, so 19 values need 3. A count of
  // zero or less still consumes one line.
  const Case cases[] = {{-3, 1}, {0, 1}, {1, 1}, {9, 1}, {10, 2}, {18, 2}, {19, 3}};
  for (int label : {8, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("n " + std::to_string(c.n) + " label " + std::to_string(label));
      InputFile f(list_file(4, label));
      std::vector<double> values(20, -1.0);
      read_real_list(*f.u, c.n, values, kValuesPerLine, label);
      EXPECT_EQ(f.u->line(), c.lines);
      for (int i = 0; i < 20; ++i) {
        // Value 19 has i = 18, which gives 10 * (2 + 1) + (0 + 1) = 31. Entries from n onward must
        // keep their -1.
        double expected = i < c.n ? 10.0 * (i / 9 + 1) + (i % 9 + 1) : -1.0;
        EXPECT_EQ(values[static_cast<std::size_t>(i)], expected) << "value " << i;
      }
      std::vector<int> ints(20, -1);
      // Rewinding also restarts the line counter, so the integer read can be held to the same line
      // count.
      f.u->rewind();
      read_int_list(*f.u, c.n, ints, kValuesPerLine, label);
      EXPECT_EQ(f.u->line(), c.lines);
      if (c.n >= 19) {
        EXPECT_EQ(ints[18], 31);
      }
    }
  }
}

TEST(Fields, ListsOfOtherWidthsWordsAndDecimals) {
  InputFile f("label   1234    5678    \n        9999\n");
  std::vector<double> v(3);
  // Two values per line after an 8-column label, with two implied decimals: "1234    " becomes
  // 12.34, and the third value comes from the second line.
  read_real_list(*f.u, 3, v, 2, 8, 2);
  EXPECT_EQ(v[0], 12.34);
  EXPECT_EQ(v[1], 56.78);
  EXPECT_EQ(v[2], 99.99);
  f.u->rewind();
  std::vector<Word> w(3);
  read_word_list(*f.u, 3, w, 2);
  EXPECT_EQ(w[0], "1234    ");
  EXPECT_EQ(w[1], "5678    ");
  EXPECT_EQ(w[2], "9999    ");

  Array<double, 1> a(4);
  f.u->rewind();
  // With the default nine values per line, both values come from the first line, and the entries
  // past the second stay at zero.
  read_real_list(*f.u, 2, a);
  EXPECT_EQ(a(1), 1234.0);
  EXPECT_EQ(a(2), 5678.0);
  EXPECT_EQ(a(3), 0.0);
}

TEST(Fields, ListErrorNamesTheLineOfTheBadField) {
  std::string text = list_file(3, 8);
  text.replace(81 + 8 + 5 * 8, 8, "    12.x");  // value 15: line 2, columns 49-56
  InputFile f(text);
  ReadContext ctx(*f.u, 8);
  std::vector<double> v(19);
  auto [status, report] = fatal_of([&] { read_real_list(*f.u, 19, v); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(report, f.where(2) + ", card 8: columns 49-56: expected a number, found \"12.x\"");

  InputFile g(list_file(1, 8));
  // The context belongs to the unit of f, so the reports for g carry no card number even though
  // ctx is still alive.
  auto [s2, r2] = fatal_of([&] { read_real_list(*g.u, 10, v); });
  EXPECT_EQ(r2, g.where(2) + ": unexpected end of file (the file has 1 line)");
  std::vector<double> small(9);
  // The file is already exhausted, yet the report is about the size, so the destination is checked
  // before a line is read.
  auto [s3, r3] = fatal_of([&] { read_real_list(*g.u, 10, small); });
  EXPECT_EQ(r3, g.where(2) +
                    ": a list of 10 values does not fit the 9 entries that the model's "
                    "dimensions allow");
}

TEST(Fields, PerItemSublistsStartOnNewLines) {
  // Waterbody 1: 10 values (2 lines); waterbody 2: none (1 line); waterbody
  // 3: 1 value (1 line).
  InputFile f(list_file(4, 8));
  Array<int, 1> counts(3);
  counts(1) = 10;
  counts(2) = 0;
  counts(3) = 1;
  Array<double, 2> out(10, 3);
  read_real_sublists(*f.u, 3, counts, out);
  EXPECT_EQ(f.u->line(), 4);
  EXPECT_EQ(out(9, 1), 19.0);
  EXPECT_EQ(out(10, 1), 21.0);
  EXPECT_EQ(out(1, 2), 0.0);
  EXPECT_EQ(out(1, 3), 41.0);
  EXPECT_EQ(out(2, 3), 0.0);

  f.u->rewind();
  Array<double, 2> same(2, 2);
  read_real_sublists(*f.u, 2, 2, same);
  EXPECT_EQ(f.u->line(), 2);
  EXPECT_EQ(same(2, 1), 12.0);
  EXPECT_EQ(same(1, 2), 21.0);
  auto [s, r] = fatal_of([&] { read_real_sublists(*f.u, 3, 2, same); });
  EXPECT_EQ(r, f.where(3) + ": 3 lists do not fit the 2 that the model's dimensions allow");
}

}  // namespace
}  // namespace veldra
