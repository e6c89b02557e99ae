#include "support/profile_files.hpp"

namespace veldra::test {

namespace {

constexpr int kPerLine = 9;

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
  return card_file_name(m, 135, w);
}

std::string longitudinal_profile_file_name(const ModelInput& m, int w) {
  return card_file_name(m, 136, w);
}

}  // namespace veldra::test
