#include "core/edited_write.hpp"

namespace veldra {

namespace {

// Room for the longest message line of the time loop, reserved before main runs.
std::string make_line_buffer() {
  std::string s;
  s.reserve(4096);
  return s;
}

std::string line_buffer = make_line_buffer();

}  // namespace

std::string& edited_line_buffer() { return line_buffer; }

}  // namespace veldra
