// The start-up refuses, naming card, item and value, a temperature curve of a
// process that runs whose fractions are not strictly between 0 and 1 or
// whose two fractions or two temperatures are equal, a negative settling
// velocity of a computed generic constituent or suspended-solids group, a
// negative temperature coefficient of a computed generic constituent, the
// zero divisors of the algal, epiphyton and sediment kinetics, an
// ammonium-preference option other than 1 or 2 (and option 2 without a
// positive half-saturation), and a negative branch slope under a river
// reaeration formula that takes its root; the coefficients of groups and
// processes that do not run are not looked at. A reaeration card that
// selects no formula, or whose coefficients are read in hundredths, is
// warned of.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/fatal.hpp"
#include "state/model_state.hpp"
#include "support/input_builder.hpp"
#include "support/program_runner.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

// One row of the table. The edit changes the base model in place before the run, and expected is
// looked up as a substring of the report, so a row may quote just the head of a message. The colon
// in "NITKC2 = 1:" ends the number there, so that a value such as 1.5 would not match.
struct Case {
  const char* name;
  std::function<void(ModelInput&)> edit;
  const char* expected;  // part of the report; empty: accepted
};

// Constituents on with one generic constituent, one suspended-solids group,
// two algal groups, one epiphyton group and one CBOD group; only the
// generic constituent is computed.
ModelInput base_model() {
  ModelInput m = test::model_with(1, 1, 4, 8);
  m.constituents_word = test::ON;
  // There are two generic constituents, although one is computed, so that a row can spoil the
  // second while it is off, or switch it on first.
  m.generics.resize(2);
  m.solids.resize(1);
  m.algae.resize(2);
  m.epiphyton.resize(1);
  m.cbod.resize(1);
  // Subscript 2 belongs to generics[0]: the GENTHETA row spoils that constituent and expects a
  // refusal without switching anything on. Subscript 3 goes with generics[1] in the settling row.
  m.constituents[2].active = test::ON;
  return m;
}

// The pointer to member lets a row name a constituent by its field instead of by a number. The
// layout is worked out from the model at each call, so list sizes must be final before a position
// is asked for.
int position(const ModelInput& m, int test::ConstituentIndex::*p) { return test::layout_of(m).cix.*p; }

// The offset steps from the first group of a kind to a later one: CIXALG1 with offset 1 switches
// on the group whose coefficients are in algae[1], reported as algal group 2. It must stay below
// the number of groups of that kind, since nothing here checks it.
void compute(ModelInput& m, int test::ConstituentIndex::*p, int offset = 0) {
  m.constituents[position(m, p) + offset].active = test::ON;
}

// Returns a reference, so assignments through it reach the model that is run. It serves the first
// waterbody, which is why the messages expected below say waterbody 1.
test::WaterbodyKinetics& kin(ModelInput& m) { return m.waterbodies[0].kinetics; }

class KineticCoefficientChecks : public ::testing::TestWithParam<Case> {};

// Builds a fresh model for the row, applies the edit and constructs a ModelRun. The start-up error
// is thrown out of that constructor, so constructing the object is the whole experiment in both
// branches.
TEST_P(KineticCoefficientChecks, RefuseWhatCannotRun) {
  const Case& c = GetParam();
  ModelInput m = base_model();
  c.edit(m);
  const std::string name = std::string("kinetic_checks_") + c.name;
  // An accepted row ends here. Without the return it would go on to the try block, where a run
  // that succeeds is counted as a failure.
  if (std::string(c.expected).empty()) {
    EXPECT_NO_THROW(ModelRun run(name, m));
    return;
  }
  try {
    ModelRun run(name, m);
    // Reached when the constructor returns normally. FAIL records the failure and returns without
    // throwing, so the handler below sees errors of the run alone; an exception of another type is
    // not caught here and fails the test by itself.
    FAIL() << "accepted";
  } catch (const FatalError& e) {
    // The status and both texts are checked with EXPECT, so one wrong part of the report does not
    // hide the others. The file name is looked for apart from the row's text, which begins at the
    // card.
    EXPECT_EQ(e.status(), kExitInputOutput);
    const std::string report(e.report());
    EXPECT_NE(report.find("file \"vd_con.npt\", "), std::string::npos) << report;
    EXPECT_NE(report.find(c.expected), std::string::npos) << report;
  }
}

