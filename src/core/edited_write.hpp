// Writing the records of one edit to a unit through a line buffer that lives for the whole
// run and is sized at program start: a warning or listing line written in the time loop
// allocates nothing. With a Format compiled at start-up (a namespace-scope
// `const Format& kX = Format::get("(...)")`) the format is not compiled in the loop either.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "core/format.hpp"
#include "core/units.hpp"

namespace veldra {

// The buffer (single-threaded use: the model runs on one thread).
std::string& edited_line_buffer();

template <class F, class... A>
void write_edited(Unit& u, const F& format, const A&... items) {
  std::string& line = edited_line_buffer();
  line.clear();
  if constexpr (std::is_same_v<F, Format>)
    edit_to(line, format, items...);
  else
    edit_to(line, std::string_view(format), items...);
  u.write(line);
}

}  // namespace veldra
