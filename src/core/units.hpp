// File units: the small integers that name the open files of a run.
//
// Fixed numbers: 10 control file, 11 restart input, 31 restart output,
// 32 warning file, 33 error file; 40 and up for every other file. Unit 6 is
// the console (standard output) and is always open, so output code can write
// to a file or to the console through the same calls.
//
// A unit is a sequential text file of lines (records) ending in LF; a CR
// before the LF is dropped on reading. Reading works on the whole file held
// in memory; writing is buffered and goes to the file in large blocks. As in
// sequential Fortran files, a unit opened for writing or appending may be
// rewound, read, stepped back, and written again: the first write after
// reading cuts the file at the current position, so that the record written
// becomes the new end of the data.
//
// Every failure is a fatal report (FatalError, status 1) in one layout:
//
//   Fatal error: unit 10, file "vd_con.npt", line 57, card 12, branch 3: <what>
//
// The line is the line just read (the line where a bad field is), or for an
// end of file the line that was expected; the card and item parts appear only
// while a ReadContext is active; the line part is left out before the first
// line. Field errors put their columns first in <what>:
//   ...: columns 17-24: expected an integer, found "12.5"
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"

namespace veldra {

inline constexpr int kConsoleUnit = 6;
inline constexpr int kControlFileUnit = 10;
inline constexpr int kRestartInputUnit = 11;
inline constexpr int kRestartOutputUnit = 31;
inline constexpr int kWarningFileUnit = 32;
inline constexpr int kErrorFileUnit = 33;
inline constexpr int kFirstAssignedUnit = 40;
inline constexpr int kMaxUnitNumber = 999999;

// append_unformatted: as append, for a file of unformatted records, to which
// nothing is added (a last byte other than LF is not a line left open).
enum class OpenMode { read, write, append, append_unformatted };

// Fortran-like open status:
//   old      the file must exist (write mode then starts it empty);
//   new_file the file must not exist and is created;
//   replace  created, or cut to empty when it exists;
//   unknown  created when missing; in write mode an existing file is cut to
//            empty, in append mode its contents are kept.
// Read mode always needs an existing file, whatever the status.
enum class OpenStatus { old, new_file, replace, unknown };

class Unit {
 public:
  explicit Unit(int number) : number_(number) {}
  ~Unit();
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  int number() const { return number_; }
  // The file name as opened (trailing blanks removed); "standard output" for
  // the console.
  const std::string& name() const { return name_; }
  // Lines read or written so far: the number of the last line read, or of
  // the last line written.
  long line() const { return line_; }
  OpenMode mode() const { return mode_; }
  bool is_open() const { return open_; }
  bool is_console() const { return number_ == kConsoleUnit; }

  // ---- reading
  // The next line, without its LF and one trailing CR. An end of file is a
  // fatal report naming the expected line. The view stays valid until the
  // unit is written, rewound or closed. Checks for a console interrupt.
  std::string_view read_line();
  // As read_line, but returns false at the end of the file.
  bool try_read_line(std::string_view& text);
  // Reads and drops n lines (an end of file is fatal).
  void skip_lines(int n);
  // Steps back one line (no effect at the start of the file).
  void backspace();
  // Back to the start of the file (written data is flushed first).
  void rewind();
  // True when no line is left to read.
  bool at_end();

  // ---- writing
  // Appends text (lines end in '\n'); buffered.
  void write(std::string_view text) {
    if (writing_ && !console_ && out_.size() + text.size() <= kBufferSize) {
      out_.append(text);
      line_ += count_line_ends(text);
    } else {
      write_slow(text);
    }
  }
  void write(char c) { write(std::string_view(&c, 1)); }
  void write_line(std::string_view text) {
    write(text);
    write('\n');
  }
  // Passes buffered text to the file (or the console).
  void flush();
  // The size in bytes of the file on disk: what has been passed to it, not
  // what waits in the buffer (0 for the console).
  std::int64_t disk_bytes() const;
  // Flushes, then cuts the file to its first `length` bytes when it holds
  // more, and positions at its end for writing (the lines are counted again,
  // and in a text file a last line without its LF is ended at the next
  // write, as on opening for appending). A failed cut is a fatal report.
  void cut(std::int64_t length);

  // ---- reports
  // "unit 10, file "vd_con.npt", line 57, card 12, branch 3"
  std::string location() const;
  // The location for a given line (0: no line part).
  std::string location_at(long line) const;
  // Ends the run with the fatal report "Fatal error: <location>: <what>".
  [[noreturn]] void fail(std::string_view what) const;
  // The same report at another line (for example the line after the last).
  [[noreturn]] void fail_at(long line, std::string_view what) const;

  // Card and item named by every report while set (card 0: none; item empty:
  // none). ReadContext sets and restores them.
  void set_context(int card, std::string_view item) {
    card_ = card;
    item_.assign(item.data(), item.size());
  }
  int card() const { return card_; }
  const std::string& item() const { return item_; }

 private:
  friend class UnitTable;
  static constexpr std::size_t kBufferSize = 1 << 16;

  static long count_line_ends(std::string_view text) {
    long n = 0;
    if (text.empty()) return 0;
    const char* p = text.data();
    const char* e = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', e - p))) != nullptr) {
      ++n;
      ++p;
    }
    return n;
  }

