// Pipe cards: a pipe without length or diameter, or whose inverts drop more
// than its length, ends the start-up with a report naming the card and the
// pipe (exit status 1) instead of a culvert whose solver cannot run.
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

// A case changes the second of two pipes through edit and states how the start-up must answer. The
// name serves twice, in the run's name and as the gtest parameter name, so it has to be unique in
// the table and hold just letters, digits and underscores.
struct PipeCase {
  const char* name;
  std::function<void(test::Pipe&)> edit;
  const char* expected;  // the end of the report; empty: accepted
};

class PipeCard : public ::testing::TestWithParam<PipeCase> {};

TEST_P(PipeCard, ShapeIsChecked) {
  const PipeCase& c = GetParam();
  ModelInput m = test::model_with(1, 1, 4, 12);
  test::Pipe p1, p2;
  p1.useg = 3;
  p2.useg = 4;
  // The inverts give a drop of 101 - 100 = 1, the figure the length cases are measured against:
  // length 1.0 is accepted, 0.5 is refused, so the limit itself is allowed.
  p2.eup = 101.0;
  p2.edn = 100.0;
  // Pipe 1 stays untouched, so a report that names pipe 2 shows that the check tells the pipes
  // apart.
  c.edit(p2);
  m.pipes = {p1, p2};
  try {
    // A refusal surfaces as a FatalError from this constructor. Reaching the next line means the
    // model was accepted, which is right just for cases with an empty expected text.
    ModelRun run(std::string("pipe_card_") + c.name, m);
    EXPECT_EQ(std::string(c.expected), "") << "accepted";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), kExitInputOutput);
    const std::string report(e.report());
    // With a start position of 0, rfind can match at the beginning alone, so this is a prefix
    // test. The line number that follows is left unchecked.
    EXPECT_EQ(report.rfind("Fatal error: unit 10, file \"vd_con.npt\", line ", 0), 0u) << report;
    const std::string tail = std::string(", card 24, pipe 2: ") + c.expected;
    // Guards the unsigned subtraction below: a report shorter than the tail would wrap the start
    // position and make substr throw.
    ASSERT_GE(report.size(), tail.size()) << report;
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PipeCard,
    ::testing::Values(
        PipeCase{"plain", [](test::Pipe&) {}, ""},
        PipeCase{"drop_equal_to_length", [](test::Pipe& p) { p.length = 1.0; }, ""},
        PipeCase{"zero_length", [](test::Pipe& p) { p.length = 0.0; },
                 "PIPELEN = 0: a pipe needs a length above 0"},
        PipeCase{"negative_length", [](test::Pipe& p) { p.length = -5.0; },
                 "PIPELEN = -5: a pipe needs a length above 0"},
        PipeCase{"zero_diameter", [](test::Pipe& p) { p.diameter = 0.0; },
                 "PIPEDIAM = 0: a pipe needs a diameter above 0"},
        PipeCase{"negative_diameter", [](test::Pipe& p) { p.diameter = -0.5; },
                 "PIPEDIAM = -0.5: a pipe needs a diameter above 0"},
        PipeCase{"drop_above_length", [](test::Pipe& p) { p.length = 0.5; },
                 "the invert drop PIPEEUP - PIPEEDN = 1 is larger than the length PIPELEN = 0.5"},
        PipeCase{"rise_above_length",
                 [](test::Pipe& p) {
                   // The inverts rise here: 100 - 102 = -2. The size of the difference counts, 2
                   // against a length of 1.5, while the report keeps the sign.
                   p.eup = 100.0;
                   p.edn = 102.0;
                   p.length = 1.5;
                 },
                 "the invert drop PIPEEUP - PIPEEDN = -2 is larger than the length PIPELEN = "
                 "1.5"}),
    [](const ::testing::TestParamInfo<PipeCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace veldra
