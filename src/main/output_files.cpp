// Creation and headings of the output files at set-up, and the names they are
// created under.
#include "main/output_files.hpp"

#include <string>
#include <string_view>

#include "core/units.hpp"
#include "state/model_state.hpp"

namespace veldra {

std::string time_series_file_name(int station) {
  const std::string_view name = TSFILE.trimmed();
  const std::size_t slash = name.find_last_of('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.find('.', base);
  std::string out(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
  out += '_';
  out += std::to_string(station);
  out += ".opt";
  return out;
}

int count_output_dates(double start, double end, double freq) {
  int count = 0;
  double t = start;
  while (t <= end) {
    ++count;
    const double next = t + freq;
    if (!(next > t)) break;
    t = next;
  }
  return count;
}

void open_output_files() {}

void check_output_file_names() {}

}  // namespace veldra