// Many refused rows have an accepted partner with the same bad value but the process, group or
// option off; the pair shows which switch the check depends on. The name of a row becomes the
// suffix of its test, so names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, KineticCoefficientChecks,
    ::testing::Values(
        Case{"blank_curves_of_what_does_not_run",
             [](ModelInput& m) {
               // These zeros break the range rule and the rule of different fractions together,
               // and NITTC1 = NITTC2 breaks that of different temperatures. The row passes because
               // it switches on nothing beyond the first generic constituent.
               test::WaterbodyKinetics& k = kin(m);
               k.NITKC1 = k.NITKC2 = k.OMKC1 = k.OMKC2 = k.DNTKC1 = k.DNTKC2 = 0.0;
               k.SEDKC1 = k.SEDKC2 = 0.0;
               k.NITTC1 = k.NITTC2 = 0.0;
               m.algae[0].ALGKC1 = m.algae[0].ALGKC4 = 0.0;
               m.epiphyton[0].EPIKC1 = 0.0;
               m.zooplankton.TCZOOK1 = 0.0;
               m.generics[1].GENSETV = -1.0;  // not computed
             },
             ""},
        Case{"nitrification_fraction_zero",
             [](ModelInput& m) {
               // The nitrification curve is checked when any of several constituents is computed:
               // this row reaches it through CIXNH4, the next two through CIXDO and CIXNO3.
               compute(m, &test::ConstituentIndex::CIXNH4);
               kin(m).NITKC1 = 0.0;
             },
             "card 112, waterbody 1: NITKC1 = 0: the fractions of a temperature curve lie "
             "between 0 and 1, both excluded"},
        Case{"nitrification_fraction_one",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXDO);
               // The upper bound itself is refused, not just values above it.
               kin(m).NITKC2 = 1.0;
             },
             "card 112, waterbody 1: NITKC2 = 1:"},
        Case{"nitrification_equal_fractions",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXNO3);
               // 0.5 lies inside the permitted range, so the equality of the two fractions is the
               // one reason left to refuse.
               kin(m).NITKC1 = kin(m).NITKC2 = 0.5;
             },
             "card 112, waterbody 1: NITKC1 = NITKC2 = 0.5: a temperature curve needs two "
             "different fractions"},
        Case{"denitrification_equal_temperatures",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXNO3);
               // Copying DNTTC1 makes the pair equal whatever the base model holds; the 5 in the
               // expected text is that base value. The fractions are left alone, so the
               // temperatures are what is refused.
               kin(m).DNTTC2 = kin(m).DNTTC1;
             },
             "card 114, waterbody 1: DNTTC1 = DNTTC2 = 5: a temperature curve needs two "
             "different temperatures"},
        Case{"organic_matter",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXLDOM);
               kin(m).OMKC2 = 1.5;
             },
             "card 107, waterbody 1: OMKC2 = 1.5"},
        Case{"sediment",
             [](ModelInput& m) {
               // The sediment compartment is switched on by its own word, not through a
               // constituent. The value -0.1 tries the range from below, as 1.5 in the row above
               // tries it from the top.
               kin(m).SEDWORD1 = test::ON;
               kin(m).SEDKC1 = -0.1;
             },
             "card 123, waterbody 1: SEDKC1 = -0.1"},
        Case{"algal_falling_limb",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1, 1);
               // The second group is spoilt while the first stays off, so the report has to number
               // the group by its place in the list, 2, and not by its place among the computed
               // groups.
               m.algae[1].ALGKC4 = 0.0;
             },
             "card 92, algal group 2: ALGKC4 = 0"},
        Case{"algal_equal_temperatures",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1);
               m.algae[0].ALGTC3 = m.algae[0].ALGTC4;
             },
             "card 92, algal group 1: ALGTC3 = ALGTC4 = 40"},
        Case{"epiphyton",
             [](ModelInput& m) {
               // Epiphyton has a compute word in its own group data, so no position in the
               // constituents is needed.
               m.epiphyton[0].compute = test::ON;
               m.epiphyton[0].EPIKC3 = 1.0;
             },
             "card 99, epiphyton group 1: EPIKC3 = 1"},
        Case{"zooplankton",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXZOO);
               // Zooplankton has one set of coefficients for the model, so its message gives the
               // card with no group or waterbody after it.
               m.zooplankton.TCZOOK4 = 0.0;
             },
             "card 103: TCZOOK4 = 0"},
        Case{"rising_algae_accepted",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1);
               // A negative settling velocity is permitted for algae, unlike for the generic
               // constituents and suspended solids in the rows below.
               m.algae[0].ALGSETV = -0.2;
             },
             ""},
        Case{"generic_settling_upward",
             [](ModelInput& m) {
               // Switching on the second generic constituent is what makes its velocity count: the
               // first row of the table gives the same field -1.0 with the constituent off and is
               // accepted.
               m.constituents[3].active = test::ON;
               m.generics[1].GENSETV = -0.5;
             },
             "card 89, generic constituent 2: GENSETV = -0.5: a settling velocity cannot be "
             "negative"},
        Case{"generic_negative_temperature_coefficient",
             [](ModelInput& m) { m.generics[0].GENTHETA = -1.02; },
             "card 89, generic constituent 1: GENTHETA = -1.02: a temperature coefficient "
             "cannot be negative"},
        Case{"solids_settling_upward",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXSS1);
               m.solids[0].SSSETV = -1.0;
             },
             "card 90, suspended-solids group 1: SSSETV = -1: a settling velocity cannot be "
             "negative"},
        // Divisors and options of the groups that run.
        Case{"zero_saturating_light",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1, 1);
               m.algae[1].ALGISAT = 0.0;
             },
             "card 91, algal group 2: ALGISAT = 0: the saturating light of a computed algal "
             "group cannot be 0"},
        Case{"zero_saturating_light_of_a_group_not_computed",
             [](ModelInput& m) {
               // Group 1 runs, so the algal checks are active, while group 2 has zero light, a
               // zero ratio and option 0. Acceptance shows that the checks go group by group.
               compute(m, &test::ConstituentIndex::CIXALG1);
               m.algae[1].ALGISAT = 0.0;
               m.algae[1].ALGCHLR = 0.0;
               m.algae[1].ALGNH4OPT = 0;
               // Without this word a zero ALGCHLR is accepted even in a computed group, so the row
               // would prove nothing about the ratio of group 2.
               m.derived[14].word = test::ON;
             },
             ""},
        Case{"zero_chlorophyll_ratio",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1);
               m.algae[0].ALGCHLR = 0.0;
               // The ratio is checked when this derived quantity is on; the next row leaves it off
               // and the same zero passes.
               m.derived[14].word = test::ON;
             },
             "card 93, algal group 1: ALGCHLR = 0"},
        Case{"zero_chlorophyll_ratio_without_derived_quantities",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1);
               m.algae[0].ALGCHLR = 0.0;
             },
             ""},
        Case{"ammonium_option",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1);
               compute(m, &test::ConstituentIndex::CIXNH4);
               m.algae[0].ALGNH4OPT = 3;
             },
             "card 93, algal group 1: ALGNH4OPT = 3: the ammonium-preference option is 1 or 2"},
        Case{"ammonium_option_of_a_nitrogen_fixer",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1);
               compute(m, &test::ConstituentIndex::CIXNO3);
               m.algae[0].ALGNH4OPT = 0;
               // A zero ALGKSN takes the group out of the option check: option 0 would otherwise
               // be refused, as it is neither 1 nor 2, with both the group and CIXNO3 computed.
               m.algae[0].ALGKSN = 0.0;
             },
             ""},
        Case{"ammonium_option_2_without_half_saturation",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1);
               compute(m, &test::ConstituentIndex::CIXNO3);
               // Option 2 is valid in itself, so the refusal must come from ALGNH4KS. Zero is
               // refused here, and the epiphyton row further down tries a negative value.
               m.algae[0].ALGNH4OPT = 2;
               m.algae[0].ALGNH4KS = 0.0;
             },
             "card 93, algal group 1: ALGNH4KS = 0: ammonium-preference option 2 needs a "
             "positive half-saturation"},
        Case{"epiphyton_crowding",
             [](ModelInput& m) {
               m.epiphyton[0].compute = test::ON;
               m.epiphyton[0].EPIKSB = 0.0;
             },
             "card 98, epiphyton group 1: EPIKSB = 0"},
        Case{"epiphyton_saturating_light",
             [](ModelInput& m) {
               m.epiphyton[0].compute = test::ON;
               m.epiphyton[0].EPIISAT = 0.0;
             },
             "card 98, epiphyton group 1: EPIISAT = 0"},
        Case{"epiphyton_ammonium_option",
             [](ModelInput& m) {
               m.epiphyton[0].compute = test::ON;
               compute(m, &test::ConstituentIndex::CIXNH4);
               m.epiphyton[0].EPINH4OPT = 2;
               m.epiphyton[0].EPINH4KS = -1.0;
             },
             "card 98, epiphyton group 1: EPINH4KS = -1"},
        Case{"epiphyton_off",
             [](ModelInput& m) {
               // The compute word stays off, so neither the zero EPIKSB nor option 7 is looked at.
               m.epiphyton[0].EPIKSB = 0.0;
               m.epiphyton[0].EPINH4OPT = 7;
             },
             ""},
        Case{"sediment_decay",
             [](ModelInput& m) {
               kin(m).SEDWORD1 = test::ON;
               kin(m).SEDDK = 0.0;
             },
             "card 122, waterbody 1: SEDDK = 0: the sediment compartment needs a decay rate"},
        Case{"sediment_decay_without_the_compartment",
             [](ModelInput& m) {
               // A computed constituent does not bring in the sediment decay rate; the SEDWORD1 of
               // the row above does, and it is left off here.
               compute(m, &test::ConstituentIndex::CIXPO4);
               kin(m).SEDDK = 0.0;
             },
             ""},
        // The slope under a river formula that takes its root.
        Case{"negative_slope",
             [](ModelInput& m) {
               // CIXDO makes the reaeration run. The row needs it together with the river word, an
               // equation that uses the root and a negative slope; the next two rows each change
               // one of these conditions and are accepted.
               compute(m, &test::ConstituentIndex::CIXDO);
               kin(m).REAWORD = "   RIVER";
               kin(m).REAEQN = 5;
               m.branches[0].slope = -0.001;
             },
             "card 12, branch 1: BRSLOPE = -0.001: river reaeration equation 5 of card 125 "
             "(waterbody 1) takes a root or power of the slope, which cannot be negative"},
        Case{"negative_slope_of_a_formula_without_its_root",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXDO);
               kin(m).REAWORD = "   RIVER";
               // The same negative slope passes, because equation 2 does not take its root.
               kin(m).REAEQN = 2;
               m.branches[0].slope = -0.001;
             },
             ""},
        Case{"negative_slope_without_reaeration",
             [](ModelInput& m) {
               // CIXDO is not computed here, so the formula is never evaluated and the slope is
               // not checked against it.
               kin(m).REAWORD = "   RIVER";
               kin(m).REAEQN = 8;
               m.branches[0].slope = -0.001;
             },
             ""}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A reaeration word or equation that selects no formula, and coefficients
