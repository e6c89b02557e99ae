// Initial-condition switches: the source of every initial value, the
// profile-file switches of each waterbody, and the values refused on a fresh
// run.
#include <gtest/gtest.h>

#include <string>

#include "core/fatal.hpp"
#include "main/input/startup.hpp"
#include "state/model_state.hpp"
#include "support/model_storage.hpp"

namespace veldra {
namespace {

// Switch words are compared as whole 8-character texts, so the blanks in front matter: the table
// below has "ON      " and "      on" both counting as off.
constexpr const char* ON = "      ON";
constexpr const char* OFF = "     OFF";

// Waterbody 1 holds the values under test; waterbody 2 has every value 0
// (uniform) and every word on, so both its switches stay off.
struct Case {
  // A case names just the fields that differ from the defaults. Designated initializers have to
  // follow the order of declaration, so moving a field here can break the table below.
  const char* name;
  // inputs of waterbody 1
  double temperature = 10.0;
  const char* sed_word = OFF;
  double sediment = 0.0;
  // With 0 groups the epiphyton arrays still hold one placeholder group, which must neither set a
  // switch nor be refused.
  int nepig = 1;
  const char* epi_word = OFF;
  double epiphyton = 0.0;
  const char* tag = OFF;  // CONSTTAG of constituent 2
  double conc = 0.0;      // CONSTINIT(2, 1)
  bool wq = true;         // CONSTWORD "      ON"
  bool restart = false;   // RSTRDWORD "      ON"
  // expected flags (uniform, vertical, longitudinal) as "UVL" letters or '-'
  const char* t = "U--";
  // Sediment and epiphyton expect no flag by default because their words are off. A constituent
  // differs: with its tag off, a value of 0 or more still counts as uniform.
  const char* sed = "---";
  const char* epi = "---";
  const char* c = "U--";
  bool vpr = false, lpr = false;
  // A null pointer means that the stage must finish and the flags are compared.
  const char* refusal = nullptr;  // the start of the report
};

void set_up(const Case& c) {
  test::allocate_model({.NWBOD = 2, .NBRAN = 2, .NSEG = 8, .NLAY = 4, .MXBSTR = 1, .NEPIG = c.nepig});
  RSTRDWORD = c.restart ? ON : OFF;
  CONSTWORD = c.wq ? ON : OFF;
  for (int jc = 1; jc <= NCONST; ++jc) {
    // Every constituent starts switched on with the value 0, so that only constituent 2 of
    // waterbody 1 can ask for a profile file.
    CONSTTAG(jc) = ON;
    CONSTNAME(jc) = "     CST";
    for (int w = 1; w <= 2; ++w) CONSTINIT(jc, w) = 0.0;
  }
  CONSTNAME(2) = "    GEN1";
  for (int w = 1; w <= 2; ++w) {
    WBTINIT(w) = 0.0;
    SEDWORD1(w) = ON;
    SEDINIT(w) = 0.0;
    // Runs to NEPIM and not to NEPIG, so that the placeholder group of a model without epiphyton
    // gets values too.
    for (int g = 1; g <= NEPIM; ++g) {
      EPIWBSW(w, g) = ON;
      EPIINIT(w, g) = 0.0;
    }
  }
  // The values under test go in last, as the loops above would overwrite them.
  WBTINIT(1) = c.temperature;
  SEDWORD1(1) = c.sed_word;
  SEDINIT(1) = c.sediment;
  EPIWBSW(1, 1) = c.epi_word;
  EPIINIT(1, 1) = c.epiphyton;
  CONSTTAG(2) = c.tag;
  CONSTINIT(2, 1) = c.conc;
  // Switches left set by an earlier run of the stage must be cleared.
  VPRFWB.fill(true);
  LPRFWB.fill(true);
  // An arbitrary mark: the test expects LWB to be still 17 afterwards, so the stage must not use
  // this global as its loop index.
  LWB = 17;
}

// Each flag has its own position, so two flags set at once show up, for example as "UV-".
std::string flags(bool a, bool b, bool c) {
  return std::string(a ? "U" : "-") + (b ? "V" : "-") + (c ? "L" : "-");
}

TEST(InitialConditionSwitches, FlagRuleSwitchesAndRefusals) {
  // The comparison with -1 has to be exact: -1.0 selects the vertical profile, and the very next
  // double below it already selects the longitudinal one. A tolerance would break this case.
  const double below = -1.0000000000000002;  // the next double below -1
  // Values between -1 and 0 select no source. For temperature that is refused on a fresh run even
  // with constituents off; for the others it is refused only when their word is on and
  // constituents are simulated. A restart refuses no such temperature and leaves both profile-file
  // switches off, though the flags of the single values stay set.
  const Case cases[] = {
      {.name = "temperature 0 is uniform", .temperature = 0.0},
      {.name = "temperature -1 vertical", .temperature = -1.0, .t = "-V-", .vpr = true},
      {.name = "temperature -1.5 longitudinal", .temperature = -1.5, .t = "--L", .lpr = true},
      {.name = "just below -1 is longitudinal", .temperature = below, .t = "--L", .lpr = true},
      {.name = "temperature -0.5 on a restart selects nothing", .temperature = -0.5,
       .restart = true, .t = "---"},
      {.name = "temperature -0.5 refused on a fresh run", .temperature = -0.5, .t = "---",
       .refusal = "Fatal error: file \"vd_con.npt\", card 14, waterbody 1: initial temperature "
                  "WBTINIT = -0.5 selects no initial source (0 or more: a uniform value, -1: "
                  "the vertical-profile file, below -1: the longitudinal-profile file)"},
      {.name = "temperature -0.5 refused also without constituents", .temperature = -0.5,
       .wq = false, .t = "---",
       .refusal = "Fatal error: file \"vd_con.npt\", card 14, waterbody 1: initial temperature "
                  "WBTINIT = -0.5 selects"},
      {.name = "sediment on at -1", .sed_word = ON, .sediment = -1.0, .sed = "-V-", .vpr = true},
      {.name = "sediment on at -2", .sed_word = ON, .sediment = -2.0, .sed = "--L", .lpr = true},
      {.name = "sediment on at 3", .sed_word = ON, .sediment = 3.0, .sed = "U--"},
      {.name = "sediment word off at -1", .sed_word = OFF, .sediment = -1.0},
      {.name = "sediment word left-justified", .sed_word = "ON      ", .sediment = -1.0},
      {.name = "sediment word in lower case", .sed_word = "      on", .sediment = -1.0},
      {.name = "sediment -0.5 refused", .sed_word = ON, .sediment = -0.5,
       .refusal = "Fatal error: file \"vd_con.npt\", card 122, waterbody 1: initial sediment "
                  "SEDINIT = -0.5 selects"},
      {.name = "sediment -0.5 without constituents", .sed_word = ON, .sediment = -0.5,
       .wq = false},
      {.name = "sediment -0.5 with its word off", .sed_word = OFF, .sediment = -0.5},
      {.name = "epiphyton on at -2", .epi_word = ON, .epiphyton = -2.0, .epi = "--L",
       .lpr = true},
      {.name = "epiphyton on at 0", .epi_word = ON, .epiphyton = 0.0, .epi = "U--"},
      {.name = "epiphyton word off at -1", .epi_word = OFF, .epiphyton = -1.0},
      {.name = "no epiphyton group: the placeholder sets nothing", .nepig = 0, .epi_word = ON,
       .epiphyton = -1.0},
      {.name = "no epiphyton group: the placeholder is not refused", .nepig = 0,
       .epi_word = ON, .epiphyton = -0.5},
      {.name = "epiphyton -0.25 refused", .epi_word = ON, .epiphyton = -0.25,
       .refusal = "Fatal error: file \"vd_con.npt\", card 96, waterbody 1, epiphyton group 1: "
                  "initial epiphyton EPIINIT = -0.25 selects"},
      {.name = "constituent off at 5 is still uniform", .tag = OFF, .conc = 5.0},
      {.name = "constituent off at -1", .tag = OFF, .conc = -1.0, .c = "---"},
      {.name = "constituent off at -2", .tag = OFF, .conc = -2.0, .c = "---"},
      {.name = "constituent off at -0.5 not refused", .tag = OFF, .conc = -0.5, .c = "---"},
      {.name = "constituent on at -1 without constituents", .tag = ON, .conc = -1.0,
       .wq = false, .c = "-V-", .vpr = true},
      {.name = "temperature -1 and constituent -2", .temperature = -1.0, .tag = ON,
       .conc = -2.0, .t = "-V-", .c = "--L", .vpr = true, .lpr = true},
      {.name = "constituent -0.5 refused", .tag = ON, .conc = -0.5, .c = "---",
       .refusal = "Fatal error: file \"vd_con.npt\", card 86.4, waterbody 1, constituent 2 "
                  "(GEN1): initial concentration CONSTINIT = -0.5 selects"},
      {.name = "constituent -0.5 without constituents", .tag = ON, .conc = -0.5, .wq = false,
       .c = "---"},
      {.name = "a restart keeps the flags but opens no profile file", .temperature = -1.0,
       .tag = ON, .conc = -2.0, .restart = true, .t = "-V-", .c = "--L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Allocates the model again and sets the inputs anew, so the cases do not depend on their
    // order.
    set_up(c);
    if (c.refusal != nullptr) {
      try {
        set_initial_condition_switches();
        ADD_FAILURE() << "no fatal report";
      } catch (const FatalError& e) {
        EXPECT_EQ(e.status(), 1);
        const std::string start = c.refusal;
        // Compares the start alone, as several expected texts break off after "selects".
        EXPECT_EQ(std::string(e.report()).substr(0, start.size()), start);
      }
      // Flags are not compared after a refusal, so the letters given in a refused case have no
      // effect.
      continue;
    }
    set_initial_condition_switches();
    EXPECT_EQ(RSTREAD, c.restart);
    EXPECT_EQ(WQON, c.wq);
    EXPECT_EQ(flags(TUNIFWB(1), TVPRFWB(1), TLPRFWB(1)), c.t);
    EXPECT_EQ(flags(SEDUNIFWB(1), SEDVPRFWB(1), SEDLPRFWB(1)), c.sed);
    EXPECT_EQ(flags(EPIINITSWA(1, 1), EPIINITSWB(1, 1), EPIINITSWC(1, 1)), c.epi);
    EXPECT_EQ(flags(CINITSWA(2, 1), CINITSWB(2, 1), CINITSWC(2, 1)), c.c);
    // The two file switches gather the needs of all values in the waterbody: temperature -1
    // together with constituent -2 turns on both.
    EXPECT_EQ(VPRFWB(1), c.vpr);
    EXPECT_EQ(LPRFWB(1), c.lpr);
    // Waterbody 2: every value uniform, every word on.
    EXPECT_EQ(flags(TUNIFWB(2), TVPRFWB(2), TLPRFWB(2)), "U--");
    EXPECT_EQ(flags(SEDUNIFWB(2), SEDVPRFWB(2), SEDLPRFWB(2)), "U--");
    // Group 1 of waterbody 2 is on with value 0, yet without a real group it must stay without a
    // flag.
    EXPECT_EQ(flags(EPIINITSWA(2, 1), EPIINITSWB(2, 1), EPIINITSWC(2, 1)),
              NEPIG >= 1 ? "U--" : "---");
    // set_up left both switches of this waterbody true, so false here shows that the stage clears
    // them even where no value asks for a profile.
    EXPECT_FALSE(VPRFWB(2));
    EXPECT_FALSE(LPRFWB(2));
    EXPECT_EQ(LCN, NCONST + 1);
    EXPECT_EQ(LWB, 17);
  }
}

}  // namespace
}  // namespace veldra
