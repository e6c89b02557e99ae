// Start values of every run, set after the zeroing of the state and before
// the option words are decoded.
#include "core/text.hpp"
#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Moves the trailing blanks of a name to its front, so that names written
// left-justified and right-justified compare equal afterwards.
void right_adjust(Word& w) {
  const std::string_view t = w.trimmed();
  const std::size_t pad = static_cast<std::size_t>(Word::length) - t.size();
  Word r;
  for (std::size_t i = 0; i < t.size(); ++i) r.c[pad + i] = t[i];
  w = r;
}

}  // namespace

void set_default_values() {
  WARNED = false;
  ICEFREE.fill(1.0);
  LAYHMIN = 1.0e10;
  SEGLENMIN = 1.0e10;
  ZLOW.fill(-1000.0);

  const Text<10> blank10;
  const Text<10> missing("     m    ");
  CELLLAB3.fill(blank10);
  CELLLAB1.fill(blank10);
  CELLLAB2.fill(missing);

  for (Word& w : CONSTNAME) right_adjust(w);
  for (Word& w : DERIVNAME) right_adjust(w);
  for (Word& w : AVVAR) right_adjust(w);

  if (HEADLN.extent(1) >= 11) HEADLN(11) = Text<72>();
}

}  // namespace veldra
