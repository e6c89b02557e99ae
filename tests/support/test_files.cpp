/*
 * Moves whole files through binary streams, splits text at newlines and swaps an environment
 * variable for a scope.
 */
#include "support/test_files.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace veldra::test {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A final newline adds no empty line; a carriage return stays in its line.
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    // Copied because the setenv below may invalidate the pointer getenv returned.
    old_ = old;
  }
  ::setenv(name, value, 1);
}

ScopedEnv::~ScopedEnv() {
  // Keeps a variable that was set but empty apart from an unset one.
  if (had_)
    ::setenv(name_.c_str(), old_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

}  // namespace veldra::test
