/*
 * Collects named blocks of values and renders them on request as the lines of one profile file,
 * each block a card that a test can find by its number. The file names come from the cards of the
 * model's own control file, so a saved file lands where the run looks for it.
 */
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
    f.add_card("BLOCK " + std::to_string(n + 1),
               {"", Line().a("LAYERS").text("  " + b.name, 64).str()}, [&] {
                 const std::string label = format_text(b.name.substr(0, 8), 8);
                 std::size_t i = 0;
                 // Tested at the end so that an empty block still gets one line with its label; 20
                 // values give lines of 9, 9 and 2.
                 do {
                   Line l(label);
                   for (int k = 0; k < kPerLine && i < b.values.size(); ++k, ++i) l.f(b.values[i]);
                   f.add(l);
                 } while (i < b.values.size());
               });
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
