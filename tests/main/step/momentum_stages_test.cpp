// The per-branch momentum stages on hand-built grids: pressure and wind forcing, vertical
// turbulence closure and horizontal momentum terms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/units.hpp"
#include "main/setup/branch_network_fixture.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
#include "support/grid_fixture.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::BranchGrid;
using test::build_branch_grid;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kViscFloor = 1.4e-6;
constexpr double kDiffFloor = 1.4e-7;

// Everything the three stages read beyond the grid itself: a still, homogeneous, calm
// branch with an inflow upstream and outlet structures downstream.
void prepare_branch() {
  const int iu = USEG(1), id = DSEG(1), kt = KTSURF(1);
  for (int i = iu - 1; i <= id + 1; ++i) {
    double top = 0.0;
    for (int k = NLAY; k >= 1; --k) {
      top += HLAY(k, 1) * BRCOS(1);
      ELTOP(k, i) = top;
    }
    for (int k = 1; k <= NLAY; ++k) {
      RHOCELL(k, i) = 1000.0;
      T2(k, i) = 20.0;
    }
    DEPTHBOT(kt, i) = HKTSEG(i);
    for (int k = kt + 1; k <= NLAY; ++k) DEPTHBOT(k, i) = DEPTHBOT(k - 1, i) + HLAY(k, 1);
    WINDSHELT(i) = 1.0;
    ICEFREE(i) = 1.0;
    SEGORIENT(i) = 0.0;
    SEGFRIC(i) = 0.03;
  }
  for (int i = iu - 1; i <= id; ++i) PGRADFAC(i) = 0.5 / (SEGDIST(i) * 1000.0);
  double up = 0.0;
  for (int i = iu; i <= id; ++i) DISTUP(i, 1) = up += SEGLEN(i);
  double dn = 0.0;
  for (int i = id; i >= iu; --i) DISTDN(i, 1) = dn += SEGLEN(i);
  LAYHMAXSQ = 0.0;
  for (int k = 1; k <= NLAY - 1; ++k) LAYHMAXSQ = std::max(LAYHMAXSQ, HLAY(k, 1) * HLAY(k, 1));

  WINDSPD(1) = 0.0;
  PHI(1) = 0.0;
  WBR18I(1) = 10.0;
  WBWINDSW(1) = false;
  WBR21A(1) = 1.0;
  WBR21E(1) = 0.0;
  WBR22C(1) = 1.0;
  WBCLOSURE(1) = "    NICK";
  MANNINGON(1) = true;
  VISCIMPL(1) = false;
  QINON(1) = true;
  STRON(1) = true;
  DLT = 10.0;
  JDAY = 1.0;
}

void set_branch_range() {
  LWB = 1;
  LBR = 1;
  KT = KTSURF(1);
  SEGUP = CUS(1);
  SEGDN = DSEG(1);
  HYDSEGUP = UPHEADANY(1) ? SEGUP - 1 : SEGUP;
  HYDSEGDN = DNHEADANY(1) ? SEGDN + 1 : SEGDN;
}

void run_stages() {
  set_branch_range();
  pressure_and_wind_forcing();
  vertical_turbulence_closure();
  horizontal_momentum_terms();
}

// Four segments of 100 m, six layers of 1 m below layer 1 (surface layer 2, bottom 6).
BranchGrid basin() {
  BranchGrid g;
  g.seglen = {100, 100, 100, 100};
  g.hlay = {1, 1, 1, 1, 1, 1, 1};
  return g;
}

class MomentumStagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    build_branch_grid(basin());
    prepare_branch();
  }
};

const char* const kClosures[] = {"    NICK", "   PARAB", "     RNG", "     VDN", " DEFAULT"};

