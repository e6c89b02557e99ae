/*
 * Keeps a table of numbered sequential files, each either reading from a full copy of the file in
 * memory or writing through a buffer to a descriptor. The first read after writing flushes the
 * buffer and loads the file; the first write after reading cuts the file at the read position and
 * drops the copy. The line, card and item kept on a unit supply the location in its failure
 * reports. The table owns the units, closes a unit before reusing its number, and remembers where
 * file names were read so that a failed open can name that place.
 */
#include "core/units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/fatal.hpp"
#include "core/platform.hpp"

namespace veldra {

namespace {

// Trailing NULs go along with the blanks; a NUL inside the name stays and is refused by open_file.
std::string trim_trailing_blanks(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return std::string(s.substr(0, n));
}

const char* mode_words(OpenMode mode) {
  switch (mode) {
    case OpenMode::read:
      return "for reading";
    case OpenMode::write:
      return "for writing";
    case OpenMode::append:
    case OpenMode::append_unformatted:
      return "for appending";
  }
  return "";
}

}  // namespace

// ---------------------------------------------------------------- Unit

Unit::~Unit() { close_quietly(); }

// Parts that are zero or empty are left out, so a unit before its first line and outside a
// ReadContext gives only its number and file.
std::string Unit::location_at(long line) const {
  std::string s = "unit " + std::to_string(number_);
  if (console_) {
    s += ", standard output";
  } else {
    s += ", file \"";
    s += name_;
    s += '"';
  }
  if (line > 0) s += ", line " + std::to_string(line);
  if (card_ > 0) s += ", card " + std::to_string(card_);
  if (!item_.empty()) {
    s += ", ";
    s += item_;
  }
  return s;
}

std::string Unit::location() const { return location_at(line_); }

void Unit::fail_at(long line, std::string_view what) const {
  std::string report = "Fatal error: " + location_at(line) + ": ";
  report += what;
  fatal_input(std::move(report));
}

void Unit::fail(std::string_view what) const { fail_at(line_, what); }

// The error number comes in as a value, so the string work here cannot change the reason reported.
void Unit::fail_system(std::string_view what, int err) const {
  std::string s(what);
  s += ": ";
  s += std::strerror(err);
  fail(s);
}

void Unit::require_open() const {
  if (!open_) fatal_input("Fatal error: unit " + std::to_string(number_) + " is not open");
}

void Unit::end_of_file() const {
  fail_at(line_ + 1, "unexpected end of file (the file has " + std::to_string(line_) +
                         (line_ == 1 ? " line)" : " lines)"));
}

// The console keeps fd_ at -1; its text goes through stdout, so each path that uses the descriptor
// tests console_ first.
void Unit::open_console() {
  name_ = "standard output";
  mode_ = OpenMode::write;
  open_ = true;
  console_ = true;
  writing_ = true;
}

// Expects a closed unit, which UnitTable::open ensures. The name and counters are reset first, so
// a failure here names the new file and no stale line; open_ turns true only once a usable
// descriptor exists.
void Unit::open_file(std::string_view file_name, OpenMode mode, OpenStatus status) {
  name_ = trim_trailing_blanks(file_name);
  mode_ = mode;
  line_ = 0;
  card_ = 0;
  item_.clear();
  data_.clear();
  out_.clear();
  // The whole write buffer at once, so that writing never allocates.
  if (mode != OpenMode::read && out_.capacity() < kBufferSize) out_.reserve(kBufferSize);
  pos_ = 0;
  console_ = false;
  if (name_.empty()) fail("cannot open a file without a name");
  // c_str() would end at the NUL and open a file with a shorter name.
  if (name_.find('\0') != std::string::npos) fail("the file name holds a NUL character");

  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::read:
      flags |= O_RDONLY;
      break;
    case OpenMode::write:
      // Opened for reading too, because a unit being written may be rewound and read back.
      flags |= O_RDWR | O_TRUNC;
      // O_EXCL makes the existence test and the creation one step. For status old no O_CREAT is
      // added, so a missing file fails.
      if (status == OpenStatus::new_file) flags |= O_CREAT | O_EXCL;
      else if (status != OpenStatus::old) flags |= O_CREAT;
      break;
    case OpenMode::append:
    case OpenMode::append_unformatted:
      flags |= O_RDWR;
      if (status == OpenStatus::new_file) flags |= O_CREAT | O_EXCL;
      else if (status == OpenStatus::replace) flags |= O_CREAT | O_TRUNC;
      else if (status == OpenStatus::unknown) flags |= O_CREAT;
      break;
  }
  int fd = ::open(name_.c_str(), flags, 0666);
  if (fd < 0 && errno == EACCES && mode != OpenMode::read) {
    // A file we may write but not read: it can still be written.
    fd = ::open(name_.c_str(), (flags & ~O_RDWR) | O_WRONLY, 0666);
  }
  if (fd < 0) {
    // Saved at once, since the string work and open_file_limit() below may change errno.
    int err = errno;
    std::string what = "cannot ";
    what += (flags & O_EXCL) ? "create the file" : "open the file ";
    if (!(flags & O_EXCL)) what += mode_words(mode);
    what += ": ";
    what += std::strerror(err);
    if (err == EMFILE || err == ENFILE) {
      long limit = open_file_limit();
      if (err == EMFILE && limit > 0)
        what += " (the process may hold at most " + std::to_string(limit) + " open files)";
      else
        what += " (the system's limit of open files is reached)";
    }
    fail(what);
  }
  struct stat st {};
  // The system lets a directory be opened for reading, so it has to be recognised here. fd_ is not
  // set yet, hence the direct close before failing.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail("cannot open the file " + std::string(mode_words(mode)) + ": it is a directory");
  }
  // Stored before the loading and positioning steps, which can throw; the unit then owns the
  // descriptor and a later close() releases it.
  fd_ = fd;
  open_ = true;

  if (mode == OpenMode::read) {
    // The whole file is held in memory, so the descriptor is not kept.
    writing_ = false;
    load_file();
    ::close(fd_);
    fd_ = -1;
    return;
  }
  writing_ = true;
  if (mode == OpenMode::append || mode == OpenMode::append_unformatted) position_at_end();
}