  void open_file(std::string_view name, OpenMode mode, OpenStatus status);
  void open_console();
  void close(bool delete_after);
  void close_quietly() noexcept;
  void require_open() const;
  void ensure_reading();
  void ensure_writing();
  void load_file();
  void position_at_end();
  void write_slow(std::string_view text);
  void write_fd(const char* p, std::size_t n);
  [[noreturn]] void fail_system(std::string_view what, int err) const;
  [[noreturn]] void end_of_file() const;

  int number_;
  std::string name_;
  OpenMode mode_ = OpenMode::read;
  bool open_ = false;
  bool console_ = false;
  bool writing_ = false;  // false: positioned for reading in data_
  int fd_ = -1;
  long line_ = 0;
  std::string data_;  // the file's contents while reading
  std::size_t pos_ = 0;  // start of the next line in data_
  std::string out_;  // text written but not yet passed to the file
  int card_ = 0;
  std::string item_;
};

// Where a file name was read: the file, line, card and item that hold it
// (the control file's file-name cards). A failed open of the file names it.
struct NameOrigin {
  std::string file;  // "vd_con.npt"
  long line = 0;
  int card = 0;
  std::string item;  // "branch 1"; empty for a card of one name
  // "file "vd_con.npt", line 412, card 137, branch 1"
  std::string where() const;
};

// Every open unit of the run.
class UnitTable {
 public:
  UnitTable();
  ~UnitTable();
  UnitTable(const UnitTable&) = delete;
  UnitTable& operator=(const UnitTable&) = delete;

  // Opens `file_name` (trailing blanks trimmed) on `number`; a unit number
  // that is open already is closed first. A failed open is a fatal report
  // naming the unit, the file and the system's reason.
  Unit& open(int number, std::string_view file_name, OpenMode mode, OpenStatus status);
  // The open unit; a unit that is not open is a fatal report.
  Unit& get(int number);
  bool is_open(int number) const;
  // Flushes and closes the unit (no effect when it is not open; the console
  // is flushed only).
  void close(int number);
  // Closes the unit and deletes its file.
  void close_and_delete(int number);
  // Flushes and closes every unit and flushes the console. Every unit is
  // closed even when one fails; the first failure is then reported. The
  // origins of the names are forgotten too: the run is over.
  void close_all();
  Unit& console() { return *console_; }

  // Where the file names of the run were read (note_name_origin).
  void note_origin(const FileName& name, NameOrigin origin);
  void forget_origins() { origins_.clear(); }
  const NameOrigin* origin_of(const FileName& name) const;

 private:
  struct NamedOrigin {
    const FileName* object;
    FileName text;  // the name as noted
    NameOrigin origin;
  };
  Unit* find(int number) const;
  std::vector<std::unique_ptr<Unit>> units_;
  std::unique_ptr<Unit> console_;
  std::vector<NamedOrigin> origins_;
};

// The run's table.
UnitTable& unit_table();

// Notes where the name object `name` was read (the object itself, not its
// text: two cards may give the same name); forget_name_origins() forgets
// every origin, before the names are read again (close_all_units() does too).
void note_name_origin(const FileName& name, NameOrigin origin);
void forget_name_origins();
// The origin noted for the name object, nullptr when none.
const NameOrigin* name_origin(const FileName& name);

inline Unit& open_unit(int number, std::string_view file_name, OpenMode mode,
                       OpenStatus status) {
  return unit_table().open(number, file_name, mode, status);
}
// As open_unit above, for a file whose name was read at `origin` (nullptr:
// not known): a failed open also names the origin, and a blank name is
// refused at its origin:
//   Fatal error: unit 52, file "qin_br1.npt": cannot open the file for reading: No such
//   file or directory (named by file "vd_con.npt", line 412, card 137, branch 1)
//   Fatal error: file "vd_con.npt", line 400, card 156, waterbody 1: the file name is blank
Unit& open_unit(int number, std::string_view file_name, OpenMode mode, OpenStatus status,
                const NameOrigin* origin);
// The file named by a name object of the file-name cards, with its origin.
inline Unit& open_named_file(int number, const FileName& name, OpenMode mode,
                             OpenStatus status) {
  return open_unit(number, name.view(), mode, status, name_origin(name));
}
inline Unit& unit(int number) { return unit_table().get(number); }
inline bool unit_open(int number) { return unit_table().is_open(number); }
inline void close_unit(int number) { unit_table().close(number); }
inline void close_and_delete_unit(int number) { unit_table().close_and_delete(number); }
inline void close_all_units() { unit_table().close_all(); }
inline Unit& console() { return unit_table().console(); }

// Names the card and the item in every report of the unit while in scope;
// the previous card and item come back at the end of the scope.
//   ReadContext ctx(unit(10), 12);        // card 12
//   ctx.item("branch", 3);                // card 12, branch 3
class ReadContext {
 public:
  ReadContext(Unit& unit, int card, std::string_view item = {})
      : unit_(unit), saved_card_(unit.card()), saved_item_(unit.item()) {
    unit.set_context(card, item);
  }
  ReadContext(Unit& unit, int card, std::string_view item_kind, int item_number)
      : ReadContext(unit, card) {
    item(item_kind, item_number);
  }
  ~ReadContext() { unit_.set_context(saved_card_, saved_item_); }
  ReadContext(const ReadContext&) = delete;
  ReadContext& operator=(const ReadContext&) = delete;

  void item(std::string_view text) { unit_.set_context(unit_.card(), text); }
  // "branch", 3 -> "branch 3"
  void item(std::string_view kind, int number);
  void card(int card) { unit_.set_context(card, unit_.item()); }

 private:
  Unit& unit_;
  int saved_card_;
  std::string saved_item_;
};

}  // namespace veldra