// A still, flat, homogeneous basin: hydrostatic pressure, no force anywhere, every closure at
// its floor.
TEST_F(MomentumStagesTest, StillFlatBasinHasNoForcesAndFloorCoefficients) {
  for (const char* word : kClosures) {
    SCOPED_TRACE(word);
    WBCLOSURE(1) = word;
    run_stages();
    for (int i = 2; i <= 5; ++i) {
      for (int k = 2; k <= 6; ++k) EXPECT_DOUBLE_EQ(PRESSCELL(k, i), 9810.0 * (k - 1));
      EXPECT_EQ(SURFRHS(i), 0.0);
    }
    for (int i = 2; i <= 4; ++i) {
      EXPECT_EQ(QFORCE(i), 0.0);
      EXPECT_DOUBLE_EQ(AREARHOF(i), 0.1);  // 2 x 5 cells of 10 m^2 over 1000 kg/m^3
      for (int k = 2; k <= 6; ++k) {
        for (const auto* a : {&HYDQ08, &HYDQ09, &HYDQ10, &HYDQ11, &HYDQ12, &HYDQ13, &HYDQ15})
          EXPECT_EQ((*a)(k, i), 0.0) << "layer " << k << " face " << i;
        EXPECT_EQ(WINDDECAY(k, i), std::exp(-30.0));  // calm: the deepest decay
      }
      for (int k = 2; k <= 5; ++k) {
        EXPECT_EQ(EDDYVISC(k, i), kViscFloor);
        if (k <= 4) {
          EXPECT_NEAR(EDDYDIFF(k, i), 0.14 * (kViscFloor - kDiffFloor) + 1.96e-8, 1e-20);
        }
      }
    }
  }
}

// Pressure by hand in a stratified column, and the pressure gradient between columns whose
// densities differ by 1 kg/m^3 in every layer.
TEST_F(MomentumStagesTest, HydrostaticColumnAndDensityGradient) {
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= NLAY; ++k) RHOCELL(k, i) = 1000.0 + k + i;
  set_branch_range();
  pressure_and_wind_forcing();
  // Segment 3, layers 2..6 of 1 m: densities 1005, 1006, 1007, 1008, 1009.
  const double expected[] = {0.0, 0.0, 9859.05, 19727.91, 29606.58, 39495.06, 49393.35};
  for (int k = 2; k <= 6; ++k) EXPECT_NEAR(PRESSCELL(k, 3), expected[k], 1e-9);
  // The pressure difference between neighbours at the bottom of layer k is 9.81 (k - 1) Pa;
  // PGRADFAC = 0.5 / (100 m x 1000 kg/m^3), face areas 10 m^2.
  for (int i = 2; i <= 4; ++i) {
    EXPECT_NEAR(HYDQ12(2, i), 10.0 * 5e-6 * 9.81, 1e-15);
    for (int k = 3; k <= 6; ++k) EXPECT_NEAR(HYDQ12(k, i), 5e-5 * 9.81 * (2 * k - 3), 1e-15);
  }
}

// The Nikuradse closure by hand at one interface, with and without the damping towards the
// largest viscosity, and the damping of a strongly stable interface.
TEST_F(MomentumStagesTest, NikuradseClosureByHand) {
  for (int i = 1; i <= 6; ++i)
    for (int k = 2; k <= 6; ++k) U(k, i) = 0.1 * k;  // shear 0.1 1/s everywhere
  // Interface below layer 3: depth 5 m, height 3 m above the bed, relative height 0.6.
  const double g = 0.4;
  const double l = 5.0 * (0.14 - 0.08 * g * g - 0.06 * g * g * g * g);
  const double a0 = l * l * 0.1;
  struct Case {
    double amax;
    double visc;
  } cases[] = {{1.0, a0}, {0.01, (a0 - kViscFloor) * (0.01 / a0) + kViscFloor}};
  for (const Case& c : cases) {
    WBR22C(1) = c.amax;
    set_branch_range();
    pressure_and_wind_forcing();
    vertical_turbulence_closure();
    EXPECT_NEAR(EDDYVISC(3, 3), c.visc, 1e-12 * c.visc) << "largest viscosity " << c.amax;
  }
  // 100 kg/m^3 per metre under the same shear: Ri = 9.81 x 100 / (0.01 x 1000) > 10, so the
  // damping is the strongest, exp(-15).
  WBR22C(1) = 1.0;
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= NLAY; ++k) RHOCELL(k, i) = 1000.0 + 100.0 * k;
  set_branch_range();
  pressure_and_wind_forcing();
  vertical_turbulence_closure();
  EXPECT_NEAR(EDDYVISC(3, 3), (a0 - kViscFloor) * std::exp(-15.0) + kViscFloor, 1e-18);
}

