// Gate and spillway discharge from levels set by hand on a model after a
// real start-up: the power laws of free and submerged weir and gate flow,
// the weir/gate switch at 0.8 of the head, free outfalls, and the levels
// taken with the slope of the structure's own branch.
#include "structures/gate_spillway.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

// Two separate branches of one waterbody (segments 2..5 and 8..11), 12
// layers of 1 m over a bottom at 100 m (the top of the bottom layer 11 at
// 101 m, the surface layer 5 from 106 to 107 m). Spillway 1 and gate 1 lie
// between segments 5 and 8, or drain segment 5 out of the model when
// `outfall`.
ModelInput structure_model(bool outfall) {
  ModelInput m = test::model_with(1, 2, 4, 12);
  m.branches[0].downstream = 0;
  m.branches[1].upstream = 0;
  test::Spillway s;
  s.useg = 5;
  s.dseg = outfall ? 0 : 8;
  s.crest = 104.0;
  s.free_coef = 12.0;
  s.free_exp = 1.5;
  s.sub_coef = 20.0;
  s.sub_exp = 0.5;
  m.spillways = {s};
  test::Gate g;
  g.useg = 5;
  g.dseg = outfall ? 0 : 8;
  g.crest = 103.0;
  g.free_coef = 3.0;
  g.free_head_exp = 0.5;
  g.free_open_exp = 1.0;
  g.sub_coef = 2.5;
  g.sub_head_exp = 0.5;
  g.sub_open_exp = 1.0;
  g.weir_free_coef = 9.0;
  g.weir_free_exp = 1.5;
  g.weir_sub_coef = 7.0;
  g.weir_sub_exp = 0.5;
  m.gates = {g};
  return m;
}