void Unit::position_at_end() {
  // Position at the end and count the lines already there, so reports and
  // line() go on from them. A last line of a text file without its LF is
  // ended first.
  char block[1 << 16];
  long lines = 0;
  // Starting from an LF means an empty file, or one that cannot be read back, gets no line end
  // added.
  char last = '\n';
  if (::lseek(fd_, 0, SEEK_SET) < 0) fail_system("cannot position in the file", errno);
  for (;;) {
    ssize_t n = ::read(fd_, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A write-only descriptor leaves the count at 0, so line numbers start from there.
      if (errno == EBADF) break;  // opened write-only
      fail_system("cannot read the file", errno);
    }
    if (n == 0) break;
    lines += count_line_ends(std::string_view(block, static_cast<std::size_t>(n)));
    last = block[n - 1];
  }
  if (::lseek(fd_, 0, SEEK_END) < 0) fail_system("cannot position in the file", errno);
  line_ = lines;
  // For "a\nb" one LF is counted, the open last line makes it 2, and the buffered LF puts the next
  // text on a line of its own.
  if (last != '\n' && mode_ != OpenMode::append_unformatted) {
    ++line_;
    out_.push_back('\n');
  }
}

void Unit::load_file() {
  data_.clear();
  struct stat st {};
  // The size is only a hint for the allocation; the loop reads until the system reports the end,
  // so a file that gives size 0 or grows is still read whole.
  if (::fstat(fd_, &st) == 0 && st.st_size > 0) data_.reserve(static_cast<std::size_t>(st.st_size));
  off_t offset = 0;
  char block[1 << 16];
  for (;;) {
    // pread takes its own offset, so the read starts at the beginning and leaves the descriptor's
    // position alone. Pipes refuse it with ESPIPE and are read in sequence instead.
    ssize_t n = ::pread(fd_, block, sizeof block, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ESPIPE) {
        n = ::read(fd_, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
      }
      if (n < 0) fail_system("cannot read the file", errno);
    }
    if (n == 0) break;
    data_.append(block, static_cast<std::size_t>(n));
    offset += n;
  }
}