// Every closure on a sheared, stratified, windy branch gives finite coefficients at or above
// their floors; the closure word is compared exactly.
TEST_F(MomentumStagesTest, EveryClosureGivesFiniteCoefficientsAboveTheFloors) {
  std::vector<double> reference;
  for (const char* word : {"    NICK", "   PARAB", "     RNG", "     VDN", " DEFAULT", "    nick",
                           "NICK    "}) {
    SCOPED_TRACE(word);
    build_branch_grid(basin());
    prepare_branch();
    BRSLOPE(1) = 0.0;
    WINDSPD(1) = 8.0;
    PHI(1) = 0.7;
    for (int i = 1; i <= 6; ++i)
      for (int k = 1; k <= NLAY; ++k) {
        U(k, i) = 0.3 - 0.05 * k + 0.01 * i;
        RHOCELL(k, i) = 998.0 + 0.2 * k;
        EDDYVISC(k, i) = 1e-3;
      }
    WBCLOSURE(1) = word;
    WBR22C(1) = 1e-3;
    // Two steps: the second reads the viscosities of the first.
    run_stages();
    run_stages();
    std::vector<double> values;
    for (int i = 2; i <= 4; ++i) {
      for (int k = 2; k <= 5; ++k) {
        EXPECT_TRUE(std::isfinite(EDDYVISC(k, i)));
        EXPECT_GE(EDDYVISC(k, i), kViscFloor);
        EXPECT_LE(EDDYVISC(k, i), 2e-3);  // about the waterbody's largest viscosity at most
        EXPECT_TRUE(std::isfinite(EDDYDIFF(k, i)));
        EXPECT_GE(EDDYDIFF(k, i), 0.0);
        if (k <= 4) {
          EXPECT_GE(EDDYDIFF(k, i), kDiffFloor);
        }
        EXPECT_LE(EDDYDIFFLIM(k, i), 1e-4);
        values.push_back(EDDYVISC(k, i));
      }
      for (int k = 2; k <= 6; ++k) EXPECT_TRUE(std::isfinite(HYDQ08(k, i) + HYDQ09(k, i)));
    }
    if (std::string(word) == " DEFAULT") reference = values;
    if (std::string(word) == "    nick" || std::string(word) == "NICK    ") {
      EXPECT_EQ(values, reference);  // not the Nikuradse closure: the default one
    }
  }
}

// A denser cell above a lighter one mixes fully; the capped copy keeps the closure value.
TEST_F(MomentumStagesTest, ConvectiveMixingUnderADenserCell) {
  RHOCELL(3, 3) = 1000.5;
  run_stages();
  EXPECT_EQ(EDDYDIFF(3, 3), 1000.0);
  EXPECT_LE(EDDYDIFFLIM(3, 3), 1e-4);
  EXPECT_LT(EDDYDIFF(4, 3), 1.0);
  EXPECT_LT(EDDYDIFF(3, 2), 1.0);
  EXPECT_LT(EDDYDIFF(2, 3), 1.0);  // lighter above the dense cell: stable
}

// A face column that ends above its segment's bottom (face 2: KBFACE 4, KBOT 6): the cell
// diffusivity of the interface above the face bottom is that face's closure value alone,
// whatever the entry at the face bottom held before (the convective 1000 of an earlier
// step, or nothing).
TEST_F(MomentumStagesTest, DiffusivityAboveAShallowFaceBottomIsTheFaceValue) {
  BranchGrid g = basin();
  g.kbot = {6, 4, 6, 6};
  build_branch_grid(g);
  prepare_branch();
  ASSERT_EQ(KBFACE(2), 4);
  ASSERT_EQ(KBOT(2), 6);
  for (int i = 1; i <= 6; ++i)
    for (int k = 2; k <= 6; ++k) U(k, i) = 0.1 * (7 - k);
  std::vector<double> cell;
  for (const double held : {1000.0, 0.0}) {
    SCOPED_TRACE(held);
    EDDYDIFF.fill(held);
    EDDYVISC.fill(kViscFloor);
    run_stages();
    EXPECT_GT(EDDYDIFF(3, 2), kDiffFloor);
    EXPECT_LT(EDDYDIFF(3, 2), 1.0);
    cell.push_back(EDDYDIFF(3, 2));
  }
  EXPECT_EQ(cell[0], cell[1]);
}