class GateSpillway : public ::testing::Test {
 protected:
  void start(bool outfall = false) {
    run_.reset();
    run_ = std::make_unique<ModelRun>(
        std::string("gate_spillway_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name(),
        structure_model(outfall));
    U.fill(0.0);
  }
  // The surface of segment i of branch b at elevation e.
  static void set_level(int i, int b, double e) { Z(i) = (ELTOP(KTSURF(1), i) - e) / BRCOS(b); }
  static void levels(double up, double down) {
    set_level(5, 1, up);
    set_level(8, 2, down);
  }
  static double spill() {
    spillway_discharge();
    return SPILLFLOW(1);
  }
  static double gate(double opening) {
    GATEOPEN(1) = opening;
    gate_discharge();
    return GATEFLOW(1);
  }
  std::unique_ptr<ModelRun> run_;
};

// Free weir: Q = 12 H^1.5 for the head H of the upstream level over the crest
// at 104 m, the downstream level below the crest (or none).
TEST_F(GateSpillway, FreeSpillwayFollowsItsLaw) {
  for (bool outfall : {true, false}) {
    start(outfall);
    for (double h : {0.05, 0.5, 1.7}) {
      SCOPED_TRACE(testing::Message() << "outfall " << outfall << " head " << h);
      levels(104.0 + h, 102.0);
      EXPECT_NEAR(spill(), 12.0 * std::pow(h, 1.5), 1e-9);
    }
    levels(104.0, 102.0);
    EXPECT_EQ(spill(), 0.0);
    levels(103.5, 103.0);
    EXPECT_EQ(spill(), 0.0);
  }
}

// The bottom of the submergence test is the top of the bottom layers, 101 m.
TEST_F(GateSpillway, SpillwayDownstreamAboveTheCrest) {
  start();
  // Free, the head from the downstream level: its depth above the bottom,
  // 3.5, is 0.583 of the upstream energy height 6.
  levels(107.0, 104.5);
  EXPECT_NEAR(spill(), 12.0 * std::pow(2.5, 1.5), 1e-9);
  // Submerged (4.5 / 6 = 0.75): Q = 20 (up - down)^0.5.
  levels(107.0, 105.5);
  EXPECT_NEAR(spill(), 20.0 * std::sqrt(1.5), 1e-9);
  // Reverse: the downstream side is higher.
  levels(105.5, 107.0);
  EXPECT_NEAR(spill(), -20.0 * std::sqrt(1.5), 1e-9);
  // The upstream surface velocity adds its velocity head to the energy height.
  levels(107.0, 105.1);  // 4.1 / 6 = 0.683: submerged at rest
  EXPECT_NEAR(spill(), 20.0 * std::sqrt(1.9), 1e-9);
  U(KTSURF(1), 5) = 2.0;  // 4.1 / (6 + 4 / 19.62) = 0.661: free
  EXPECT_NEAR(spill(), 12.0 * std::pow(1.9, 1.5), 1e-9);
}

// A downstream depth over an upstream level at or below the bottom counts as
// submerged (no division by an energy height of 0 or less).
TEST_F(GateSpillway, WaterDownstreamOfALowUpstreamLevelIsSubmerged) {
  start();
  SPILLCREST(1) = 100.0;
  levels(100.8, 101.5);  // upstream energy height -0.2 over the bottom at 101 m
  EXPECT_NEAR(spill(), -20.0 * std::sqrt(0.7), 1e-9);
  levels(101.0, 101.5);  // height exactly 0
  EXPECT_NEAR(spill(), -20.0 * std::sqrt(0.5), 1e-9);
}

TEST_F(GateSpillway, GateSwitchesFromWeirToGateFlowAtEightTenthsOfTheHead) {
  start(true);
  levels(105.0, 0.0);  // head 2 m over the crest at 103 m: 0.8 x 2 = 1.6
  EXPECT_NEAR(gate(1.6), 9.0 * std::pow(2.0, 1.5), 1e-9);       // weir
  EXPECT_NEAR(gate(3.0), 9.0 * std::pow(2.0, 1.5), 1e-9);       // out of the water
  const double opening = std::nextafter(1.6, 0.0);                // a hair less
  EXPECT_NEAR(gate(opening), 3.0 * std::sqrt(2.0) * opening, 1e-9);  // under the gate
  EXPECT_NEAR(gate(0.5), 3.0 * std::sqrt(2.0) * 0.5, 1e-9);
  EXPECT_EQ(gate(0.0), 0.0);  // closed
  levels(103.0, 0.0);
  EXPECT_EQ(gate(0.5), 0.0);  // no head
}

TEST_F(GateSpillway, SubmergedAndReverseGateFlow) {
  start();
  levels(105.0, 104.2);  // 3.2 / 4 = 0.8: submerged
  EXPECT_NEAR(gate(0.5), 2.5 * std::sqrt(0.8) * 0.5, 1e-9);
  EXPECT_NEAR(gate(2.0), 7.0 * std::sqrt(0.8), 1e-9);  // submerged weir
  levels(104.2, 105.0);
  EXPECT_NEAR(gate(0.5), -2.5 * std::sqrt(0.8) * 0.5, 1e-9);
  // Free, the downstream level above the crest sets the head.
  levels(105.0, 103.5);  // 2.5 / 4 = 0.625: free
  EXPECT_NEAR(gate(0.5), 3.0 * std::sqrt(1.5) * 0.5, 1e-9);
  // Without a submerged coefficient a gate is never submerged.
  GATESCOEF(1) = 0.0;
  GATESOEXP(1) = 0.0;
  levels(105.0, 104.8);
  EXPECT_NEAR(gate(0.5), 3.0 * std::sqrt(0.2) * 0.5, 1e-9);
}

// Without a submerged coefficient the submerged opening exponent is the
// elevation the free head is measured from, except for a "     ZGT" gate,
// whose gate file gives the crest and whose exponents are 1.
TEST_F(GateSpillway, OpeningExponentAsAnElevationButNotInZgtMode) {
  start(true);
  GATESCOEF(1) = 0.0;
  GATEWFCOEF(1) = 0.0;
  GATESOEXP(1) = 102.5;
  levels(105.0, 0.0);
  EXPECT_NEAR(gate(0.5), 3.0 * std::sqrt(2.5) * 0.5, 1e-9);
  GATEMODE(1) = "     ZGT";
  GATECREST(1) = 104.0;
  GATESOEXP(1) = 1.0;
  GATEFOEXP(1) = 1.0;
  EXPECT_NEAR(gate(1.0), 3.0 * std::sqrt(1.0), 1e-9);
}

// A free outfall measures its head over the crest and never draws water back,
// whatever its coefficients say.
TEST_F(GateSpillway, OutfallNeverFlowsBackward) {
  start(true);
  GATESCOEF(1) = 0.0;
  GATEWFCOEF(1) = 0.0;
  GATESOEXP(1) = 106.0;  // the head from 106 m would be negative
  levels(105.0, 0.0);
  EXPECT_EQ(gate(0.5), 0.0);
  SPILLSCOEF(1) = 5.0;  // an outfall is never submerged
  levels(104.5, 0.0);
  EXPECT_NEAR(spill(), 12.0 * std::pow(0.5, 1.5), 1e-9);
}

// The levels take the slope cosine of the structure's own branch, not that
// of the waterbody's first branch.
TEST_F(GateSpillway, LevelsUseTheirOwnBranchSlope) {
  start();
  SPILLUSEG(1) = 9;  // from branch 2 into branch 1
  SPILLUBR(1) = 2;
  SPILLDSEG(1) = 3;
  SPILLDBR(1) = 1;
  BRCOS(2) = 0.8;
  Z(9) = (ELTOP(KTSURF(1), 9) - 105.0) / 0.8;  // 105 m with the cosine of branch 2
  set_level(3, 1, 103.0);
  EXPECT_NEAR(spill(), 12.0 * std::pow(1.0, 1.5), 1e-9);
  // The downstream end likewise.
  SPILLUSEG(1) = 4;
  SPILLUBR(1) = 1;
  SPILLDSEG(1) = 10;
  SPILLDBR(1) = 2;
  set_level(4, 1, 105.5);
  Z(10) = (ELTOP(KTSURF(1), 10) - 104.6) / 0.8;  // submerged: 3.6 / 4.5
  EXPECT_NEAR(spill(), 20.0 * std::sqrt(0.9), 1e-9);
}

// Gate openings come from the gate file: a negative opening is refused naming
// the file and the line; a "     ZGT" gate's value is a crest elevation and
// may be below 0.
TEST(GateOpenings, NegativeOpeningIsRefusedNamingFileAndLine) {
  ModelInput m = structure_model(false);
  m.gates.push_back(m.gates[0]);
  test::BoundaryInput b = test::quiet_boundaries(m);
  b(test::BoundaryKind::gate) = test::series_of({0.0, 1.5, 99999.0}, [](int r, double) {
    return std::vector<double>{0.5, r == 1 ? -0.25 : 0.5};
  });
  const std::string file = test::boundary_file_name(m, test::BoundaryKind::gate);
  try {
    ModelRun run("gate_openings_negative", m, b);
    run.run_to(1.6);
    FAIL() << "the negative opening was accepted";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), kExitInputOutput);
    const std::string report(e.report());
    EXPECT_EQ(report.rfind("Fatal error: unit ", 0), 0u) << report;
    EXPECT_NE(report.find(", file \"" + file + "\", line 5: gate 2: negative opening -0.25"),
              std::string::npos)
        << report;
  }
  m.gates[1].mode = "     ZGT";
  ModelRun run("gate_openings_zgt_crest", m, b);
  run.run_to(1.6);
  EXPECT_EQ(GATECREST(2), -0.25);
  EXPECT_EQ(GATEOPEN(2), 1.0);
}

}  // namespace
}  // namespace veldra
