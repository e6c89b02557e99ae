/*
 * Exercises file units from open to close: modes and statuses, reading and writing lines, stepping
 * back, cutting, and the reports given on failure. A UnitTable maps numbers to Unit objects; a
 * Unit buffers its output, counts lines and supplies its name and position for messages. Written
 * text may wait in the buffer until a flush, cut, close or reopening, so the tests do one of these
 * before they look at the file. Failures are caught with fatal_of, which gives -1 as the status
 * when nothing fatal happened.
 */
#include "core/units.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/fatal.hpp"
#include "core/platform.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;

using test::fatal_of;
using test::read_file;
using test::write_file;

// A fresh scratch directory for the running test.
fs::path scratch_dir() { return test::test_scratch_directory("units"); }

TEST(Units, WriteAndReadBackLinesWithCrAndUnendedLastLine) {
  fs::path dir = scratch_dir();
  std::string name = (dir / "a.txt").string();
  UnitTable t;
  Unit& w = t.open(40, name, OpenMode::write, OpenStatus::unknown);
  w.write("first\nsecond\r\n");
  w.write_line("");
  w.write("last");
  // line() counts the line ends written: two, then one from the empty write_line, while "last" has
  // none and leaves the count at 3.
  EXPECT_EQ(w.line(), 3);
  t.close(40);
  EXPECT_EQ(read_file(name), "first\nsecond\r\n\nlast");

  Unit& r = t.open(40, name, OpenMode::read, OpenStatus::old);
  EXPECT_EQ(&r, &w);  // a unit number keeps its object
  const char* expected[] = {"first", "second", "", "last"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.read_line(), expected[i]);
    EXPECT_EQ(r.line(), i + 1);
  }
  std::string_view text;
  EXPECT_TRUE(r.at_end());
  EXPECT_FALSE(r.try_read_line(text));
  // The report names the line that was wanted, 5, although the last one read is 4.
  auto [status, report] = fatal_of([&] { r.read_line(); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(report, "Fatal error: unit 40, file \"" + name +
                        "\", line 5: unexpected end of file (the file has 4 lines)");
}

TEST(Units, EndOfFileNamesCardAndItemOfTheContext) {
  fs::path dir = scratch_dir();
  std::string name = (dir / "vd_con.npt").string();
  write_file(name, "h1\nh2\n");
  UnitTable t;
  Unit& u = t.open(kControlFileUnit, name, OpenMode::read, OpenStatus::old);
  {
    // The context adds the card, and after item() the item as well, to the unit's messages until
    // it goes out of scope. An inner context takes its place and then gives it back.
    ReadContext ctx(u, 12);
    u.read_line();
    ctx.item("branch", 3);
    u.read_line();
    auto [status, report] = fatal_of([&] { u.skip_lines(1); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(report, "Fatal error: unit 10, file \"" + name +
                          "\", line 3, card 12, branch 3: unexpected end of file (the file "
                          "has 2 lines)");
    {
      ReadContext inner(u, 13, "gate 1");
      EXPECT_EQ(u.location(), "unit 10, file \"" + name + "\", line 2, card 13, gate 1");
    }
    EXPECT_EQ(u.location(), "unit 10, file \"" + name + "\", line 2, card 12, branch 3");
  }
  EXPECT_EQ(u.location(), "unit 10, file \"" + name + "\", line 2");
  auto [s2, r2] = fatal_of([&] { u.fail("a reason"); });
  EXPECT_EQ(r2, "Fatal error: unit 10, file \"" + name + "\", line 2: a reason");
}

TEST(Units, OpenStatusRules) {
  fs::path dir = scratch_dir();
  std::string there = (dir / "there.txt").string();
  std::string missing = (dir / "missing.txt").string();
  struct Case {
    OpenMode mode;
    OpenStatus status;
    bool exists;
    std::string report;    // empty: the open succeeds
    std::string contents;  // after writing "new\n" (when it succeeds)
  };
  const Case cases[] = {
      {OpenMode::read, OpenStatus::old, false, "cannot open the file for reading: No such file or directory", ""},
      {OpenMode::read, OpenStatus::unknown, false, "cannot open the file for reading: No such file or directory", ""},
      {OpenMode::write, OpenStatus::old, false, "cannot open the file for writing: No such file or directory", ""},
      {OpenMode::write, OpenStatus::old, true, "", "new\n"},
      {OpenMode::write, OpenStatus::new_file, true, "cannot create the file: File exists", ""},
      {OpenMode::write, OpenStatus::new_file, false, "", "new\n"},
      {OpenMode::write, OpenStatus::replace, true, "", "new\n"},
      {OpenMode::write, OpenStatus::unknown, true, "", "new\n"},
      {OpenMode::write, OpenStatus::unknown, false, "", "new\n"},
      {OpenMode::append, OpenStatus::old, false, "cannot open the file for appending: No such file or directory", ""},
      {OpenMode::append, OpenStatus::old, true, "", "old 1\nold 2\nnew\n"},
      {OpenMode::append, OpenStatus::unknown, true, "", "old 1\nold 2\nnew\n"},
      {OpenMode::append, OpenStatus::unknown, false, "", "new\n"},
      {OpenMode::append, OpenStatus::replace, true, "", "new\n"},
      {OpenMode::append, OpenStatus::new_file, true, "cannot create the file: File exists", ""},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(k++));
    std::string name = c.exists ? there : missing;
    // The cases change these files, so each one starts again with two lines in there and with
    // missing absent.
    fs::remove(there);
    fs::remove(missing);
    write_file(there, "old 1\nold 2\n");
    UnitTable t;
    auto [status, report] = fatal_of([&] {
      Unit& u = t.open(41, name, c.mode, c.status);
      if (c.mode != OpenMode::read) {
        u.write("new\n");
        EXPECT_EQ(u.line(), c.mode == OpenMode::append && c.exists &&
                                    c.status != OpenStatus::replace
                                ? 3
                                : 1);
      }
      t.close(41);
    });
    if (c.report.empty()) {
      EXPECT_EQ(status, -1) << report;
      if (c.mode != OpenMode::read) {
        EXPECT_EQ(read_file(name), c.contents);
      }
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(report, "Fatal error: unit 41, file \"" + name + "\": " + c.report);
    }
  }
}

TEST(Units, NameIsTrimmedAndReopeningAUnitClosesItsFile) {
  fs::path dir = scratch_dir();
  std::string a = (dir / "a.opt").string();
  std::string b = (dir / "b.opt").string();
  UnitTable t;
  Unit& u = t.open(42, a + "      ", OpenMode::write, OpenStatus::unknown);
  EXPECT_EQ(u.name(), a);
  u.write("in a\n");
  t.open(42, b, OpenMode::write, OpenStatus::unknown).write("in b\n");
  EXPECT_EQ(read_file(a), "in a\n");  // flushed by the reopening
  t.close_all();
  EXPECT_EQ(read_file(b), "in b\n");
  EXPECT_FALSE(t.is_open(42));

  auto [status, report] = fatal_of([&] { t.get(42); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(report, "Fatal error: unit 42 is not open");
  t.close(42);  // closing a closed unit does nothing
  // Trimming leaves nothing of a name made of blanks, so the report shows an empty name.
  auto [s2, r2] = fatal_of([&] { t.open(43, "   ", OpenMode::read, OpenStatus::old); });
  EXPECT_EQ(r2, "Fatal error: unit 43, file \"\": cannot open a file without a name");
}

TEST(Units, AppendEndsAnUnendedLastLine) {
  fs::path dir = scratch_dir();
  std::string name = (dir / "log.opt").string();
  write_file(name, "one\ntwo");
  UnitTable t;
  Unit& u = t.open(44, name, OpenMode::append, OpenStatus::unknown);
  // The unended "two" counts as a line. Its LF is supplied ahead of "three", which would otherwise
  // be joined to it.
  EXPECT_EQ(u.line(), 2);
  u.write("three\n");
  EXPECT_EQ(u.line(), 3);
  t.close(44);
  EXPECT_EQ(read_file(name), "one\ntwo\nthree\n");
}

TEST(Units, BackspaceStepsBackOneLine) {
  fs::path dir = scratch_dir();
  std::string name = (dir / "b.npt").string();
  write_file(name, "l1\r\nl2\n\nl4");
  UnitTable t;
  Unit& u = t.open(45, name, OpenMode::read, OpenStatus::old);
  u.backspace();  // at the start: no effect
  EXPECT_EQ(u.line(), 0);
  EXPECT_EQ(u.read_line(), "l1");
  u.backspace();
  EXPECT_EQ(u.line(), 0);
  EXPECT_EQ(u.read_line(), "l1");
  u.skip_lines(2);
  EXPECT_EQ(u.line(), 3);
  u.backspace();
  EXPECT_EQ(u.line(), 2);
  EXPECT_EQ(u.read_line(), "");
  EXPECT_EQ(u.read_line(), "l4");
  u.backspace();  // the last line, which has no LF
  EXPECT_EQ(u.read_line(), "l4");
  u.rewind();
  EXPECT_EQ(u.line(), 0);
  EXPECT_EQ(u.read_line(), "l1");
  auto [status, report] = fatal_of([&] { u.write("x\n"); });
  EXPECT_EQ(report, "Fatal error: unit 45, file \"" + name +
                        "\", line 1: the file is open for reading only");
}

TEST(Units, WriteAfterReadingCutsTheFile) {
  // The restart cut-back: reopen for appending, rewind, read up to the first
  // record to drop, step back over it and write on from there.
  fs::path dir = scratch_dir();
  std::string name = (dir / "spr.opt").string();
  write_file(name, "head\nday 1\nday 2\nday 3\nday 4\n");
  UnitTable t;
  Unit& u = t.open(46, name, OpenMode::append, OpenStatus::unknown);
  u.rewind();
  u.skip_lines(1);
  std::string_view line;
  while (u.try_read_line(line) && line != "day 3") {
  }
  u.backspace();
  EXPECT_EQ(u.line(), 3);
  u.write("day 3 again\n");
  EXPECT_EQ(u.line(), 4);
  t.close(46);
  EXPECT_EQ(read_file(name), "head\nday 1\nday 2\nday 3 again\n");

  // Reading to the end leaves everything in place.
  Unit& v = t.open(46, name, OpenMode::append, OpenStatus::unknown);
  v.write("day 4\n");
  v.rewind();
  while (v.try_read_line(line)) {
  }
  EXPECT_EQ(v.line(), 5);
  // At the end there is nothing behind the position to drop, so this line is simply added.
  v.write("day 5\n");
  t.close(46);
  EXPECT_EQ(read_file(name), "head\nday 1\nday 2\nday 3 again\nday 4\nday 5\n");
}

TEST(Units, CutKeepsTheFirstBytesAtOnceAndPositionsAtTheNewEnd) {
  // Cut at once, whether or not anything is written after; a length beyond
  // the file leaves it whole. Lines are counted again from what is left.
  const struct {
    const char* name;
    OpenMode mode;
    const char* held;
    const char* pending;  // written before the cut, not flushed
    // Bytes to keep from the start of the file, counting text that still waits. In "of what
    // waits", 2 bytes on disk and 6 waiting make 8, and a length of 5 keeps h and d1 with their
    // line ends.
    std::int64_t length;
    const char* cut;      // on disk right after the cut
    // A partial last line counts too: "h\nd" is two lines. The next formatted write ends it first,
    // while unformatted output goes on directly after the last byte.
    long lines;
    const char* after;    // on disk after "next\n" (or "\x01") is written
  } cases[] = {
      {"inside", OpenMode::append, "h\nd1\nd2\nd3\n", "", 5, "h\nd1\n", 2, "h\nd1\nnext\n"},
      {"at the end", OpenMode::append, "h\nd1\n", "", 5, "h\nd1\n", 2, "h\nd1\nnext\n"},
      {"beyond the end", OpenMode::append, "h\nd1\n", "", 99, "h\nd1\n", 2, "h\nd1\nnext\n"},
      {"to nothing", OpenMode::append, "h\nd1\n", "", 0, "", 0, "next\n"},
      {"of what waits", OpenMode::append, "h\n", "d1\nd2\n", 5, "h\nd1\n", 2, "h\nd1\nnext\n"},
      {"inside a line", OpenMode::append, "h\nd1\nd2\n", "", 3, "h\nd", 2, "h\nd\nnext\n"},
      {"unformatted", OpenMode::append_unformatted, "ab\ncd", "", 4, "ab\nc", 1, "ab\nc\x01"},
  };
  fs::path dir = scratch_dir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = (dir / "cut.opt").string();
    write_file(name, c.held);
    UnitTable t;
    Unit& u = t.open(48, name, c.mode, OpenStatus::unknown);
    u.write(c.pending);
    u.cut(c.length);
    EXPECT_EQ(read_file(name), c.cut);
    // Nothing waits after a cut, so disk_bytes() equals the length of the file.
    EXPECT_EQ(u.disk_bytes(), static_cast<std::int64_t>(std::string(c.cut).size()));
    EXPECT_EQ(u.line(), c.lines);
    u.write(c.mode == OpenMode::append_unformatted ? "\x01" : "next\n");
    t.close(48);
    EXPECT_EQ(read_file(name), c.after);
  }
}

TEST(Units, DiskBytesCountOnlyWhatWasPassedToTheFile) {
  fs::path dir = scratch_dir();
  std::string name = (dir / "size.opt").string();
  write_file(name, "one\ntwo");
  UnitTable t;
  Unit& u = t.open(49, name, OpenMode::append, OpenStatus::unknown);
  EXPECT_EQ(u.disk_bytes(), 7);  // the LF that ends "two" waits
  // These 6 bytes and the waiting LF stay in the buffer until the flush, which takes the count
  // from 7 to 14.
  u.write("three\n");
  EXPECT_EQ(u.disk_bytes(), 7);
  u.flush();
  EXPECT_EQ(u.disk_bytes(), 14);
  EXPECT_EQ(read_file(name), "one\ntwo\nthree\n");
  EXPECT_EQ(t.console().disk_bytes(), 0);
  auto [status, report] = fatal_of([&] { t.console().cut(0); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(report, "Fatal error: unit 6, standard output: standard output cannot be cut");
}

TEST(Units, UnformattedAppendAddsNoLineEnd) {
  fs::path dir = scratch_dir();
  std::string name = (dir / "flx.opt").string();
  // The length is given because the record holds zero bytes; built from the literal alone, the
  // string would end after its first character.
  const std::string record("\x04\0\0\0abcd\x04\0\0\0", 12);
  write_file(name, record);
  UnitTable t;
  Unit& u = t.open(50, name, OpenMode::append_unformatted, OpenStatus::unknown);
  u.write(record);
  t.close(50);
  // The two records stand directly together; an added LF would shift the bytes after it.
  EXPECT_EQ(read_file(name), record + record);
  // A missing file is created.
  fs::remove(name);
  t.open(50, name, OpenMode::append_unformatted, OpenStatus::unknown).write(record);
  t.close(50);
  EXPECT_EQ(read_file(name), record);
}

TEST(Units, LargeOutputsGoThroughWriteAndReadBack) {
  fs::path dir = scratch_dir();
  std::string name = (dir / "big.opt").string();
  UnitTable t;
  Unit& u = t.open(47, name, OpenMode::write, OpenStatus::replace);
  std::string piece = std::string(79, 'x') + "\n";
  // First 8,000,000 bytes in small writes, then 1,600,000 in one, so that both a buffer filling up
  // step by step and a piece too large for it are covered.
  for (int i = 0; i < 100000; ++i) u.write(piece);
  std::string block;
  for (int i = 0; i < 20000; ++i) block += piece;
  u.write(block);  // larger than the buffer
  EXPECT_EQ(u.line(), 120000);
  t.close(47);
  EXPECT_EQ(fs::file_size(name), 120000u * 80u);
  Unit& r = t.open(47, name, OpenMode::read, OpenStatus::old);
  std::string_view line;
  long n = 0;
  bool same = true;
  while (r.try_read_line(line)) {
    ++n;
    // The results are gathered in one flag, which saves 120000 separate expectations. The piece is
    // compared without its LF, which reading removes.
    same = same && line == std::string_view(piece).substr(0, 79);
  }
  EXPECT_EQ(n, 120000);
  EXPECT_TRUE(same);
}

TEST(Units, WriteFailureIsAFatalOutputReport) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  UnitTable t;
  Unit& u = t.open(48, "/dev/full", OpenMode::write, OpenStatus::unknown);
  // The open and this short write succeed, because the text only goes to the buffer. The device
  // refuses it when close_all() passes it on, and the report still names the unit and its line.
  u.write("some text\n");
  auto [status, report] = fatal_of([&] { t.close_all(); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(report,
            "Fatal error: unit 48, file \"/dev/full\", line 1: cannot write to the file: No "
            "space left on device");
  // The unit is closed even though its text could not be written.
  EXPECT_FALSE(t.is_open(48));
}

TEST(Units, DirectoryAndTooManyOpenFilesAreReportedClearly) {
  fs::path dir = scratch_dir();
  UnitTable t;
  // POSIX lets a directory be opened for reading and fails only at the read, so this report needs
  // a check of its own.
  auto [s1, r1] = fatal_of([&] { t.open(49, dir.string(), OpenMode::read, OpenStatus::old); });
  EXPECT_EQ(r1, "Fatal error: unit 49, file \"" + dir.string() +
                    "\": cannot open the file for reading: it is a directory");

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  // An output unit holds a descriptor while it is open, so with a limit of 40 one of the 100 opens
  // tried must fail. The limit belongs to the process and is put back before the results are
  // checked.
  low.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::pair<int, std::string> r;
  int number = 100;
  for (; number < 200; ++number) {
    r = fatal_of([&] {
      t.open(number, (dir / ("f" + std::to_string(number))).string(), OpenMode::write,
             OpenStatus::unknown);
    });
    // Leaving the loop here keeps number at the unit that failed, which the expected report needs.
    if (r.first != -1) break;
  }
  t.close_all();
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.second, "Fatal error: unit " + std::to_string(number) + ", file \"" +
                          (dir / ("f" + std::to_string(number))).string() +
                          "\": cannot open the file for writing: Too many open files (the "
                          "process may hold at most 40 open files)");
}

TEST(Units, InputUnitsHoldNoDescriptor) {
  // Input files are read whole at the open, so many may be open at once.
  fs::path dir = scratch_dir();
  std::string name = (dir / "in.npt").string();
  write_file(name, "x\n");
  UnitTable t;
  // Opens a thousand units on one file, 40 to 1039; the last is then read to show that its content
  // is there.
  for (int n = 40; n < 1040; ++n) t.open(n, name, OpenMode::read, OpenStatus::old);
  EXPECT_EQ(t.get(1039).read_line(), "x");
  t.close_all();
}

TEST(Units, CloseAndDeleteRemovesTheFile) {
  fs::path dir = scratch_dir();
  std::string name = (dir / "vd.err").string();
  UnitTable t;
  t.open(kErrorFileUnit, name, OpenMode::write, OpenStatus::unknown).write("x\n");
  t.close_and_delete(kErrorFileUnit);
  EXPECT_FALSE(fs::exists(name));
  EXPECT_FALSE(t.is_open(kErrorFileUnit));
}

TEST(Units, ConsoleIsUnitSixThroughTheSameWriteCalls) {
  UnitTable t;
  EXPECT_TRUE(t.is_open(kConsoleUnit));
  Unit& c = t.get(kConsoleUnit);
  EXPECT_EQ(&c, &t.console());
  EXPECT_TRUE(c.is_console());
  ::testing::internal::CaptureStdout();
  c.write("status ");
  c.write_line("line");
  // Flushed before the capture ends, or text still waiting in the unit would be missing from it.
  c.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "status line\n");
  // "status " has no line end, so the two writes make one line.
  EXPECT_EQ(c.line(), 1);
  auto [s1, r1] = fatal_of([&] { c.read_line(); });
  EXPECT_EQ(r1, "Fatal error: unit 6, standard output, line 1: standard output cannot be read");
  // Unit 6 belongs to the console: it cannot be given a file, and closing it below has no effect.
  auto [s2, r2] = fatal_of([&] { t.open(6, "x.opt", OpenMode::write, OpenStatus::unknown); });
  EXPECT_EQ(r2, "Fatal error: unit 6 is the console and cannot be opened on file \"x.opt\"");
  t.close(kConsoleUnit);
  EXPECT_TRUE(t.is_open(kConsoleUnit));
}

TEST(Units, EveryReadChecksForAnInterrupt) {
  fs::path dir = scratch_dir();
  std::string name = (dir / "in.npt").string();
  write_file(name, "a\nb\n");
  UnitTable t;
  Unit& u = t.open(50, name, OpenMode::read, OpenStatus::old);
  // Sets the pending signal directly, as if a handler had recorded it.
  detail::interrupt_signal = SIGINT;
  auto [status, report] = fatal_of([&] { u.read_line(); });
  EXPECT_EQ(status, 130);
  EXPECT_EQ(report, "program aborting due to SIGINT event");
  EXPECT_EQ(pending_interrupt(), 0);
  // The check comes before a line is taken: the count is still 0 and the next read gives "a", so
  // no input is lost to the interrupt.
  EXPECT_EQ(u.line(), 0);
  EXPECT_EQ(u.read_line(), "a");
}

TEST(Units, GlobalTableFreeFunctions) {
  fs::path dir = scratch_dir();
  std::string name = (dir / "g.opt").string();
  // The free functions share one table that outlives the test, so the unit is closed explicitly
  // before the file is read back.
  open_unit(60, name, OpenMode::write, OpenStatus::unknown).write("g\n");
  EXPECT_TRUE(unit_open(60));
  EXPECT_EQ(unit(60).name(), name);
  close_unit(60);
  EXPECT_FALSE(unit_open(60));
  EXPECT_EQ(read_file(name), "g\n");
  EXPECT_EQ(&console(), &unit(kConsoleUnit));
  close_all_units();
}

}  // namespace
}  // namespace veldra
