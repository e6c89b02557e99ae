// The start-up refuses, naming card, item and value, a temperature curve of a
// process that runs whose fractions are not strictly between 0 and 1 or
// whose two fractions or two temperatures are equal, a negative settling
// velocity of a computed generic constituent or suspended-solids group, and a
// negative temperature coefficient of a computed generic constituent; the
// curves of processes that do not run are not looked at.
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
  m.generics.resize(2);
  m.solids.resize(1);
  m.algae.resize(2);
  m.epiphyton.resize(1);
  m.cbod.resize(1);
  m.constituents[2].active = test::ON;
  return m;
}

int position(const ModelInput& m, int test::ConstituentIndex::*p) { return test::layout_of(m).cix.*p; }

void compute(ModelInput& m, int test::ConstituentIndex::*p, int offset = 0) {
  m.constituents[position(m, p) + offset].active = test::ON;
}

test::WaterbodyKinetics& kin(ModelInput& m) { return m.waterbodies[0].kinetics; }

class KineticCoefficientChecks : public ::testing::TestWithParam<Case> {};

TEST_P(KineticCoefficientChecks, RefuseWhatCannotRun) {
  const Case& c = GetParam();
  ModelInput m = base_model();
  c.edit(m);
  const std::string name = std::string("kinetic_checks_") + c.name;
  if (std::string(c.expected).empty()) {
    EXPECT_NO_THROW(ModelRun run(name, m));
    return;
  }
  try {
    ModelRun run(name, m);
    FAIL() << "accepted";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), kExitInputOutput);
    const std::string report(e.report());
    EXPECT_NE(report.find("file \"vd_con.npt\", "), std::string::npos) << report;
    EXPECT_NE(report.find(c.expected), std::string::npos) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KineticCoefficientChecks,
    ::testing::Values(
        Case{"blank_curves_of_what_does_not_run",
             [](ModelInput& m) {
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
               compute(m, &test::ConstituentIndex::CIXNH4);
               kin(m).NITKC1 = 0.0;
             },
             "card 112, waterbody 1: NITKC1 = 0: the fractions of a temperature curve lie "
             "between 0 and 1, both excluded"},
        Case{"nitrification_fraction_one",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXDO);
               kin(m).NITKC2 = 1.0;
             },
             "card 112, waterbody 1: NITKC2 = 1:"},
        Case{"nitrification_equal_fractions",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXNO3);
               kin(m).NITKC1 = kin(m).NITKC2 = 0.5;
             },
             "card 112, waterbody 1: NITKC1 = NITKC2 = 0.5: a temperature curve needs two "
             "different fractions"},
        Case{"denitrification_equal_temperatures",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXNO3);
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
               kin(m).SEDWORD1 = test::ON;
               kin(m).SEDKC1 = -0.1;
             },
             "card 123, waterbody 1: SEDKC1 = -0.1"},
        Case{"algal_falling_limb",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1, 1);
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
               m.epiphyton[0].compute = test::ON;
               m.epiphyton[0].EPIKC3 = 1.0;
             },
             "card 99, epiphyton group 1: EPIKC3 = 1"},
        Case{"zooplankton",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXZOO);
               m.zooplankton.TCZOOK4 = 0.0;
             },
             "card 103: TCZOOK4 = 0"},
        Case{"rising_algae_accepted",
             [](ModelInput& m) {
               compute(m, &test::ConstituentIndex::CIXALG1);
               m.algae[0].ALGSETV = -0.2;
             },
             ""},
        Case{"generic_settling_upward",
             [](ModelInput& m) {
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
             "negative"}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace veldra