// typed without a decimal point, are warned of once each, naming card 125,
// where the reaeration is computed; elsewhere the card is not looked at.
TEST(KineticCoefficientWarnings, ReaerationCardThatSelectsNoFormula) {
  const struct {
    const char* name;
    const char* word;
    int eqn;
    // Kept as text because the typing is what is tested: under F8.2 a number without a decimal
    // point has its last two digits taken as decimals, so "       2" is read as 0.02, while "2.5"
    // keeps its own point.
    const char* a;  // field of REAK125A as typed
    bool oxygen;
    const char* expected;  // the warning line; empty: none
  } cases[] = {
      {"listed", "    LAKE", 6, "    2.5", true, ""},
      {"word", "   RIVRE", 1, "    2.5", true,
       "Warning: card 125, waterbody 1: REAWORD = \"   RIVRE\" is none of \"   RIVER\", "
       "\"    LAKE\" and \" ESTUARY\"; the transfer velocity is the floor of 0.6 m/day\n"},
      {"equation", "    LAKE", 15, "    2.5", true,
       "Warning: card 125, waterbody 1: REAEQN = 15 is not an equation of \"    LAKE\" (river 0 "
       "to 10, lake 1 to 14, estuary 0 and 1); the transfer velocity is the floor of 0.6 "
       "m/day\n"},
      {"river_equation_11", "   RIVER", 11, "    2.5", true, "REAEQN = 11 is not an equation"},
      {"hundredths", "    LAKE", 14, "       2", true,
       "Warning: card 125, waterbody 1: REAK125A = 0.02: typed without a decimal point, read "
       "in hundredths (the coefficients of card 125 are F8.2)\n"},
      {"no_reaeration", "   RIVRE", 15, "       2", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelInput m = base_model();
    // The last row has a wrong word, a wrong equation and a coefficient without a point all at
    // once, yet expects no warning, since this switch stays off.
    if (c.oxygen) compute(m, &test::ConstituentIndex::CIXDO);
    kin(m).REAWORD = c.word;
    kin(m).REAEQN = c.eqn;
    const std::filesystem::path dir =
        test::scratch_directory(std::string("kinetic_warnings_") + c.name);
    test::write_model_input(m, dir);
    test::write_boundary_files(m, test::quiet_boundaries(m), dir);
    // The control file is built again from the same model, the third field of card 125 is
    // overwritten as text, and the result is saved under the name of the control file. This must
    // follow write_model_input, which would otherwise put the plain number back.
    test::InputFile f = test::control_file(m);
    f.replace_field(f.data_line("125"), 3, c.a);
    f.save(dir / "vd_con.npt");
    const test::ProgramRun r = test::run_program(dir);
    // A warning must not stop the run, so status 0 is required in every row. ASSERT ends the table
    // at the first run that fails.
    ASSERT_EQ(r.status, 0) << r.err;
    // A run without warnings may leave no warning file; that counts as empty text instead of an
    // error.
    const std::string warnings =
        std::filesystem::exists(dir / "vd.wrn") ? test::read_file(dir / "vd.wrn") : "";
    if (std::string(c.expected).empty()) {
      // Looks for the card and not for an empty file, so that warnings about other cards do not
      // fail a row.
      EXPECT_EQ(warnings.find("card 125"), std::string::npos) << warnings;
    } else {
      EXPECT_NE(warnings.find(c.expected), std::string::npos) << warnings;
    }
  }
}

}  // namespace
}  // namespace veldra
