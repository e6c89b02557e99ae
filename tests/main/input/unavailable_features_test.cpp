// A control file that asks for what this version does not simulate ends the
// run at start-up with a report naming the card, instead of running on
// without it.
#include "main/input/unavailable_features.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/fatal.hpp"
#include "support/input_builder.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

// One row of the table below. `edit` turns on a single feature in an otherwise plain model, and
// `expected` decides which way the test goes: text there means a refusal whose report must contain
// it.
struct Case {
  const char* name;
  std::function<void(ModelInput&)> edit;
  const char* expected;  // part of the report; empty: accepted
};

// Constituents on and position p computed.
std::function<void(ModelInput&)> computing(int p) {
  // p is captured by value because the returned function is stored in a Case and runs long after
  // this call has ended.
  return [p](ModelInput& m) {
    m.constituents_word = test::ON;
    m.constituents[p].active = test::ON;
  };
}

// Holds no state of its own; what a test needs comes from its Case and the model it builds.
class UnavailableFeatures : public ::testing::TestWithParam<Case> {};

// The order matters: `refuse_unavailable_features()` takes no arguments and judges the run state,
// so the edit must be made before ModelRun is built from the model, and the check comes after.
// ModelRun stays outside the try block, so a failure during set-up fails the test and cannot pass
// for the expected refusal.
TEST_P(UnavailableFeatures, AreRefusedNamingTheirCard) {
  const Case& c = GetParam();
  ModelInput m = test::model_with(1, 2, 6, 12);
  c.edit(m);
  ModelRun run(std::string("unavailable_") + c.name, m);
  // Made a string first, since comparing two `const char*` values would compare addresses, not
  // text.
  if (std::string(c.expected).empty()) {
    EXPECT_NO_THROW(refuse_unavailable_features());
    return;
  }
  try {
    refuse_unavailable_features();
    // Reached only when nothing was thrown. FAIL records the failure and returns, so the handler
    // below is not entered.
    FAIL() << "accepted";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), kExitInputOutput);
    const std::string report(e.report());
    // Two separate searches, so the wording between the card and the reason may change without
    // breaking the test. Of the rows below, only "restart_write" gets here.
    EXPECT_NE(report.find(c.expected), std::string::npos) << report;
    EXPECT_NE(report.find("not available in this version"), std::string::npos) << report;
  }
}

