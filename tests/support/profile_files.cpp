#include "support/profile_files.hpp"

#include <algorithm>
#include <stdexcept>

namespace veldra::test {

namespace {

constexpr int kPerLine = 9;

const WaterbodyInput& waterbody(const ModelInput& m, int w) {
  if (w < 1 || w > static_cast<int>(m.waterbodies.size()))
    throw std::invalid_argument("no waterbody " + std::to_string(w));
  return m.waterbodies[static_cast<std::size_t>(w - 1)];
}

std::string name_or(const std::string& given, const char* stem, int w) {
  return given.empty() ? std::string(stem) + "_wb" + std::to_string(w) + ".npt" : given;
}

}  // namespace

ProfileFile& ProfileFile::block(std::string name, std::vector<double> values) {
  blocks_.push_back({std::move(name), std::move(values)});
  return *this;
}

InputFile ProfileFile::file() const {
  InputFile f;
  f.name = "profile";
  f.add(title_);
  for (std::size_t n = 0; n < blocks_.size(); ++n) {
    const Block& b = blocks_[n];
    CardSpan s;
    s.first = f.line_count() + 1;
    s.header_lines = 2;
    f.add("");
    f.add(Line().a("LAYERS").text("  " + b.name, 64).str());
    s.first_data = f.line_count() + 1;
    const std::string label = format_text(b.name.substr(0, 8), 8);
    std::size_t i = 0;
    do {
      Line l(label);
      for (int k = 0; k < kPerLine && i < b.values.size(); ++k, ++i) l.f(b.values[i]);
      f.add(l);
    } while (i < b.values.size());
    s.data_lines = f.line_count() - s.first_data + 1;
    f.cards["BLOCK " + std::to_string(n + 1)] = s;
  }
  return f;
}

std::string vertical_profile_file_name(const ModelInput& m, int w) {
  return name_or(waterbody(m, w).vprofile_file, "vpr", w);
}

std::string longitudinal_profile_file_name(const ModelInput& m, int w) {
  return name_or(waterbody(m, w).lprofile_file, "lpr", w);
}

}  // namespace veldra::test