void Unit::ensure_reading() {
  require_open();
  // Already reading: the copy in data_ and the position stand, so calling this before every read
  // costs little.
  if (!writing_) return;
  if (console_) fail("standard output cannot be read");
  // Must come before the position is taken and the file loaded, or buffered text would be missing
  // from both.
  flush();
  off_t here = ::lseek(fd_, 0, SEEK_CUR);
  if (here < 0) fail_system("cannot position in the file", errno);
  load_file();
  // After writing, this is normally the end of the data, so nothing is left to read until
  // backspace() or rewind().
  pos_ = static_cast<std::size_t>(here) < data_.size() ? static_cast<std::size_t>(here)
                                                       : data_.size();
  writing_ = false;
}

void Unit::ensure_writing() {
  require_open();
  if (writing_) return;
  // Tested before any descriptor call, because a unit in read mode closed its descriptor right
  // after loading.
  if (mode_ == OpenMode::read) fail("the file is open for reading only");
  // The first write after reading cuts the file at the current position.
  if (pos_ < data_.size()) {
    if (::ftruncate(fd_, static_cast<off_t>(pos_)) != 0)
      fail_system("cannot cut the file", errno);
  }
  // Loading with pread did not move the descriptor, so it is set to the logical read position
  // here.
  if (::lseek(fd_, static_cast<off_t>(pos_), SEEK_SET) < 0)
    fail_system("cannot position in the file", errno);
  // Worked out before data_ is emptied. line_ needs no step, since reading the unended line
  // already counted it.
  bool unended =
      pos_ > 0 && data_[pos_ - 1] != '\n' && mode_ != OpenMode::append_unformatted;
  data_.clear();
  // clear() alone would keep the capacity of the whole file allocated.
  data_.shrink_to_fit();
  pos_ = 0;
  writing_ = true;
  if (unended) out_.push_back('\n');
}

std::string_view Unit::read_line() {
  std::string_view text;
  if (!try_read_line(text)) end_of_file();
  return text;
}

bool Unit::try_read_line(std::string_view& text) {
  // Checked before any state changes, so an interrupt leaves the unit at the same line.
  check_interrupt();
  if (writing_ || !open_) ensure_reading();
  std::size_t size = data_.size();
  if (pos_ >= size) return false;
  const char* begin = data_.data() + pos_;
  const char* nl = static_cast<const char*>(std::memchr(begin, '\n', size - pos_));
  // A last line without an LF runs to the end of the data and still counts as a line.
  std::size_t n = nl ? static_cast<std::size_t>(nl - begin) : size - pos_;
  // The position moves by the full length before the CR is dropped: for "ab\r\ncd" it goes from 0
  // to 4 while the text is "ab".
  pos_ += nl ? n + 1 : n;
  if (n > 0 && begin[n - 1] == '\r') --n;
  text = std::string_view(begin, n);
  ++line_;
  return true;
}

void Unit::skip_lines(int n) {
  for (int i = 0; i < n; ++i) read_line();
}

bool Unit::at_end() {
  ensure_reading();
  return pos_ >= data_.size();
}

void Unit::backspace() {
  ensure_reading();
  if (pos_ == 0) return;
  // Steps over the LF just before the position, then back to the one before it: in "ab\ncd\n"
  // position 6 goes to 5 and then 3, the start of "cd".
  std::size_t e = pos_;
  if (data_[e - 1] == '\n') --e;  // the LF that ends the previous line
  while (e > 0 && data_[e - 1] != '\n') --e;
  pos_ = e;
  if (line_ > 0) --line_;
}

void Unit::rewind() {
  ensure_reading();
  pos_ = 0;
  line_ = 0;
}