// The row name becomes part of both the test name and the run's name ("plain" gives
// "unavailable_plain"), so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, UnavailableFeatures,
    ::testing::Values(
        Case{"plain", [](ModelInput&) {}, ""},
        Case{"fixed_withdrawal", [](ModelInput& m) { m.withdrawals.resize(1); }, ""},
        Case{"restart_write", [](ModelInput& m) { m.restart.write = test::ON; }, "card 82"},
        // Gates, spillways, pipes and pumps are simulated.
        Case{"gate", [](ModelInput& m) { m.gates.resize(1); }, ""},
        Case{"spillway", [](ModelInput& m) { m.spillways.resize(1); }, ""},
        Case{"pipe", [](ModelInput& m) { m.pipes.resize(1); }, ""},
        Case{"pump", [](ModelInput& m) { m.pumps.resize(1); }, ""},
        Case{"constituents", [](ModelInput& m) { m.constituents_word = test::ON; }, ""},
        Case{"solids_generics_and_salinity",
             [](ModelInput& m) {
               m.constituents_word = test::ON;
               m.generics.resize(2);
               m.solids.resize(1);
               // One position for salinity, two for the generics and one for the solids: 1 + 2 + 1
               // = 4.
               for (int p = 1; p <= 4; ++p) m.constituents[p].active = test::ON;
             },
             ""},
        // Every constituent, compartment and derived quantity is simulated:
        // with no groups the single constituents take positions 2 (PO4) to
        // 15 (ZOO).
        Case{"phosphate", computing(2), ""},
        Case{"organic_matter", computing(9), ""},
        Case{"dissolved_oxygen", computing(12), ""},
        Case{"inorganic_carbon", computing(13), ""},
        Case{"alkalinity", computing(14), ""},
        Case{"zooplankton", computing(15), ""},
        Case{"algae",
             [](ModelInput& m) {
               m.algae.resize(1);
               // The numbering listed above holds only without groups, so with an algal group
               // present 12 need not mean dissolved oxygen.
               computing(12)(m);
             },
             ""},
        Case{"cbod",
             [](ModelInput& m) {
               m.cbod.resize(2);
               computing(13)(m);
             },
             ""},
        Case{"epiphyton",
             [](ModelInput& m) {
               m.constituents_word = test::ON;
               m.epiphyton.resize(1);
               m.epiphyton[0].compute = test::ON;
             },
             ""},
        Case{"sediment",
             [](ModelInput& m) {
               m.constituents_word = test::ON;
               m.waterbodies[0].kinetics.SEDWORD1 = test::ON;
             },
             ""},
        Case{"derived_quantity",
             [](ModelInput& m) {
               m.constituents_word = test::ON;
               m.derived[18].word = test::ON;
             },
             ""},
        Case{"ph",
             [](ModelInput& m) {
               m.constituents_word = test::ON;
               m.derived[20].word = test::ON;
             },
             ""},
        Case{"constituents_off",
             [](ModelInput& m) {
               // Here `constituents_word` is not set, unlike in the rows above: selections made
               // without it must not cause a refusal either.
               m.waterbodies[0].kinetics.SEDWORD1 = test::ON;
               m.derived[20].word = test::ON;
               m.constituents[2].active = test::ON;
             },
             ""},
        // Withdrawal outputs and selective withdrawal are simulated.
        Case{"withdrawal_output",
             [](ModelInput& m) {
               m.withdrawals.resize(1);
               m.withdrawal_output.word = test::ON;
               m.withdrawal_output.segments = {5};
             },
             ""},
        Case{"floating_withdrawal",
             [](ModelInput& m) {
               m.withdrawals.resize(1);
               // Option words fill eight columns, right-justified: three blanks and five letters.
               m.withdrawals[0].elevation_type = "   FLOAT";
               m.blend_times = {0.25};
             },
             ""},
        Case{"blending_group_with_avoidance",
             [](ModelInput& m) {
               m.withdrawals.resize(2);
               m.withdrawals[0].group = 1;
               // Sharing group number 1 is what makes the two withdrawals one blending group.
               m.withdrawals[1].group = 1;
               m.withdrawals[1].elevation_type = "   SLIDE";
               m.blend_times = {0.25};
               m.constituents_word = test::ON;
               m.constituents[1].active = test::ON;
               m.avoid_word = test::ON;
               m.avoidance_rules.resize(1);
               m.avoidance_rules[0].quantity = "TDS";
             },
             ""}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(UnavailableFeatures, RestartInputIsRefusedAtStartUp) {
  ModelInput m = test::model_with(1, 1, 6, 12);
  m.restart.read = test::ON;
  try {
    // Building the run must itself throw here, so it sits inside the try block and the check is
    // never called directly.
    ModelRun run("unavailable_restart_read", m);
    FAIL() << "accepted";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), kExitInputOutput);
    EXPECT_NE(std::string(e.report()).find("card 82: the run starts from a restart file"),
              std::string::npos)
        << e.report();
  }
}

// Branches joined across waterbodies are simulated: a river continuing into a
// lake of another waterbody starts.
TEST(UnavailableFeatures, JunctionWithAnotherWaterbodyIsNotRefused) {
  ModelInput m = test::model_with(2, 1, 6, 12);
  // Must come before ModelRun, which is built from the model as it stands then.
  test::chain_branches(m);
  ModelRun run("unavailable_two_waterbodies", m);
  EXPECT_NO_THROW(refuse_unavailable_features());
}

}  // namespace
}  // namespace veldra
