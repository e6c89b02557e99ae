#include "main/input/unavailable_features.hpp"

#include <string>

#include "kinetics/kinetics.hpp"
#include "main/input/control_cards.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

[[noreturn]] void refuse(const std::string& card, const std::string& what) {
  cards::refuse_control_input(card, what + ": not available in this version of the model");
}

// A short name of the control file without its blanks.
std::string name_of(const Word& w) {
  std::string s(w.trimmed());
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// The constituents, compartments and derived quantities whose kinetics this
// version does not compute, when the control file computes one of them.
void refuse_unavailable_kinetics() {
  for (int c = 1; c <= NCONST; ++c) {
    if (!constituent_computed(c)) continue;
    const ConstituentEntry e = constituent_entry(c);
    if (!e.available)
      refuse("card 86, constituent " + std::to_string(c),
             std::string(e.kind) + " (" + name_of(CONSTNAME(c)) + ")");
  }
  for (int w = 1; w <= NWBOD; ++w) {
    const std::string wb = ", waterbody " + std::to_string(w);
    for (int g = 1; g <= NEPIG; ++g)
      if (EPIONWB(w, g))
        refuse("card 94, epiphyton group " + std::to_string(g) + wb, "epiphyton (EPIWBSW)");
    if (SEDWB(w)) refuse("card 122" + wb, "the sediment compartment (SEDWORD1)");
    for (int j = 1; j <= NDERIV; ++j)
      if (DERIVWBSW(j, w) == "      ON")
        refuse("card 86, derived quantity " + std::to_string(j) + wb,
               "derived quantities (" + name_of(DERIVNAME(j)) + ")");
  }
}

}  // namespace

void refuse_restart_input() {
  if (RSTREAD) refuse("card 82", "the run starts from a restart file (RSTRDWORD)");
}

void refuse_unavailable_features() {
  if (RSTWRITE) refuse("card 82", "restart files are asked for (RSTWRWORD)");

  if (WQON) refuse_unavailable_kinetics();
}

}  // namespace veldra
