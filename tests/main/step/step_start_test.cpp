// The step start after a real start-up: outflow totals, the transfer between
// two branches (release and pump-back) and the per-pass reset; and the
// outflow reader's refusal of negative outlet flows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/fatal.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;

// One waterbody of two separate branches of 5 segments (branch 1 ends in an
// outlet structure, both take inflow files), 8 layers of 1 m over a bottom
// at 100 m: water in layers 2 to 7, the surface at 104.5 m, surface layer 4.
// The transfer runs from branch 1 (source zone layers 3 to 6) to branch 2
// (receiving zone layers ktdst to kbdst).
ModelInput transfer_model(int ktdst, int kbdst) {
  ModelInput m = test::model_with(1, 2, 5, 8);
  m.branches[0].downstream = 0;
  m.branches[1].upstream = 0;
  m.waterbodies[0].bottom_elevation = 100.0;
  m.waterbodies[0].water_surface = 104.5;
  test::OutletStructure s;
  s.ktop = 2;
  s.kbot = 7;
  s.elevation = 102.5;
  m.branches[0].structures = {s};
  m.transfer = {1, 3, 6, 2, ktdst, kbdst};
  return m;
}

class StepStartTest : public ::testing::Test {
 protected:
  void start(const ModelInput& m) {
    run_ = std::make_unique<ModelRun>(
        std::string("step_start_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), m);
    ASSERT_EQ(KTSURF(1), 4);
    ASSERT_EQ(KBOT(CUS(2)), 7);
  }
  std::unique_ptr<ModelRun> run_;
};

TEST_F(StepStartTest, PumpBackTakesTheMeanOfTheReceivingZoneAtItsActiveFirstSegment) {
  start(transfer_model(2, 5));
  const int i0 = CUS(2);
  TOLD(4, i0) = 8.0;   // the receiving zone holds layers max(2, KT) = 4 to 5
  TOLD(5, i0) = 14.0;
  TOLD(6, i0) = 30.0;  // outside the zone
  QSTR(1, 1) = -6.0;
  step_start();
  EXPECT_TRUE(PBACKON(1));
  EXPECT_TRUE(PBACKSRC(2));
  EXPECT_FALSE(TRFINON(2));
  EXPECT_EQ(KTQIN(2), 4);
  EXPECT_EQ(KBQIN(2), 5);
  EXPECT_DOUBLE_EQ(PBACKT(1), 11.0);
  EXPECT_DOUBLE_EQ(TIN(2), 11.0);
  // The pumped water enters the source zone layers max(3, KT) = 4 to 6 of branch 1.
  for (int k = 1; k <= NLAY; ++k) EXPECT_DOUBLE_EQ(QOUTLAY(k, 1), k >= 4 && k <= 6 ? -2.0 : 0.0) << k;
  EXPECT_DOUBLE_EQ(QOUT(1), -6.0);
  // The outflow totals are the branch's own: the temperature of its last segment.
  EXPECT_DOUBLE_EQ(BRSINKAUX(1), TOLD(4, DSEG(1)));
}

TEST_F(StepStartTest, NoPumpBackWithoutReceivingLayers) {
  start(transfer_model(2, 3));  // the zone lies above the surface layer 4
  const double tin = TIN(2);
  QSTR(1, 1) = -6.0;
  step_start();
  EXPECT_FALSE(PBACKON(1));
  EXPECT_FALSE(PBACKSRC(2));
  EXPECT_DOUBLE_EQ(QOUT(1), 0.0);
  for (int k = 1; k <= NLAY; ++k) EXPECT_DOUBLE_EQ(QOUTLAY(k, 1), 0.0) << k;
  EXPECT_DOUBLE_EQ(TIN(2), tin);
}

TEST_F(StepStartTest, ReleaseCarriesTheOutflowTemperatureOfThePreviousPass) {
  start(transfer_model(2, 5));
  BRSINKAUX(1) = 17.0;
  QSTR(1, 1) = 6.0;
  step_start();
  EXPECT_TRUE(TRFINON(2));
  EXPECT_FALSE(PBACKSRC(2));
  EXPECT_FALSE(PBACKON(1));
  EXPECT_DOUBLE_EQ(TIN(2), 17.0);
  EXPECT_NEAR(QOUT(1), 6.0, 1e-12);
  EXPECT_DOUBLE_EQ(BRSINKAUX(1), TOLD(4, DSEG(1)));  // this pass's outflow
}

TEST_F(StepStartTest, ZeroFlowLeavesTheTransferAndTheOutflowValues) {
  start(transfer_model(2, 5));
  BRSINKAUX(1) = 17.0;
  TRFINON(2) = true;
  QSTR(1, 1) = 0.0;
  step_start();
  EXPECT_TRUE(TRFINON(2));
  EXPECT_DOUBLE_EQ(QOUT(1), 0.0);
  EXPECT_DOUBLE_EQ(BRSINKAUX(1), 17.0);
}

TEST_F(StepStartTest, EveryPassStartsFromTheConfiguredCounts) {
  start(transfer_model(2, 5));
  NWDTOT = 7;
  NTRTOT = 5;
  NSTRTOT(1) = 4;
  WDLIST2.fill(1);
  release_routing();
  EXPECT_EQ(NWDTOT, NWDRAW);
  EXPECT_EQ(NTRTOT, NTRIB);
  EXPECT_EQ(NSTRTOT(1), 1);
  EXPECT_EQ(NSTRTOT(2), 0);
  for (int w = 1; w <= WDLIST2.extent(1); ++w) EXPECT_EQ(WDLIST2(w), 0);
}

// ---------------------------------------------------------------------------

ModelInput outlet_model() {
  ModelInput m = test::model_with(1, 1, 5, 8);
  test::OutletStructure s;
  s.ktop = 2;
  s.kbot = 7;
  m.branches[0].structures = {s};
  return m;
}

TEST(OutflowReader, NegativeOutletFlowIsRefusedNamingFileAndLine) {
  const ModelInput m = outlet_model();
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::outlet_flow, 1) = test::scalar_series({0.0, 1.5, 99999.0}, {3.0, -3.0, 3.0});
  const std::string file = test::boundary_file_name(m, BoundaryKind::outlet_flow, 1);
  try {
    ModelRun run("outflow_reader_negative", m, b);
    FAIL() << "the negative outflow was accepted";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 1);
    const std::string report(e.report());
    const std::string start = "Fatal error: unit ";
    const std::string where = ", file \"" + file +
                              "\", line 5: outlet structure 1 of branch 1: negative outflow -3 ";
    EXPECT_EQ(report.rfind(start, 0), 0u) << report;
    EXPECT_NE(report.find(where), std::string::npos)
        << report;
  }
}

TEST(OutflowReader, TransferSourceBranchMayPumpBack) {
  const ModelInput m = transfer_model(2, 5);
  BoundaryInput b = test::quiet_boundaries(m);
  b(BoundaryKind::outlet_flow, 1) = test::constant_series({0.0, 99999.0}, {-3.0});
  ModelRun run("outflow_reader_transfer", m, b);
  EXPECT_DOUBLE_EQ(QSTR(1, 1), -3.0);
}

}  // namespace
}  // namespace veldra
