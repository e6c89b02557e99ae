// The restart and constituents switches, and the source of every initial
// value of the control file.
//
// An initial value v selects its source: v >= 0 a uniform value, v = -1
// exactly the waterbody's vertical-profile file, v < -1 its longitudinal-
// profile file. The sediment and each epiphyton group take part only when
// their word is "      ON"; a constituent's uniform value counts whatever its
// word, its profile values only when its word is "      ON". A waterbody
// opens a profile file when any of its quantities selects it.
//
// On a fresh run a value strictly between -1 and 0 selects nothing and would
// leave the quantity without an initial value: it is refused for every
// quantity that is computed. On a restart the state comes from the restart
// file and no initial-profile file is opened.
#include <string>
#include <string_view>

#include "main/input/control_cards.hpp"
#include "main/input/control_input.hpp"
#include "main/input/startup.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr const char* kOn = "      ON";

struct Source {
  bool uniform, vertical, longitudinal;
};

// The initial-value rule; `used` false gives no source at all.
Source source_of(double v, bool used) {
  return {used && v >= 0.0, used && v == -1.0, used && v < -1.0};
}

bool selects_nothing(double v) { return v > -1.0 && v < 0.0; }

// " (NAME)" for a constituent name, blanks removed; empty for a blank name.
std::string name_part(std::string_view name) {
  const auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = name.find_last_not_of(' ');
  return " (" + std::string(name.substr(first, last - first + 1)) + ")";
}

[[noreturn]] void refuse(const std::string& where, const std::string& what, double v) {
  cards::refuse_control_input(where, what + " = " + cards::show(v) +
                                         " selects no initial source (0 or more: a uniform "
                                         "value, -1: the vertical-profile file, below -1: the "
                                         "longitudinal-profile file)");
}

// Fresh run: every quantity in use needs a source.
void check_fresh_run_values() {
  const bool wq = WQON;
  for (int w = 1; w <= NWBOD; ++w) {
    const std::string wb = "waterbody " + std::to_string(w);
    if (selects_nothing(WBTINIT(w)))
      refuse("card 14, " + wb, "initial temperature WBTINIT", WBTINIT(w));
    if (wq && SEDWORD1(w) == kOn && selects_nothing(SEDINIT(w)))
      refuse("card 122, " + wb, "initial sediment SEDINIT", SEDINIT(w));
    for (int g = 1; g <= NEPIG && g <= NEPIM; ++g) {
      if (wq && EPIWBSW(w, g) == kOn && selects_nothing(EPIINIT(w, g)))
        refuse("card 96, " + wb + ", epiphyton group " + std::to_string(g),
               "initial epiphyton EPIINIT", EPIINIT(w, g));
    }
    for (int jc = 1; jc <= NCONST; ++jc) {
      if (wq && CONSTTAG(jc) == kOn && selects_nothing(CONSTINIT(jc, w)))
        refuse("card 86.4, " + wb + ", constituent " + std::to_string(jc) +
                   name_part(CONSTNAME(jc).view()),
               "initial concentration CONSTINIT", CONSTINIT(jc, w));
    }
  }
}

}  // namespace

void mark_sediment_profile_files() {
  if (SEDVPRFWB(LWB)) VPRFWB(LWB) = true;
  if (SEDLPRFWB(LWB)) LPRFWB(LWB) = true;
}

void set_initial_condition_switches() {
  for (int w = 1; w <= NWBOD; ++w) {
    VPRFWB(w) = false;
    LPRFWB(w) = false;
  }
  RSTREAD = RSTRDWORD == kOn;
  WQON = CONSTWORD == kOn;

  const int saved_lwb = LWB;
  for (int w = 1; w <= NWBOD; ++w) {
    const Source t = source_of(WBTINIT(w), true);
    TUNIFWB(w) = t.uniform;
    TVPRFWB(w) = t.vertical;
    TLPRFWB(w) = t.longitudinal;

    const Source s = source_of(SEDINIT(w), SEDWORD1(w) == kOn);
    SEDUNIFWB(w) = s.uniform;
    SEDVPRFWB(w) = s.vertical;
    SEDLPRFWB(w) = s.longitudinal;

    // Groups beyond NEPIG (the placeholder column read when there is no
    // epiphyton group) select nothing.
    for (int g = 1; g <= NEPIM; ++g) {
      const Source e = source_of(EPIINIT(w, g), g <= NEPIG && EPIWBSW(w, g) == kOn);
      EPIINITSWA(w, g) = e.uniform;
      EPIINITSWB(w, g) = e.vertical;
      EPIINITSWC(w, g) = e.longitudinal;
      if (e.vertical) VPRFWB(w) = true;
      if (e.longitudinal) LPRFWB(w) = true;
    }

    for (LCN = 1; LCN <= NCONST; ++LCN) {
      const double v = CONSTINIT(LCN, w);
      const bool on = CONSTTAG(LCN) == kOn;
      CINITSWA(LCN, w) = v >= 0.0;
      CINITSWB(LCN, w) = on && v == -1.0;
      CINITSWC(LCN, w) = on && v < -1.0;
      if (CINITSWB(LCN, w)) VPRFWB(w) = true;
      if (CINITSWC(LCN, w)) LPRFWB(w) = true;
    }

    if (TVPRFWB(w)) VPRFWB(w) = true;
    if (TLPRFWB(w)) LPRFWB(w) = true;
    LWB = w;
    mark_sediment_profile_files();
  }
  LWB = saved_lwb;

  if (RSTREAD) {
    for (int w = 1; w <= NWBOD; ++w) {
      VPRFWB(w) = false;
      LPRFWB(w) = false;
    }
  } else {
    check_fresh_run_values();
  }
}

}  // namespace veldra