// A fully blocked face column: no viscosity, the floor of the diffusivity, also in the step
// after (whose VDN closure divides by the blocked viscosity).
TEST_F(MomentumStagesTest, BlockedFaceColumnHasNoViscosity) {
  WBCLOSURE(1) = "     VDN";
  WINDSPD(1) = 10.0;
  PHI(1) = 1.0;
  for (int i = 1; i <= 6; ++i)
    for (int k = 2; k <= 6; ++k) U(k, i) = 0.05 * k;
  for (int k = 1; k <= NLAY; ++k) CELLBLOCK(k, 3) = true;
  for (int step = 0; step < 2; ++step) {
    run_stages();
    for (int k = 2; k <= 6; ++k) EXPECT_EQ(EDDYVISC(k, 3), 0.0) << "layer " << k;
    for (int k = 2; k <= 4; ++k) EXPECT_EQ(EDDYDIFF(k, 3), kDiffFloor) << "layer " << k;
    for (int i = 2; i <= 4; ++i)
      for (int k = 2; k <= 6; ++k) {
        EXPECT_TRUE(std::isfinite(EDDYVISC(k, i)));
        EXPECT_TRUE(std::isfinite(EDDYDIFF(k, i)));
        EXPECT_TRUE(std::isfinite(HYDQ08(k, i)));
      }
    EXPECT_GE(EDDYVISC(3, 2), kViscFloor);
  }
}

// Wetted perimeters: two walls plus the exposed bed max(0, B(k) - B(k+1)); a single-cell face
// column takes the whole bed for its force and its hydraulic radius.
TEST_F(MomentumStagesTest, FrictionPerimeterOfLayersAndSingleCellColumns) {
  const double widths[] = {0, 10, 10, 8, 12, 6, 6, 6};
  BranchGrid g = basin();
  g.width = [&](int k, int) { return widths[k]; };
  build_branch_grid(g);
  prepare_branch();
  MANNINGON(1) = false;
  for (int i = 1; i <= 6; ++i) SEGFRIC(i) = 50.0;  // Chezy: F = 9.81 / 2500
  for (int i = 1; i <= 6; ++i)
    for (int k = 2; k <= 6; ++k) U(k, i) = 0.5;
  run_stages();
  const double f = 9.81 / 2500.0 * 0.25;
  // Perimeters of layers 2..6: 2 + (10 - 8), 2 + 0 (wider below), 2 + (12 - 6), 2 + 0, and
  // the bottom cell 2 + 6.
  const double perimeter[] = {0, 0, 4, 2, 8, 2, 8};
  for (int i = 2; i <= 4; ++i)
    for (int k = 2; k <= 6; ++k) EXPECT_NEAR(HYDQ09(k, i), f * perimeter[k], 1e-15) << k;

  // One layer under Manning: h = 1 m, B = 10 m, A = 10 m^2, R = A / (2h + B).
  BranchGrid one = basin();
  one.kbot = {2, 2, 2, 2};
  build_branch_grid(one);
  prepare_branch();
  for (int i = 1; i <= 6; ++i) U(2, i) = 0.5;
  run_stages();
  const double r = 10.0 / 12.0;
  const double expected = 9.81 * 0.03 * 0.03 / std::pow(r, 0.33333333) * 12.0 * 0.25;
  for (int i = 2; i <= 4; ++i) EXPECT_NEAR(HYDQ09(2, i), expected, 1e-15);
}

