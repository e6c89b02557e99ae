// Start values of every run, set after the zeroing of the state and before
// the option words are decoded.
#include "core/text.hpp"
#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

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

  // Names written left-justified and right-justified compare equal.
  for (Word& w : CONSTNAME) w = right_adjusted(w);
  for (Word& w : DERIVNAME) w = right_adjusted(w);
  for (Word& w : AVVAR) w = right_adjusted(w);

  if (HEADLN.extent(1) >= 11) HEADLN(11) = Text<72>();
}

}  // namespace veldra
