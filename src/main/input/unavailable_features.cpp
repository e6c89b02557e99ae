/*
 * Turns a set restart flag into a fatal report naming the card; with both flags clear, the checks
 * simply return.
 */
#include "main/input/unavailable_features.hpp"

#include <string>

#include "main/input/control_cards.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Relies on refuse_control_input never returning: coming back from a [[noreturn]] function is
// undefined behaviour.
[[noreturn]] void refuse(const std::string& card, const std::string& what) {
  cards::refuse_control_input(card, what + ": not available in this version of the model");
}

}  // namespace

void refuse_restart_input() {
  if (RSTREAD) refuse("card 82", "the run starts from a restart file (RSTRDWORD)");
}

void refuse_unavailable_features() {
  if (RSTWRITE) refuse("card 82", "restart files are asked for (RSTWRWORD)");
}

}  // namespace veldra
