// Time-step limiter: the stable step of the cells against hand computations, the
// repetition with the restored start-of-step state, surface cells without thickness, the
// floor of the step, the unstable-surface end, and the count of unstable steps accepted
// at the minimum step.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/fatal.hpp"
#include "main/heat_layers/surface_fixture.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"

namespace veldra {
namespace {

using test::build_network;
using test::complete_network_geometry;
using test::Network;
using test::NetworkBranch;

// One branch of three segments of 100 m, layers of 1 m (surface layer 2, bottom layer 4),
// width 10 m, level at the top of layer 2: every surface cell has an area of 10 m^2.
// One surface face carries 0.5 m/s.
class Limiter : public ::testing::Test {
 protected:
  void SetUp() override {
    Network n;
    n.branches = {NetworkBranch{3, 100.0, 0}};
    n.hlay = {1, 1, 1, 1, 1};
    build_network(n);
    complete_network_geometry();
    test::set_uniform_density(1000.0);
    iu = USEG(1);
    U(2, iu) = 0.5;
    test::save_step_start();
    test::set_step_references(1000.0, 1.0);
    DLTFLOOR = 1.0;
    DLT = 300.0;
    MINDLT = 1.0e10;
    NV = 0;
    NIT = 7;
    JDAY = 3.25;
    NDLTMINACCEPT = 0;
    WARNED = false;
    KLOC = ILOC = 0;
  }
  int iu = 0;
};

// Largest stable step of the most limiting cell, s, by hand:
//   surface cell next to the moving face: F = 0.5 m/s x 10 m^2 = 5 m^3/s,
//   1/((F/2/area)/L) = 1/((2.5/10)/100) = 400 s;
//   with diffusion (WBR21A = 1, EDDYVISC 1e-3): + 2/100^2 = 2e-4 and + 2 x 1e-3/1^2 = 2e-3:
//   1/(0.0025 + 0.0002 + 0.002) = 212.7659574...; implicit viscosity drops the 2e-3:
//   1/0.0027 = 370.370...;
//   internal waves (density 2 kg/m^3 more at the bottom layer, its bottom 3 m deep):
//   sqrt(2 x 9.81 x 3 x 0.0005) = 0.171552..., 1/((0.25 + 0.171552)/100) = 237.22...;
//   a lateral inflow of 8 m^3/s into cell (3, iu+1): 1/((4/10)/100) = 250 s.
struct StableCase {
  const char* name;
  bool diff, wave, implicit, inflow;
  double dltnext;
  int k, i;  // limiting cell (segment relative to the first one)
};

class StableStep : public Limiter, public ::testing::WithParamInterface<StableCase> {};

TEST_P(StableStep, MatchesHandComputation) {
  const StableCase& c = GetParam();
  DIFFLIMON(1) = c.diff;
  WAVELIMON(1) = c.wave;
  VISCIMPL(1) = c.implicit;
  WBR21A(1) = 1.0;
  WBR21B(1) = 0.5;
  EDDYVISC.fill(1e-3);
  for (int i = iu; i <= DSEG(1); ++i) {
    RHOCELL(4, i) = 1002.0;
    DEPTHBOT(4, i) = 3.0;
  }
  if (c.inflow) QCELL(3, iu + 1) = 8.0;
  DLT = 200.0;
  EXPECT_TRUE(time_step_limiter());
  EXPECT_NEAR(DLTNEXT, c.dltnext, 1e-9 * c.dltnext);
  EXPECT_EQ(KLOC, c.k);
  EXPECT_EQ(ILOC, iu + c.i);
  EXPECT_EQ(NV, 0);
  EXPECT_EQ(DLT, 200.0);
}

INSTANTIATE_TEST_SUITE_P(
    Limiter, StableStep,
    ::testing::Values(StableCase{"advection", false, false, false, false, 400.0, 2, 0},
                      StableCase{"diffusion", true, false, false, false, 1.0 / 0.0047, 2, 0},
                      StableCase{"diffusion_implicit", true, false, true, false, 1.0 / 0.0027, 2, 0},
                      StableCase{"internal_waves", false, true, false, false,
                                 100.0 / (0.25 + std::sqrt(2.0 * 9.81 * 3.0 * 0.0005)), 2, 0},
                      StableCase{"lateral_inflow", false, false, false, true, 250.0, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Limiter, TooLongStepRepeatedFromTheSavedState) {
  test::set_step_references(1000.0, 0.9);
  DLT = 500.0;
  // What the pass changed since the start of the step.
  for (int i = iu - 1; i <= DSEG(1) + 1; ++i) {
    Z(i) = 0.05;
    KTSEG(i) = 3;
    BKTSEG(i) = 7.0;
    DZKTSEG(i) = 9.0;
    HKTFACE(i) = 9.0;
    VOLKTSEG(i) = -1.0;
  }
  const double u0 = U(2, iu);
  QCELL(3, iu) = 0.0;
  WVEL(2, iu + 1) = 0.0;
  EXPECT_FALSE(time_step_limiter());  // the pass limits itself to 400 s
  // Reduced step: the stable step times the fraction of the step.
  EXPECT_DOUBLE_EQ(DLT, 400.0 * 0.9);
  EXPECT_DOUBLE_EQ(DLTLAST, 360.0);
  EXPECT_DOUBLE_EQ(DLTNEXT, 1000.0 / 0.9);
  EXPECT_EQ(NV, 1);
  EXPECT_FALSE(WARNED);
  EXPECT_EQ(U(2, iu), u0);
  for (int i = iu - 1; i <= DSEG(1) + 1; ++i) {
    EXPECT_EQ(Z(i), ZSAVE(i));
    EXPECT_EQ(KTSEG(i), 2);
    EXPECT_EQ(BKTSEG(i), 10.0);
    EXPECT_EQ(DZKTSEG(i), DZKTSAVE(i));
    EXPECT_EQ(HKTFACE(i), SEGSAVE9(i));
    EXPECT_DOUBLE_EQ(VOLKTSEG(i), BHKT1OLD(i) * SEGLEN(i));
  }
  // With the shorter step the same pass stands.
  DLTNEXT = 1000.0 / 0.9;
  EXPECT_TRUE(time_step_limiter());
  EXPECT_EQ(NV, 1);
}

TEST_F(Limiter, RestoreClearsTheSourcesAndFrictionAndTakesTheSavedFields) {
  DLT = 500.0;
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) {
      USAVE(k, i) = 0.001 * k + i;
      WVELSAVE(k, i) = -0.002 * k;
      EDDYVSAVE(k, i) = 1e-4 * k;
      QCELL(k, i) = 3.0;
      HYDQ09(k, i) = 4.0;
    }
  U(2, iu) = 0.5;
  EXPECT_FALSE(time_step_limiter());
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) {
      EXPECT_EQ(U(k, i), USAVE(k, i));
      EXPECT_EQ(WVEL(k, i), WVELSAVE(k, i));
      EXPECT_EQ(EDDYVISC(k, i), EDDYVSAVE(k, i));
      EXPECT_EQ(QCELL(k, i), 0.0);
      EXPECT_EQ(HYDQ09(k, i), 0.0);
    }
}

TEST_F(Limiter, ReducedStepBelowTheFloorTakesTheFloor) {
  test::ScratchFiles files("floor");
  test::set_step_references(1000.0, 0.9);
  DLTFLOOR = 380.0;
  DLT = 500.0;
  EXPECT_FALSE(time_step_limiter());
  EXPECT_EQ(DLT, 380.0);
  EXPECT_TRUE(WARNED);
  EXPECT_EQ(files.read("vd.wrn"), "Computational warning at Julian day = 3.250\n timestep = 360.000 sec\n");
}

// A surface cell whose thickness is gone, is zero, or is not a number fails the step.
class ThinSurface : public Limiter, public ::testing::WithParamInterface<double> {};

TEST_P(ThinSurface, StepRepeatedWithATenth) {
  test::ScratchFiles files("thin");
  test::set_step_references(1000.0, 0.5);
  DLT = 200.0;
  const int i = iu + 1;
  HKTSEG2(i) = GetParam();
  Z(i) = 1.0 - GetParam();
  EXPECT_FALSE(time_step_limiter());
  EXPECT_DOUBLE_EQ(DLT, 200.0 * 0.1 * 0.5);
  EXPECT_EQ(NV, 1);
  EXPECT_TRUE(WARNED);
  EXPECT_EQ(LIMCOUNT(2, i), 1.0);
  const std::string wrn = files.read("vd.wrn");
  const std::string head = "Computational warning at Julian day = 3.250 at segment " + std::to_string(i) +
                           "\ntimestep = 200.000 water surface deviation [Z] = ";
  EXPECT_EQ(wrn.substr(0, head.size()), head) << wrn;
  EXPECT_NE(wrn.find(" m\nNegative surface layer thickness in segment " + std::to_string(i) +
                     "\n  time step reduced 90% to 20.000 s on day 3.250 at iteration 7\n"),
            std::string::npos)
      << wrn;
}

INSTANTIATE_TEST_SUITE_P(Limiter, ThinSurface,
                         ::testing::Values(-0.05, 0.0, std::numeric_limits<double>::quiet_NaN()));

TEST_F(Limiter, ThinSurfaceScanStopsAtTheFirstBranchWithIt) {
  // A thin cell in the last segment: the cells before it are not scanned.
  test::ScratchFiles files("thin_scan");
  LIMSTEPON(1) = true;
  HKTSEG2(DSEG(1)) = -0.1;
  DLTNEXT = 1000.0;
  EXPECT_FALSE(time_step_limiter());
  EXPECT_EQ(ILOC, 0);
  EXPECT_EQ(LIMCOUNT(2, DSEG(1)), 1.0);
}

TEST_F(Limiter, ThinSurfaceAtTheMinimumStepEndsTheRun) {
  test::ScratchFiles files("unstable");
  DLTFLOOR = 300.0;
  HKTSEG2(iu) = 0.0;
  try {
    time_step_limiter();
    FAIL() << "the run went on";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 2);
  }
  EXPECT_NE(files.read("vd.err").find("Unstable water surface elevation on day 3.250"), std::string::npos);
}

TEST_F(Limiter, UnstableStepsAtTheMinimumStepCountedFirstOneWarned) {
  test::ScratchFiles files("minimum");
  DLTFLOOR = 500.0;
  DLT = 500.0;
  EXPECT_TRUE(time_step_limiter());
  EXPECT_EQ(NDLTMINACCEPT, 1);
  EXPECT_TRUE(WARNED);
  const std::string line =
      "Unstable time step accepted at the minimum time step on day 3.250: time step = 500.000 s, "
      "stable time step = 400.000 s at segment " +
      std::to_string(iu) + ", layer 2\n";
  EXPECT_EQ(files.read("vd.wrn"), line);
  DLTNEXT = 1000.0;
  JDAY = 4.0;
  EXPECT_TRUE(time_step_limiter());
  EXPECT_EQ(NDLTMINACCEPT, 2);
  EXPECT_EQ(files.read("vd.wrn"), line);
  // A stable step at the minimum is not counted.
  DLTNEXT = 1000.0;
  U(2, iu) = 0.0;
  EXPECT_TRUE(time_step_limiter());
  EXPECT_EQ(NDLTMINACCEPT, 2);
  EXPECT_EQ(NV, 0);
}

TEST_F(Limiter, LimitingCellCountedOncePerBranch) {
  LIMSTEPON(1) = true;
  LIMMAX = 0;
  for (int pass = 1; pass <= 3; ++pass) {
    DLTNEXT = 1000.0;
    EXPECT_TRUE(time_step_limiter());
  }
  EXPECT_EQ(LIMCOUNT(2, iu), 3.0);
  EXPECT_EQ(LIMMAX, 3);
  EXPECT_EQ(KLIM, 2);
  EXPECT_EQ(ILIM, iu);
}

}  // namespace
}  // namespace veldra
