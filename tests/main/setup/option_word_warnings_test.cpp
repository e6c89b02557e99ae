// Warnings of probably misspelt option words: one table of words written on
// their cards and the warning each gives (or none), in the warning file and
// on the console alike; the word keeps its meaning.
#include <functional>
#include <string>

#include "main/setup/initial_state_fixture.hpp"

namespace veldra {
namespace {

using testing_support::InitialStateTest;
using test::ModelInput;

// The warning is kept without its line end, which the test adds. It is a string and not a plain
// pointer because several rows join it from pieces.
struct WarningCase {
  const char* what;
  std::function<void(ModelInput&)> set;
  std::string warning;  // empty: no warning
};

// The common middle of the warnings for on/off words. Each row adds the word it is taken as: OFF
// for most of them, but ON for the card 16 word, where a misspelling leaves the input on.
const char* const kSwitchRule = " is none of \"      ON\", \"     OFF\" and blank; it is taken as ";

// On/off words are warned of when they are none of the accepted forms. Words with named keywords
// are warned of only when close to one: "    MAMM" is two letters from "    MANN" and gives
// nothing. A letter added or dropped counts as one character even though it shifts the others: "
// DETAILS" is one away from "  DETAIL".
const WarningCase kCases[] = {
    {"a right-justified switch word", [](ModelInput& m) { m.waterbodies[0].volume_balance = "ON"; },
     ""},
    {"a blank switch word", [](ModelInput& m) { m.waterbodies[0].volume_balance = "        "; }, ""},
    {"a left-justified switch word",
     [](ModelInput& m) { m.waterbodies[0].volume_balance = "ON      "; },
     std::string("Warning: card 15, waterbody 1: WBSW15A = \"ON      \"") + kSwitchRule +
         "\"     OFF\""},
    {"a misspelt input-off word keeps the input",
     [](ModelInput& m) { m.waterbodies[0].wind_input = "     0FF"; },
     std::string("Warning: card 16, waterbody 1: WBSW16A = \"     0FF\"") + kSwitchRule +
         "\"      ON\""},
    {"a branch switch", [](ModelInput& m) { m.branches[0].inflow_interpolate = "     YES"; },
     std::string("Warning: card 17, branch 1: BRSW17A = \"     YES\"") + kSwitchRule +
         "\"     OFF\""},
    {"a single switch word", [](ModelInput& m) { m.time_series.word = "      0N"; },
     std::string("Warning: card 73: TSWORD = \"      0N\"") + kSwitchRule + "\"     OFF\""},
    {"one keyword of several, exactly", [](ModelInput& m) { m.printer = "      IV"; }, ""},
    {"a printer word one letter short", [](ModelInput& m) { m.printer = "       V"; },
     "Warning: card 65: PRINTWORD = \"       V\" differs from the keyword \"      IV\" in one "
     "character (the keywords of card 65: \"      II\", \"     III\", \"      IV\"; any other "
     "word: no printer control)"},
    {"a scheme in other letter case", [](ModelInput& m) { m.waterbodies[0].scheme = "Ultimate"; },
     "Warning: card 20, waterbody 1: WBSCHEME = \"Ultimate\" differs from the keyword "
     "\"ULTIMATE\" only in letter case or justification (the keywords of card 20: \"  UPWIND\", "
     "\"ULTIMATE\"; any other word: higher-order face values without the limiter)"},
    {"a water type left-justified", [](ModelInput& m) { m.waterbodies[0].water_type = "FRESH   "; },
     "Warning: card 14, waterbody 1: WBWATERTYPE = \"FRESH   \" differs from the keyword \"   "
     "FRESH\" only in letter case or justification (the keywords of card 14: \"   FRESH\", \"    "
     "SALT\"; any other word: neither fresh nor salt water)"},
    {"a keyword with one letter more", [](ModelInput& m) { m.waterbodies[0].ice_detail = " DETAILS"; },
     "Warning: card 19, waterbody 1: WBSW19B = \" DETAILS\" differs from the keyword \"  DETAIL\" "
     "in one character (the keywords of card 19: \"  DETAIL\"; any other word: no detailed heat "
     "balance of the ice)"},
    {"a gate direction one letter off",
     [](ModelInput& m) {
       // The word needs a gate to stand on, so one is created first; the pump row does the same.
       m.gates.resize(1);
       m.gates[0].direction = "    DOWM";
     },
     "Warning: card 31, gate 1: GATEDIR = \"    DOWM\" differs from the keyword \"    DOWN\" in "
     "one character (the keywords of card 31: \"    DOWN\"; any other word: the controlling level "
     "at the upstream segment)"},
    {"a pump placement one letter short",
     [](ModelInput& m) {
       m.pumps.resize(1);
       m.pumps[0].placement = "  DENSTY";
     },
     "Warning: card 37, pump 1: PUMPPLACE = \"  DENSTY\" differs from the keyword \" DENSITY\" in "
     "one character (the keywords of card 37: \" SPECIFY\", \" DENSITY\"; any other word: spread "
     "over the whole water column)"},
    {"a gate in its crest mode", [](ModelInput& m) {
       // The word goes into the mode and the direction keeps its built value, so the row shows
       // that neither gives a warning.
       m.gates.resize(1);
       m.gates[0].mode = "     ZGT";
     }, ""},
    {"another word far from every keyword",
     [](ModelInput& m) { m.waterbodies[0].heat_exchange = "     EQT"; }, ""},
    {"a word two letters off", [](ModelInput& m) { m.waterbodies[0].friction_word = "    MAMM"; },
     ""},
};

class OptionWordWarningsTest : public InitialStateTest {};

TEST_F(OptionWordWarningsTest, EachWordGivesItsWarningOrNone) {
  for (const WarningCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ModelInput m;
    c.set(m);
    // The start must succeed, and the next line asks that nothing has been warned of yet. What is
    // captured below then comes from the one call under test.
    ASSERT_FALSE(start(m, false).has_value());
    ASSERT_FALSE(WARNED);
    // The capture opens after the start, so its console output is not mixed in, and it is closed
    // again before the comparisons.
    testing::internal::CaptureStdout();
    warn_of_unmatched_option_words();
    const std::string console = testing::internal::GetCapturedStdout();
    // Closing the unit puts the whole text on disk before it is read back.
    close_unit(WRNUNIT);
    const std::string file = test::read_file("vd.wrn");
    const std::string expected = c.warning.empty() ? "" : c.warning + "\n";
    // Console and file are compared for equality, not searched, so a second warning or any extra
    // text fails the row, and a row without a warning requires both to be empty.
    EXPECT_EQ(console, expected);
    EXPECT_EQ(file, expected);
    // The flag must agree with the text: set when a warning was written and still false when none
    // was.
    EXPECT_EQ(WARNED, !c.warning.empty());
  }
}

}  // namespace
}  // namespace veldra
