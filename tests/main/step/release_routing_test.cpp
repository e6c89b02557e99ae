// The releases of one pass after a real start-up: which form the outflow and
// the inflow of a pump, culvert, spillway or gate take, the water they carry,
// and the per-pass reset.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "main/step/time_step.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

// One waterbody of two separate branches (segments 2..6 and 9..13, each
// ending in an outlet structure end and fed by an inflow boundary), 12
// layers of 1 m over 100 m: the surface in layer 5, bottom layer 11.
ModelInput two_branches() {
  ModelInput m = test::model_with(1, 2, 5, 12);
  m.branches[0].downstream = 0;
  m.branches[1].upstream = 0;
  return m;
}

test::Pump pump(int from, int to, const char* word, double flow) {
  test::Pump p;
  p.useg = from;
  p.dseg = to;
  p.direction = word;
  p.flow = flow;
  p.elevation = 103.5;
  p.elevation_on = 101.0;   // always running: the surface lies at 107.5 m
  p.elevation_off = 100.5;
  return p;
}

class ReleaseRouting : public ::testing::Test {
 protected:
  void start(const ModelInput& m) {
    run_ = std::make_unique<ModelRun>(
        std::string("release_routing_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name(),
        m);
    // A temperature of its own in every layer of every segment.
    for (int i = 1; i <= NSEG; ++i)
      for (int k = 1; k <= NLAY; ++k) TOLD(k, i) = 4.0 + k + 0.1 * i;
  }
  // One pass up to the releases.
  static void pass() {
    QCELL.fill(0.0);
    step_start();
    release_routing();
  }
  static double layer_sum(const Array<double, 2>& a, int col) {
    double s = 0.0;
    for (int k = 1; k <= NLAY; ++k) s += a(k, col);
    return s;
  }
  std::unique_ptr<ModelRun> run_;
};

// A "    DOWN" pump at the last segment of a branch with a free outlet is an
// extra outlet structure there; into the first segment of a plain branch it
// is that branch's upstream inflow, with the temperature of its own layers.
TEST_F(ReleaseRouting, OutletStructureIntoTheUpstreamInflowOfABranch) {
  ModelInput m = two_branches();
  m.pumps = {pump(6, 9, "    DOWN", 2.0)};
  start(m);
  pass();
  ASSERT_EQ(NSTRTOT(1), NSTRBR(1) + 1);
  const int j = NSTRTOT(1);
  EXPECT_TRUE(STRPOINT(j, 1));
  EXPECT_EQ(QSTR(j, 1), 2.0);
  EXPECT_EQ(STRELEV(j, 1), 103.5);
  EXPECT_EQ(NWDTOT, NWDRAW);
  EXPECT_EQ(NTRTOT, NTRIB);
  EXPECT_NEAR(layer_sum(QOUTLAY, 1), 2.0, 1e-12);
  EXPECT_NEAR(QOUT(1), 2.0, 1e-12);
  double qt = 0.0;
  for (int k = 1; k <= NLAY; ++k) qt += QOUTLAY(k, 1) * TOLD(k, 6);
  EXPECT_NEAR(QSTRIN(2), 2.0, 1e-12);
  EXPECT_NEAR(TSTRIN(2), qt / 2.0, 1e-12);
  EXPECT_NEAR(BRSINKAUX(1), qt / 2.0, 1e-12);
  EXPECT_EQ(layer_sum(QCELL, 6), 0.0);  // nothing withdrawn
}

// Otherwise a pump is an extra withdrawal (off QCELL) and, into a segment
// inside a branch, an extra tributary with the temperature of the water it
// withdrew.
TEST_F(ReleaseRouting, WithdrawalIntoATributary) {
  ModelInput m = two_branches();
  m.pumps = {pump(4, 11, "      UP", 1.5)};
  start(m);
  pass();
  ASSERT_EQ(NWDTOT, NWDRAW + 1);
  const int w = NWDTOT;
  EXPECT_EQ(IWD(w), 4);
  EXPECT_EQ(WDBR(w), 1);
  EXPECT_EQ(QWD(w), 1.5);
  EXPECT_NEAR(layer_sum(QSW, w), 1.5, 1e-12);
  EXPECT_NEAR(layer_sum(QCELL, 4), -1.5, 1e-12);
  EXPECT_EQ(WDLIST2(w), 0);
  ASSERT_EQ(NTRTOT, NTRIB + 1);
  const int n = NTRTOT;
  EXPECT_EQ(ITR(n), 11);
  EXPECT_EQ(TRBR(n), 2);
  EXPECT_TRUE(TRDENS(n));
  EXPECT_NEAR(QTR(n), 1.5, 1e-12);
  double qt = 0.0;
  for (int k = KTW(w); k <= KBW(w); ++k) qt += QSW(k, w) * TOLD(k, 4);
  EXPECT_NEAR(TTR(n), qt / 1.5, 1e-12);
  EXPECT_EQ(NSTRTOT(1), NSTRBR(1));
}

// Withdrawn water delivered to the first segment of a plain branch is mixed
// into its upstream inflow and marked as delivered so; water without a
// receiving segment only leaves.
TEST_F(ReleaseRouting, WithdrawalIntoTheUpstreamInflowAndOutOfTheModel) {
  ModelInput m = two_branches();
  m.pumps = {pump(5, 9, "      UP", 1.0), pump(3, 0, "      UP", 0.5)};
  start(m);
  pass();
  ASSERT_EQ(NWDTOT, NWDRAW + 2);
  EXPECT_EQ(WDLIST2(NWDRAW + 1), 1);
  EXPECT_EQ(WDLIST2(NWDRAW + 2), 0);
  EXPECT_NEAR(QSTRIN(2), 1.0, 1e-12);
  EXPECT_EQ(NTRTOT, NTRIB);
  EXPECT_NEAR(layer_sum(QCELL, 3), -0.5, 1e-12);
}

// An outflow taken as an outlet structure that enters a tributary carries
// its own layers' water, not the mean of every outflow of its branch.
TEST_F(ReleaseRouting, OutletStructureCarriesItsOwnWater) {
  ModelInput m = two_branches();
  test::OutletStructure s;  // a deep outlet of its own
  s.ktop = 9;
  s.kbot = 11;
  s.elevation = 100.5;
  m.branches[0].structures = {s};
  test::Pump p = pump(6, 11, "    DOWN", 2.0);
  p.ktop = 5;
  p.kbot = 6;
  p.elevation = 106.0;
  m.pumps = {p};
  start(m);
  QSTR(1, 1) = 3.0;
  pass();
  ASSERT_EQ(NSTRTOT(1), 2);
  ASSERT_EQ(NTRTOT, NTRIB + 1);
  double q = 0.0, qt = 0.0;
  for (int k = 5; k <= 6; ++k) {
    q += STRQLAY(k);
    qt += STRQLAY(k) * TOLD(k, 6);
  }
  EXPECT_NEAR(q, 2.0, 1e-12);
  EXPECT_NEAR(TTR(NTRTOT), qt / q, 1e-12);
  // The branch's outflow mean holds both outlets, so it differs.
  EXPECT_NEAR(QOUT(1), 5.0, 1e-12);
  EXPECT_GT(BRSINKAUX(1), TTR(NTRTOT) + 1.0);
}

// A culvert without flow (its inverts above the water) and a closed gate
// append nothing.
TEST_F(ReleaseRouting, ReleasesWithoutFlowAppendNothing) {
  ModelInput m = two_branches();
  test::Pipe p;
  p.useg = 4;
  p.dseg = 11;
  p.eup = 108.0;
  p.edn = 108.0;
  m.pipes = {p};
  test::Gate g;
  g.useg = 5;
  g.dseg = 10;
  m.gates = {g};
  start(m);  // the surface at 107.5 m, the gate closed
  pass();
  EXPECT_EQ(PIPEFLOW(1), 0.0);
  EXPECT_EQ(GATEFLOW(1), 0.0);
  EXPECT_EQ(NWDTOT, NWDRAW);
  EXPECT_EQ(NTRTOT, NTRIB);
  EXPECT_EQ(NSTRTOT(1), NSTRBR(1));
}

// A culvert flowing backward is a withdrawal at its downstream end and a
// tributary at its upstream end, even into the first segment of a branch.
TEST_F(ReleaseRouting, BackwardCulvertFlow) {
  ModelInput m = two_branches();
  test::Pipe p;
  p.useg = 2;
  p.dseg = 12;
  p.eup = 100.0;
  p.edn = 100.0;
  m.pipes = {p};
  start(m);
  Z(12) -= 0.5;  // the downstream end 0.5 m higher
  pass();
  ASSERT_LT(PIPEFLOW(1), 0.0);
  ASSERT_EQ(NWDTOT, NWDRAW + 1);
  EXPECT_EQ(IWD(NWDTOT), 12);
  EXPECT_EQ(WDBR(NWDTOT), 2);
  EXPECT_EQ(EWD(NWDTOT), 100.0);
  EXPECT_NEAR(QWD(NWDTOT), -PIPEFLOW(1), 1e-15);
  ASSERT_EQ(NTRTOT, NTRIB + 1);
  EXPECT_EQ(ITR(NTRTOT), 2);
  EXPECT_EQ(TRBR(NTRTOT), 1);
  EXPECT_NEAR(QTR(NTRTOT), -PIPEFLOW(1), 1e-12);
  EXPECT_EQ(QSTRIN(1), 0.0);
}

TEST_F(ReleaseRouting, EveryPassStartsFromTheConfiguredCountsWithoutGasMarks) {
  ModelInput m = two_branches();
  test::Gate g;
  g.useg = 5;
  g.dseg = 10;
  m.gates = {g};
  m.spillways = {test::Spillway{}};
  start(m);
  NWDTOT = 3;
  NTRTOT = 2;
  NSTRTOT(1) = 1;
  WDLIST2.fill(1);
  GATEWDSW.fill(true);
  SPILLWDSW.fill(true);
  release_routing();
  EXPECT_EQ(NWDTOT, NWDRAW);
  EXPECT_EQ(NTRTOT, NTRIB);
  EXPECT_EQ(NSTRTOT(1), NSTRBR(1));
  for (bool b : GATEWDSW) EXPECT_FALSE(b);
  for (bool b : SPILLWDSW) EXPECT_FALSE(b);
  for (int w : WDLIST2) EXPECT_EQ(w, 0);
}

// Below a spillway whose gas word is "      ON", dissolved oxygen simulated,
// the oxygen of the released water is that below the structure, layer by
// layer from the temperature and oxygen of each released cell; the other
// constituents and the outflow means of the intake branch keep the water's
// own values. A withdrawal that carries gas is marked.
TEST_F(ReleaseRouting, GasBelowASpillwayChangesOnlyTheReleasedOxygen) {
  ModelInput m = two_branches();
  test::Spillway outlet;  // an outlet structure at the end of branch 1 into segment 11
  outlet.useg = 6;
  outlet.dseg = 11;
  outlet.crest = 105.5;
  outlet.direction = "    DOWN";
  outlet.gas = {test::ON, 1, 0.0, 120.0, 0.0};  // 120 % of saturation
  test::Spillway side = outlet;  // a withdrawal at segment 4 into segment 12
  side.useg = 4;
  side.dseg = 12;
  side.direction = "      UP";
  m.spillways = {outlet, side};
  start(m);
  NACTIVE = 2;
  CNLIST(1) = 1;
  CNLIST(2) = CIXDO;
  DOACTIVE = true;
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) {
      CONC(k, i, 1) = 50.0 + k;
      CONC(k, i, CIXDO) = 3.0 + 0.1 * k;
    }
  Z(11) += 1.0;  // the receiving segments 1 m lower
  Z(12) += 1.0;
  pass();
  ASSERT_GT(SPILLFLOW(1), 0.0);
  ASSERT_GT(SPILLFLOW(2), 0.0);
  ASSERT_EQ(NTRTOT, NTRIB + 2);
  const auto below = [](int i, int k) {
    const double e = ELTOP(KTSURF(1), i) - Z(i) * BRCOS(1);
    const double altfac = std::pow(1.0 - 2.257336343115124e-05 * e, 5.25);
    return 1.2 * altfac * std::exp(7.7117 - 1.31403 * std::log(TOLD(k, i) + 45.93));
  };
  // The outlet structure's own layers.
  double q = 0.0, gas = 0.0, solids = 0.0, plain = 0.0;
  for (int k = 1; k <= NLAY; ++k) {
    q += STRQLAY(k);
    gas += STRQLAY(k) * below(6, k);
    solids += STRQLAY(k) * CONC(k, 6, 1);
  }
  const int n1 = NTRIB + 1;
  EXPECT_NEAR(CTR(CIXDO, n1), gas / q, 1e-12);
  EXPECT_NEAR(CTR(1, n1), solids / q, 1e-12);
  for (int k = 1; k <= NLAY; ++k) plain += QOUTLAY(k, 1) * CONC(k, 6, CIXDO);
  EXPECT_NEAR(CBRWORK2(CIXDO, 1), plain / QOUT(1), 1e-12);
  // The withdrawal's layers.
  const int w = NWDRAW + 1;
  q = gas = 0.0;
  for (int k = KTW(w); k <= KBW(w); ++k) {
    q += QSW(k, w);
    gas += QSW(k, w) * below(4, k);
  }
  EXPECT_NEAR(CTR(CIXDO, NTRIB + 2), gas / q, 1e-12);
  EXPECT_TRUE(SPILLWDSW(w, 2));
  EXPECT_FALSE(SPILLWDSW(w, 1));
}

}  // namespace
}  // namespace veldra
