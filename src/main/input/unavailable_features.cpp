#include "main/input/unavailable_features.hpp"

#include <string>

#include "main/input/control_cards.hpp"
#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

[[noreturn]] void refuse(const std::string& card, const std::string& what) {
  cards::refuse_control_input(card, what + ": not available in this version of the model");
}

// The waterbody of the branch that holds segment s (0 when none does).
int waterbody_of_segment(int s) {
  const int b = branch_holding_segment(s);
  return b > 0 ? waterbody_holding_branch(b) : 0;
}

}  // namespace

void refuse_restart_input() {
  if (RSTREAD) refuse("card 82", "the run starts from a restart file (RSTRDWORD)");
}

void refuse_unavailable_features() {
  if (RSTWRITE) refuse("card 82", "restart files are asked for (RSTWRWORD)");

  for (int w = 1; w <= NWBOD; ++w) {
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      const int up = BRCARD3(b) < 0 ? -BRCARD3(b) : BRCARD3(b);
      const int dn = BRCARD4(b);
      for (int s : {up, dn}) {
        if (s <= 1) continue;  // 0: no junction; -1: a head file
        const int other = waterbody_of_segment(s);
        if (other != 0 && other != w)
          refuse("card 12, branch " + std::to_string(b),
                 "a junction with segment " + std::to_string(s) + " of waterbody " +
                     std::to_string(other));
      }
    }
  }

  if (WDOUTON) refuse("card 78", "withdrawal outputs (WDOUTWORD)");
  if (ANYNONFIXED) refuse("card 42", "withdrawals whose elevation is not \"   FIXED\" (WDELTYPE)");
  if (TTCTRLON) refuse("card 46", "blending groups of several withdrawals (WDGROUP)");
  if (AVOIDON) refuse("card 56", "avoidance rules (AVOIDWORD)");
}

}  // namespace veldra