// Uniform flow in a sloped single-layer channel at the Manning velocity of its depth: gravity
// balances friction at every face, and every segment's explicit net outflow is zero.
TEST_F(MomentumStagesTest, UniformFlowOnASlopeIsInBalance) {
  const double slope = 0.001, h = 0.6, b = 10.0, n = 0.03;
  BranchGrid g;
  g.seglen = {200, 200, 200, 200, 200};
  g.hlay = {2, 2, 2, 2};
  g.kbot = {2, 2, 2, 2, 2};
  g.zdrop = {2 - h, 2 - h, 2 - h, 2 - h, 2 - h};
  build_branch_grid(g);
  BRSIN(1) = slope;
  BRCOS(1) = std::sqrt(1.0 - slope * slope);
  BRSLOPE(1) = slope / BRCOS(1);
  prepare_branch();
  for (int i = 1; i <= 7; ++i) SEGFRIC(i) = n;
  const double p = 2.0 * h + b;
  const double a = b * h;
  // g A S = g n^2 / R^(1/3) P U^2 with the model's exponent.
  const double u = std::sqrt(a * slope * std::pow(a / p, 0.33333333) / (n * n * p));
  const double q = u * a;
  for (int i = 1; i <= 7; ++i) U(2, i) = u;
  QOUTLAY(2, 1) = q;
  run_stages();
  for (int i = 2; i <= 5; ++i) {
    EXPECT_NEAR(HYDQ15(2, i), 9.81 * a * slope, 1e-14);
    EXPECT_NEAR(QFORCE(i), 0.0, 1e-15) << "face " << i;
  }
  EXPECT_NEAR(SURFRHS(2), q, 1e-14);  // the inflow is added by the surface solution
  for (int i = 3; i <= 6; ++i) EXPECT_NEAR(SURFRHS(i), 0.0, 1e-14) << "segment " << i;
}

// A branch of one segment: its equation has no upstream face (the inflow is added once, by
// the surface solution), so with outlet structures it holds the outflow less the sources.
TEST_F(MomentumStagesTest, SingleSegmentBranchCountsItsInflowOnce) {
  BranchGrid g = basin();
  g.seglen = {100};
  build_branch_grid(g);
  prepare_branch();
  for (int k = 2; k <= 6; ++k) {
    U(k, 1) = 0.3;  // last step's inflow velocities
    QOUTLAY(k, 1) = 0.4;
    QCELL(k, 2) = 0.1;
  }
  run_stages();
  EXPECT_NEAR(SURFRHS(2), 5 * 0.4 - 5 * 0.1, 1e-15);
}

// A downstream head boundary whose level lies below the bottom of the surface layer: the
// terms stay finite, one warning per branch goes to the warning file, and the run goes on.
TEST_F(MomentumStagesTest, HeadBoundaryBelowTheSurfaceLayerIsLimitedAndWarnedOnce) {
  const std::filesystem::path dir = test::test_scratch_directory("momentum");
  const std::string wrn = (dir / "vd.wrn").string();
  open_unit(WRNUNIT, wrn, OpenMode::write, OpenStatus::replace);
  WARNED = false;

  STRON(1) = false;
  DNHEADANY(1) = true;
  DHEADEXT(1) = true;
  const int ib = DSEG(1) + 1;
  // The imposed level left the boundary column with no surface cell at all (0/0 width).
  Z(ib) = HLAY(2, 1);
  HKTSEG(ib) = 0.0;
  HKTSEG2(ib) = 0.0;
  BHKT1OLD(ib) = 0.0;
  BKTSEG(ib) = kNaN;
  HKTFACE(DSEG(1)) = 0.5 * HKTSEG(DSEG(1));
  BHRKT1OLD(DSEG(1)) = 0.5 * BHKT1OLD(DSEG(1));
  for (int i = 1; i <= 6; ++i)
    for (int k = 2; k <= 6; ++k) U(k, i) = 0.2;
  for (int step = 0; step < 3; ++step) run_stages();

  const int f = DSEG(1);
  for (int k = 2; k <= 6; ++k) {
    for (const auto* a : {&HYDQ08, &HYDQ09, &HYDQ12, &HYDQ15, &EDDYVISC})
      EXPECT_TRUE(std::isfinite((*a)(k, f))) << "layer " << k;
  }
  EXPECT_TRUE(std::isfinite(QFORCE(f)));
  EXPECT_TRUE(std::isfinite(AREARHOF(f)));
  EXPECT_GT(AREARHOF(f), 0.0);
  EXPECT_TRUE(std::isfinite(SURFRHS(f)));
  // The boundary acts as a cell of 1 mm of water in layer 2.
  EXPECT_NEAR(AREARHOF(f), (10.0 + 0.001 * 10.0) / 1000.0 + 4 * 0.02, 1e-15);
  EXPECT_TRUE(WARNED);
  close_unit(WRNUNIT);

  const std::vector<std::string> lines = test::lines_of(test::read_file(wrn));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "Water level imposed at segment 6 of branch 1 lies below the bottom of the surface "
            "layer on day 1.000; its surface-cell thickness is limited to .001 m");
}

