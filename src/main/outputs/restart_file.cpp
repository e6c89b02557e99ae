// The restart file of the output stage: every record of
// main/outputs/restart_records.hpp, list-directed, on unit 31.
#include "main/outputs/restart_file.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "core/edited_write.hpp"
#include "core/format.hpp"
#include "core/listdir.hpp"
#include "core/units.hpp"
#include "main/outputs/output_files.hpp"
#include "main/outputs/restart_records.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Writes each record as one list-directed write ending in a slash.
struct RecordWriter {
  Unit& out;
  ListWriter list;

  void record(int, std::initializer_list<RestartDim>) {}
  template <class T>
  void operator()(const T& x) {
    list.add(x);
  }
  void end_record() {
    list.add_text("/");
    out.write(list.finish());
  }
};

const Format& kReplacedFormat = Format::get("(A,A,A,F0.3,A,I0)");

// The whole day of jday for the name, within the range of an integer.
long long whole_day(double jday) {
  if (!(std::fabs(jday) < 9.0e18)) return 0;
  return static_cast<long long>(std::trunc(jday));
}

}  // namespace

std::string restart_file_name(double jday) {
  return "rso" + std::to_string(whole_day(jday)) + ".opt";
}

void write_restart_file() {
  const long long day = whole_day(JDAY);
  const std::string name = restart_file_name(JDAY);
  RSOFILE = std::string_view(name);
  if (RSOWRITTEN && RSOLASTDAY == day && unit_open(WRNUNIT)) {
    write_edited(unit(WRNUNIT), kReplacedFormat, "Restart file ", name,
                 " written again at Julian day ", JDAY,
                 ": it replaces the earlier restart file of day ", RSOLASTDAY);
    WARNED = true;
  }
  RSOLASTDAY = static_cast<int>(std::clamp<long long>(day, INT_MIN, INT_MAX));
  RSOWRITTEN = true;

  Array<std::int64_t, 1> cut(restart_cut_count());
  restart_cut_lengths(cut);
  Unit& out = open_unit(RSTOUTUNIT, name, OpenMode::write, OpenStatus::unknown);
  RecordWriter w{out, ListWriter()};
  for_each_restart_record(w, cut);
  close_unit(RSTOUTUNIT);
}

}  // namespace veldra
