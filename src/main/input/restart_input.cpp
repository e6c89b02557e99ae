// The restart input: the records of main/outputs/restart_records.hpp read
// back from the file of card 126 on unit 11, each checked to hold exactly
// the values that this run's dimensions need.
#include <string>
#include <string_view>
#include <type_traits>

#include "core/fatal.hpp"
#include "core/listdir.hpp"
#include "core/units.hpp"
#include "main/outputs/output_files.hpp"
#include "main/outputs/restart_file.hpp"
#include "main/outputs/restart_records.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Reads the records 1 to `last` into the model state; the later ones are
// not read.
class RecordReader {
 public:
  RecordReader(Unit& in, int last)
      : in_(in),
        list_([&in](std::string_view& line) { return in.try_read_line(line); }),
        last_(last) {}

  void record(int n, std::initializer_list<RestartDim> dims) {
    record_ = n;
    held_ = 0;
    needs_ = 0;
    short_ = false;
    eof_line_ = 0;
    dims_.clear();
    for (const RestartDim& d : dims) {
      dims_ += dims_.empty() ? "this run's " : ", ";
      dims_ += std::string(d.name) + " = " + std::to_string(d.value);
    }
    if (!reading()) return;
    guarded([&] { list_.begin_read(); });
  }

  template <class T>
  void operator()(T& x) {
    if (!reading()) return;
    if constexpr (std::is_arithmetic_v<T>) {
      value(x);
    } else {
      for (auto& e : x) value(e);
    }
  }

  void end_record() {
    if (!reading()) return;
    if (!short_) {
      // Values beyond those needed, up to the slash that ends the record.
      std::string extra;
      long long more = 0;
      guarded([&] {
        while (list_.item(extra)) ++more;
      });
      if (more > 0) {
        held_ += more;
        short_ = true;
      }
    }
    const std::string rec = "record " + std::to_string(record_);
    if (eof_line_ > 0)
      fail_at(eof_line_,
              rec + ": the file ends after " + values(held_) + " of the record, " + need_text());
    if (short_) fail_at(list_.line_number(), rec + " holds " + values(held_) + ", " + need_text());
    list_.end_read();
  }

  // Nothing may follow the last record but blank lines.
  void check_end() {
    std::string_view line;
    while (in_.try_read_line(line)) {
      if (line.find_first_not_of(" \t\r") != std::string_view::npos)
        in_.fail("the file holds more after its last record " + std::to_string(kRestartRecords) +
                 ": a restart file of another kind of run");
    }
  }

 private:
  bool reading() const { return record_ <= last_; }

  static std::string values(long long n) {
    return std::to_string(n) + (n == 1 ? " value" : " values");
  }

  std::string need_text() const {
    return (dims_.empty() ? std::string("this run") : dims_) + " needs " + std::to_string(needs_);
  }

  [[noreturn]] void fail_at(long line, const std::string& what) const { in_.fail_at(line, what); }

  template <class T>
  void value(T& e) {
    ++needs_;
    if (short_) return;
    bool got = false;
    guarded([&] { got = list_.item(e); });
    if (got)
      ++held_;
    else
      short_ = true;
  }

  // A bad value or an early end of the file, reported with the record.
  template <class F>
  void guarded(F&& f) {
    try {
      f();
    } catch (const ListReadError& e) {
      if (e.kind() != ListReadError::Kind::end_of_file)
        fail_at(e.line(), "record " + std::to_string(record_) + ": " + e.detail());
      // The end of the file: the record's needs are counted to its end.
      eof_line_ = e.line();
      short_ = true;
    }
  }

  Unit& in_;
  ListReader list_;
  int last_;
  int record_ = 0;
  long long held_ = 0, needs_ = 0;
  bool short_ = false;
  long eof_line_ = 0;  // the line expected when the file ended in the record
  std::string dims_;
};

Unit& open_restart_file() {
  return open_named_file(RSTINUNIT, RSTFILE, OpenMode::read, OpenStatus::old);
}

}  // namespace

void read_restart_file() {
  if (!RSTREAD) return;
  Array<std::int64_t, 1> cut;
  RecordReader r(open_restart_file(), kEarlyRestartRecords);
  for_each_restart_record(r, cut);
  close_unit(RSTINUNIT);
}

void restore_restart_continuation() {
  if (!RSTREAD) return;
  Array<std::int64_t, 1> cut(restart_cut_count());
  Unit& in = open_restart_file();
  RecordReader r(in, kRestartRecords);
  for_each_restart_record(r, cut);
  r.check_end();
  close_unit(RSTINUNIT);
  set_restart_cut_lengths(cut);
}

}  // namespace veldra