// Momentum brought into a segment by the downstream end of another branch of the waterbody,
// at its current junction segment; a continued branch brings none.
TEST(MomentumJunctionTest, JoiningBranchBringsMomentumAndCrossFlow) {
  test::Network n;
  n.branches = {{5}, {3}};
  test::build_network(n);
  for (int i = 1; i <= NSEG; ++i) {
    SEGDIST(i) = SEGLEN(i);
    WINDSHELT(i) = 1.0;
    ICEFREE(i) = 1.0;
  }
  prepare_branch();  // the receiving branch 1 as the other tests have it
  // Branch 2 ends in segment 4 of branch 1 (configured), at 60 degrees to it.
  BRCARD4(2) = 4;
  DNHEADANY(2) = true;
  DHEAD(2) = true;
  DNJOINBR(2) = 1;
  DNJUNCSEG(2) = 4;
  STRON(2) = false;
  for (int i = USEG(2) - 1; i <= DSEG(2) + 1; ++i) SEGORIENT(i) = PI / 3.0;
  const int d2 = DSEG(2);
  for (int k = 2; k <= 6; ++k) {
    U(k, d2) = 0.4;
    QDNJOIN(k, 2) = 0.4 * 10.0 * DLT;  // 4 m^3/s per layer in the last step
  }
  U(6, d2) = -0.1;  // leaving the receiving segment: no momentum from this layer
  set_branch_range();
  pressure_and_wind_forcing();
  for (int k = 2; k <= 5; ++k) {
    EXPECT_NEAR(JUNCMOMX(k, 4), std::cos(-PI / 3.0) * 0.4 * 4.0 / 100.0, 1e-15) << k;
    EXPECT_NEAR(JUNCQCROSS(k, 4), std::abs(std::sin(-PI / 3.0)) * 4.0, 1e-14) << k;
  }
  EXPECT_EQ(JUNCMOMX(6, 4), 0.0);
  for (int i = 1; i <= 7; ++i)
    if (i != 4) {
      EXPECT_EQ(JUNCMOMX(2, i), 0.0) << "segment " << i;
    }

  // The shear of the cross flow is kinematic (m^2/s^2), like the wind stress the closures
  // add it to: the friction factor over 8 times the squared cross velocity of each cell,
  // whatever the density of the water.
  WBR21E(1) = 0.01;
  for (const double rho : {1000.0, 1025.0}) {
    RHOCELL.fill(rho);
    pressure_and_wind_forcing();
    for (int k = 2; k <= 5; ++k) {
      const double h = k == KTSURF(1) ? HKTSEG(4) : HLAY(k, 1);
      const double v = std::abs(std::sin(-PI / 3.0)) * 4.0 / (SEGLEN(4) * h);
      EXPECT_NEAR(SURFSTRESS(k, 4), 0.01 * 0.125 * v * v, 1e-18) << "layer " << k << ", density " << rho;
    }
  }
  RHOCELL.fill(1000.0);
  WBR21E(1) = 0.0;

  // The segments of branch 1 up to 4 have left the grid: the junction is at CUS(1).
  CUS(1) = 5;
  DNJUNCSEG(2) = 5;
  set_branch_range();
  pressure_and_wind_forcing();
  EXPECT_EQ(JUNCMOMX(2, 4), 0.0);
  EXPECT_NEAR(JUNCMOMX(2, 5), std::cos(-PI / 3.0) * 0.4 * 4.0 / 100.0, 1e-15);

  // Branch 1 continues branch 2 instead: no junction momentum at its first segment.
  CUS(1) = USEG(1);
  BRCARD4(2) = USEG(1);
  DNJUNCSEG(2) = USEG(1);
  BRCARD3(1) = DSEG(2);
  set_branch_range();
  pressure_and_wind_forcing();
  for (int k = 2; k <= 6; ++k) EXPECT_EQ(JUNCMOMX(k, USEG(1)), 0.0);
}

// The three stages allocate nothing once the run is under way.
TEST_F(MomentumStagesTest, StagesAllocateNothing) {
  WINDSPD(1) = 6.0;
  for (int i = 1; i <= 6; ++i)
    for (int k = 2; k <= 6; ++k) U(k, i) = 0.1 * k;
  run_stages();
  test::AllocationCounter counter;
  for (int n = 0; n < 3; ++n) run_stages();
  EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace veldra
