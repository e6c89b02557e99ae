// Writing the records of one edit to a unit through a line buffer that lives for the whole
// run and is sized at program start, through a format compiled before the run (a
// namespace-scope `const Format& kX = Format::get("(...)")`): a warning or listing line
// written in the time loop allocates nothing.
#pragma once

#include <string>

#include "core/format.hpp"
#include "core/units.hpp"

namespace veldra {

// The buffer (single-threaded use: the model runs on one thread).
std::string& edited_line_buffer();

template <class... A>
void write_edited(Unit& u, const Format& format, const A&... items) {
  std::string& line = edited_line_buffer();
  line.clear();
  edit_to(line, format, items...);
  u.write(line);
}

}  // namespace veldra