void Unit::write_fd(const char* p, std::size_t n) {
  // write() may take fewer bytes than asked, so the rest is offered again until nothing remains.
  while (n > 0) {
    ssize_t w = ::write(fd_, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      // Without this, the flush inside close() would send the same text again.
      out_.clear();  // what could not be written is lost; do not retry it
      fail_system("cannot write to the file", err);
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Takes what the inline write() cannot: console text, a unit not in writing state, or text that
// does not fit the buffer.
void Unit::write_slow(std::string_view text) {
  if (!writing_ || !open_) ensure_writing();
  line_ += count_line_ends(text);
  if (console_) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
      fail_system("cannot write", errno);
    return;
  }
  // Tested again because a unit that has just left reading may have room enough.
  if (out_.size() + text.size() <= kBufferSize) {
    out_.append(text);
    return;
  }
  flush();
  // Text as large as the buffer goes straight to the file. The flush above has already sent the
  // earlier text, so the order holds.
  if (text.size() >= kBufferSize) {
    write_fd(text.data(), text.size());
  } else {
    out_.append(text);
  }
}

void Unit::flush() {
  // Doing nothing on a closed unit lets the table's closing paths call this freely.
  if (!open_) return;
  if (console_) {
    if (std::fflush(stdout) != 0) fail_system("cannot write", errno);
    return;
  }
  if (!writing_ || out_.empty()) return;
  if (out_.capacity() < kBufferSize) out_.reserve(kBufferSize);
  write_fd(out_.data(), out_.size());
  out_.clear();
}

std::int64_t Unit::disk_bytes() const {
  require_open();
  // A unit in read mode has no descriptor after loading and also gives 0.
  if (console_ || fd_ < 0) return 0;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail_system("cannot find the size of the file", errno);
  return static_cast<std::int64_t>(st.st_size);
}

void Unit::cut(std::int64_t length) {
  require_open();
  if (console_) fail("standard output cannot be cut");
  if (mode_ == OpenMode::read) fail("the file is open for reading only");
  flush();
  if (length < 0) length = 0;
  // ftruncate would lengthen a shorter file with zero bytes, so the size is compared first.
  if (disk_bytes() > length && ::ftruncate(fd_, static_cast<off_t>(length)) != 0)
    fail_system("cannot cut the file to " + std::to_string(length) + " bytes", errno);
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
  // Set directly: ensure_writing() would cut the file at the read position instead of at the
  // requested length.
  writing_ = true;
  position_at_end();
}

// A failed flush is held back until the descriptor is closed and the state reset, so an error
// leaves nothing open and the destructor does not try again. The flush failure is reported ahead
// of a close error, and either one leaves the file undeleted.
void Unit::close(bool delete_after) {
  if (!open_) return;
  if (console_) {
    flush();
    return;
  }
  int err = 0;
  std::string failure;
  try {
    flush();
  } catch (const FatalError& e) {
    failure = e.report();
  }
  if (fd_ >= 0 && ::close(fd_) != 0 && failure.empty()) err = errno;
  fd_ = -1;
  open_ = false;
  writing_ = false;
  data_.clear();
  data_.shrink_to_fit();
  out_.clear();
  pos_ = 0;
  card_ = 0;
  item_.clear();
  if (!failure.empty()) fatal_input(failure);
  if (err != 0) fail_system("cannot close the file", err);
  // name_ survives the reset above for this call. A file that is already gone counts as deleted.
  if (delete_after && ::unlink(name_.c_str()) != 0 && errno != ENOENT)
    fail_system("cannot delete the file", errno);
}

// Serves the destructors, where an escaping exception would end the program.
void Unit::close_quietly() noexcept {
  try {
    close(false);
  } catch (...) {
    fd_ = -1;
    open_ = false;
  }
}

// ---------------------------------------------------------------- ReadContext

void ReadContext::item(std::string_view kind, int number) {
  std::string s(kind);
  s += ' ';
  s += std::to_string(number);
  unit_.set_context(unit_.card(), s);
}

// ---------------------------------------------------------------- UnitTable

UnitTable::UnitTable() : console_(std::make_unique<Unit>(kConsoleUnit)) {
  console_->open_console();
}

UnitTable::~UnitTable() {
  for (auto& u : units_)
    if (u) u->close_quietly();
}

// A unit found here may be closed, since units stay in their slots after closing; callers that
// need an open one test is_open() themselves.
Unit* UnitTable::find(int number) const {
  if (number == kConsoleUnit) return console_.get();
  // The sign is tested before the cast, which would turn a negative number into a huge index.
  if (number < 0 || static_cast<std::size_t>(number) >= units_.size()) return nullptr;
  return units_[static_cast<std::size_t>(number)].get();
}

Unit& UnitTable::open(int number, std::string_view file_name, OpenMode mode,
                      OpenStatus status) {
  if (number == kConsoleUnit)
    fatal_input("Fatal error: unit 6 is the console and cannot be opened on file \"" +
                trim_trailing_blanks(file_name) + "\"");
  if (number < 0 || number > kMaxUnitNumber)
    fatal_input("Fatal error: unit " + std::to_string(number) + " is not a valid unit number");
  auto index = static_cast<std::size_t>(number);
  // The number is the index, so unit 40 needs 41 slots. Growing moves only the pointers, so
  // references to existing units stay valid.
  if (index >= units_.size()) units_.resize(index + 1);
  auto& slot = units_[index];
  // A closed unit's object is used again, so a reference held from before names the newly opened
  // file.
  if (!slot) slot = std::make_unique<Unit>(number);
  slot->close(false);  // like Fortran: opening an open unit closes its file
  slot->open_file(file_name, mode, status);
  return *slot;
}

// ---------------------------------------------------------------- name origins

std::string NameOrigin::where() const {
  std::string s = "file \"" + file + "\"";
  if (line > 0) s += ", line " + std::to_string(line);
  if (card > 0) s += ", card " + std::to_string(card);
  if (!item.empty()) s += ", " + item;
  return s;
}

void UnitTable::note_origin(const FileName& name, NameOrigin origin) {
  for (NamedOrigin& n : origins_) {
    // Names are matched by address. Noting the same object again replaces its entry, so there is
    // at most one per object.
    if (n.object == &name) {
      n.text = name;
      n.origin = std::move(origin);
      return;
    }
  }
  origins_.push_back({&name, name, std::move(origin)});
}

// The pointer leads into the table's vector and lasts only until an origin is added or all are
// forgotten.
const NameOrigin* UnitTable::origin_of(const FileName& name) const {
  // The text must still be the one noted: a name object of an earlier run
  // whose storage now holds another name has no origin.
  for (const NamedOrigin& n : origins_)
    if (n.object == &name) return n.text == name ? &n.origin : nullptr;
  return nullptr;
}

void note_name_origin(const FileName& name, NameOrigin origin) {
  unit_table().note_origin(name, std::move(origin));
}

void forget_name_origins() { unit_table().forget_origins(); }

const NameOrigin* name_origin(const FileName& name) { return unit_table().origin_of(name); }

Unit& open_unit(int number, std::string_view file_name, OpenMode mode, OpenStatus status,
                const NameOrigin* origin) {
  if (origin == nullptr) return open_unit(number, file_name, mode, status);
  // Caught before open_file, whose report would give the unit but not the card with the blank
  // name.
  if (trim_trailing_blanks(file_name).empty())
    fatal_input("Fatal error: " + origin->where() + ": the file name is blank");
  try {
    return open_unit(number, file_name, mode, status);
  } catch (const FatalError& e) {
    // Keeps the status and the whole first report and adds the origin at its end.
    throw FatalError(e.status(), std::string(e.report()) + " (named by " + origin->where() + ")");
  }
}

Unit& UnitTable::get(int number) {
  Unit* u = find(number);
  if (u == nullptr || !u->is_open())
    fatal_input("Fatal error: unit " + std::to_string(number) + " is not open");
  return *u;
}

bool UnitTable::is_open(int number) const {
  Unit* u = find(number);
  return u != nullptr && u->is_open();
}

void UnitTable::close(int number) {
  if (Unit* u = find(number)) u->close(false);
}

void UnitTable::close_and_delete(int number) {
  // The console has no file to delete, so it is only flushed.
  if (number == kConsoleUnit) {
    console_->flush();
    return;
  }
  if (Unit* u = find(number)) u->close(true);
}

void UnitTable::close_all() {
  origins_.clear();
  std::string failure;
  for (auto& u : units_) {
    // Slots between the numbers in use are empty.
    if (!u) continue;
    try {
      u->close(false);
    } catch (const FatalError& e) {
      // Only the first failure is kept, and it is thrown after the loop so that the remaining
      // units still get closed.
      if (failure.empty()) failure = e.report();
    }
  }
  try {
    console_->flush();
  } catch (const FatalError& e) {
    if (failure.empty()) failure = e.report();
  }
  if (!failure.empty()) fatal_input(failure);
}

UnitTable& unit_table() {
  // Built on first use and destroyed at program exit, when units still open are flushed and closed
  // without a report.
  static UnitTable table;
  return table;
}

}  // namespace veldra
