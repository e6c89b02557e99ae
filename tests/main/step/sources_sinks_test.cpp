#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "main/setup/branch_network_fixture.hpp"
#include "main/step/time_step.hpp"
#include "physics/density.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"

namespace veldra {
namespace {

using test::build_network;
using test::Network;

// Sum of QCELL over the active cells KT..KBOT of the segments first..last.
double active_sum(int first, int last) {
  double s = 0.0;
  for (int i = first; i <= last; ++i)
    for (int k = KTSURF(1); k <= KBOT(i); ++k) s += QCELL(k, i);
  return s;
}

// Sum of QCELL over every cell of the grid.
double grid_sum() {
  double s = 0.0;
  for (double q : QCELL) s += q;
  return s;
}

// One branch of 3 segments (2..4), layers of 1 m, surface layer 2 (Z = 0.4 m, so the
// surface cell is 0.6 m thick), bottom layer 6; widths 12 - k m (10 m at the surface
// layer, 6 m at the bottom), segments 100 m long. Tops of layers 2..7: 6, 5, ..., 1 m.
// Cell volumes at a segment: surface 600 m^3, then 900, 800, 700, 600 m^3.
class SourcesSinks : public ::testing::Test {
 protected:
  void SetUp() override {
    Network n;
    n.z = 0.4;
    n.ntrib = 3;
    n.nwdraw = 2;
    n.width = [](int, int k, int) { return 12.0 - k; };
    build_network(n);
    NTRTOT = 3;
    for (int t = 1; t <= 3; ++t) TRBR(t) = 1;
    for (int w = 1; w <= 2; ++w) {
      WDBR(w) = 1;
      WDKTOP(w) = 2;
      WDKBOT(w) = 6;
      WDPOINT(w) = true;
    }
  }
};

// Every source and sink of the stage at once: the net lateral flow of the branch equals
// precipitation + tributaries + distributed tributary - evaporation - withdrawals, the
// branch totals are the sums of the segment values, each tributary's fractions sum to 1,
// each withdrawal's layer flows sum to its flow, and nothing lands outside the active
// cells. The stage allocates nothing.
TEST_F(SourcesSinks, FlowsBalanceTheBranchTotals) {
  EVAPON(1) = true;
  PRECIPON(1) = true;
  DTRON(1) = true;
  TDEW(1) = 5.0;
  TAIR(1) = 15.0;
  WBR18F(1) = 9.2;
  WBR18G(1) = 0.46;
  WBR18H(1) = 2.0;
  for (int i = 1; i <= NSEG; ++i) WIND2M(i) = 3.0 + 0.5 * i;
  for (int i = 2; i <= 4; ++i) TOLD(2, i) = 18.0 + i;
  PRERATE(1) = 2.0e-7;
  QDTR(1) = 0.5;
  // Tributaries: by density at segment 3, between elevations at segment 2, over the
  // whole column at segment 4.
  TRDENS(1) = true;
  ITR(1) = 3;
  QTR(1) = 2.0;
  TTR(1) = 4.0;
  CTR(1, 1) = 300.0;
  TRSPEC(2) = true;
  ITR(2) = 2;
  QTR(2) = 0.7;
  TRETOP(2) = 4.5;
  TREBOT(2) = 2.5;
  ITR(3) = 4;
  QTR(3) = 1.3;
  IWD(1) = 3;
  EWD(1) = 3.5;
  QWD(1) = 0.9;
  IWD(2) = 4;
  EWD(2) = 5.5;
  QWD(2) = 0.4;
  WDPOINT(2) = false;
  WDWIDTH(2) = 5.0;

  {
    test::AllocationCounter counter;
    sources_and_sinks();
    EXPECT_EQ(counter.count(), 0);
  }

  double ev = 0.0, pr = 0.0, dt = 0.0;
  for (int i = 2; i <= 4; ++i) {
    EXPECT_GT(EV(i), 0.0);
    ev += EV(i);
    pr += PR(i);
    dt += QDTSEG(i);
  }
  EXPECT_NEAR(BREVAP(1), ev, 1e-18);
  EXPECT_NEAR(PRFLOWBR(1), pr, 1e-18);
  EXPECT_NEAR(dt, 0.5, 1e-15);
  EXPECT_NEAR(pr, 3 * 2.0e-7 * 10.0 * 100.0, 1e-18);
  for (int t = 1; t <= 3; ++t) {
    double f = 0.0;
    for (int k = TRKTOP(t); k <= TRKBOT(t); ++k) f += TRQLAY(k, t);
    EXPECT_NEAR(f, 1.0, 1e-15) << "tributary " << t;
    EXPECT_GE(TRKTOP(t), 2);
    EXPECT_LE(TRKBOT(t), 6);
  }
  for (int w = 1; w <= 2; ++w) {
    double q = 0.0;
    for (int k = KTW(w); k <= KBW(w); ++k) q += QSW(k, w);
    EXPECT_NEAR(q, QWD(w), 1e-15) << "withdrawal " << w;
  }
  const double net = pr + 2.0 + 0.7 + 1.3 + 0.5 - ev - 0.9 - 0.4;
  EXPECT_NEAR(active_sum(2, 4), net, 1e-14);
  EXPECT_NEAR(grid_sum(), net, 1e-14);
  // The indices are left at the branch.
  EXPECT_EQ(LWB, 1);
  EXPECT_EQ(LBR, 1);
  EXPECT_EQ(KT, 2);
  EXPECT_EQ(SEGUP, 2);
  EXPECT_EQ(SEGDN, 4);
}

// Evaporation of a segment 10 m wide at the surface and 100 m long, water at 20 degC,
// dew point 5 degC, air 15 degC, wind 3 m/s at 2 m: TM = 12.5, the factor
// 0.35 + 0.015 TM + 0.0012 TM^2 = 0.725. Empirical wind function 9.2 + 0.46 W^2 = 13.34:
// EV = 15 x 0.725 x 13.34 x 1000 / 2.45e9. Virtual-temperature wind function (vapour
// pressures 6.5414 and 17.5342 mm Hg, DTV = 6.63765 above the floor 0.0084 W^3):
// F = 3.59 DTV^0.3333333 + 4.26 W = 19.52682. None under ice, none when the water is
// colder than the dew point.
TEST_F(SourcesSinks, EvaporationMatchesHandComputation) {
  EVAPON(1) = true;
  TDEW(1) = 5.0;
  TAIR(1) = 15.0;
  WBR18F(1) = 9.2;
  WBR18G(1) = 0.46;
  WBR18H(1) = 2.0;
  for (int i = 1; i <= NSEG; ++i) WIND2M(i) = 3.0;
  TOLD(2, 2) = 20.0;
  TOLD(2, 3) = 20.0;
  ICEON(3) = true;
  TOLD(2, 4) = 2.0;
  struct Case {
    bool virtual_temperature;
    double ev;
  };
  for (const Case c : {Case{false, 15.0 * 0.725 * 13.34 * 1000.0 / 2.45e9},
                       Case{true, 8.667517640199871e-05}}) {
    SCOPED_TRACE(c.virtual_temperature ? "virtual temperature" : "empirical");
    WBHEATSW1(1) = c.virtual_temperature;
    QCELL.fill(0.0);
    sources_and_sinks();
    EXPECT_NEAR(EV(2), c.ev, 1e-12 * c.ev);
    EXPECT_EQ(EV(3), 0.0);
    EXPECT_EQ(EV(4), 0.0);
    EXPECT_DOUBLE_EQ(BREVAP(1), EV(2));
    EXPECT_DOUBLE_EQ(QCELL(2, 2), -EV(2));
  }
  // Below freezing the vapour pressures use the constants over ice: water at -1 degC,
  // dew point -3 degC; DTV falls to its floor 0.0084 x 27 = 0.2268.
  TOLD(2, 2) = -1.0;
  TDEW(1) = -3.0;
  sources_and_sinks();
  EXPECT_NEAR(EV(2), 3.969007707106586e-06, 1e-18);
  // A negative empirical wind function over water colder than the dew point gives no
  // evaporation (not the product of two negative factors).
  WBHEATSW1(1) = false;
  WBR18F(1) = -20.0;
  TOLD(2, 2) = 2.0;
  TDEW(1) = 5.0;
  sources_and_sinks();
  EXPECT_EQ(EV(2), 0.0);
}

// Density placement at segment 3 (cell volumes 600 surface, 900, 800, 700, 600 m^3) with
// DLT = 60 s: each cell takes at most half its volume of the step's inflow, from the
// density layer up to the surface, then down below the deepest layer reached; what the
// column cannot take goes to the surface cell.
TEST_F(SourcesSinks, DensityPlacementSpreadsByHalfVolumes) {
  const double rho = water_density(12.0, 100.0, 0.0);
  TRDENS(1) = true;
  ITR(1) = 3;
  TTR(1) = 12.0;
  CTR(1, 1) = 100.0;
  struct Case {
    double q;
    double offset;  // cell densities rho + offset + 0.1 (k - 4)
    int top, bottom;
    std::vector<double> frac;  // layers top..bottom
  };
  const std::vector<Case> cases = {
      // denser than every cell: enters at the bottom layer 6 (half of 600 m^3 is 300 of
      // the 600 m^3 inflow), the rest above
      {10.0, -1.0, 5, 6, {0.5, 0.5}},
      // lighter than the surface cell: starts at the surface (300 m^3), turns down at once
      {10.0, +1.0, 2, 3, {0.5, 0.5}},
      // density layer 4 (800 m^3: 400 of 600), then layer 3
      {10.0, 0.05, 3, 4, {1.0 / 3.0, 2.0 / 3.0}},
      // overfilling from the bottom: 300 + 350 + 400 + 450 + 300 of 6000 m^3, the rest
      // (0.7) to the surface cell
      {100.0, -1.0, 2, 6, {0.05 + 0.7, 450.0 / 6000.0, 400.0 / 6000.0, 350.0 / 6000.0, 0.05}},
      // a small inflow stays in its density layer
      {0.5, 0.05, 4, 4, {1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flow " << c.q << " offset " << c.offset);
    for (int k = 2; k <= 6; ++k) RHOCELL(k, 3) = rho + c.offset + 0.1 * (k - 4);
    QTR(1) = c.q;
    QCELL.fill(0.0);
    for (int k = 1; k <= NLAY; ++k) TRQLAY(k, 1) = -1.0;  // stale values of earlier steps
    sources_and_sinks();
    EXPECT_EQ(TRKTOP(1), c.top);
    EXPECT_EQ(TRKBOT(1), c.bottom);
    for (int k = 2; k <= 6; ++k) {
      const double f = k < c.top || k > c.bottom ? 0.0 : c.frac[k - c.top];
      EXPECT_NEAR(TRQLAY(k, 1), f, 1e-15) << "layer " << k;
      EXPECT_NEAR(QCELL(k, 3), c.q * f, 1e-13) << "layer " << k;
    }
  }
}

// Placement between elevations and over the whole column: fractions by cell area
// (surface cell 6 m^2, then 9, 8, 7, 6 m^2), layers kept inside the active column.
TEST_F(SourcesSinks, ElevationAndColumnPlacement) {
  ITR(1) = 3;
  QTR(1) = 1.0;
  struct Case {
    bool between;
    double etop, ebot;
    int kbot;  // bottom layer of segment 3
    int top, bottom;
    std::vector<double> frac;
  };
  const std::vector<Case> cases = {
      {true, 4.5, 2.5, 6, 4, 5, {8.0 / 15.0, 7.0 / 15.0}},
      {true, 20.0, 10.0, 6, 2, 2, {1.0}},  // above the water surface: the surface cell
      {true, -1.0, -5.0, 6, 6, 6, {1.0}},  // below the bottom: the bottom cell
      {true, 2.5, 1.5, 4, 4, 4, {1.0}},    // below a shallower segment's bottom
      {false, 0.0, 0.0, 6, 2, 6, {6.0 / 36, 9.0 / 36, 8.0 / 36, 7.0 / 36, 6.0 / 36}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "between " << c.between << " " << c.etop << ".."
                                    << c.ebot << " bottom layer " << c.kbot);
    TRSPEC(1) = c.between;
    TRETOP(1) = c.etop;
    TREBOT(1) = c.ebot;
    KBOT(3) = c.kbot;
    QCELL.fill(0.0);
    sources_and_sinks();
    EXPECT_EQ(TRKTOP(1), c.top);
    EXPECT_EQ(TRKBOT(1), c.bottom);
    for (int k = c.top; k <= c.bottom; ++k)
      EXPECT_NEAR(QCELL(k, 3), c.frac[k - c.top], 1e-15) << "layer " << k;
    EXPECT_NEAR(active_sum(3, 3), 1.0, 1e-15);
    EXPECT_NEAR(grid_sum(), 1.0, 1e-15);
  }
}

// A tributary and a withdrawal whose segment has been cut off act at the branch's
// current upstream segment.
TEST_F(SourcesSinks, CutOffSegmentsActAtTheCurrentUpstreamSegment) {
  CUS(1) = 3;
  ITR(1) = 2;
  QTR(1) = 1.5;
  IWD(1) = 2;
  EWD(1) = 4.5;
  QWD(1) = 0.6;
  sources_and_sinks();
  EXPECT_EQ(LSG, 3);
  EXPECT_EQ(active_sum(2, 2), 0.0);
  EXPECT_NEAR(active_sum(3, 3), 1.5 - 0.6, 1e-15);
  EXPECT_NEAR(grid_sum(), 0.9, 1e-15);
}

// Three branches of one waterbody: the main branch 1 (segments 2..6); branch 2 (9..11)
// whose downstream end joins segment 4 with a head boundary; branch 3 (14..16) whose
// upstream end joins segment 3 with a head boundary. The volumes that crossed the
// boundary faces in the previous step leave (upstream end) or enter (downstream end) the
// current junction segment; when the main branch loses its upstream segments the
// junctions follow its current upstream segment, and move back when segments return.
class HeadBoundaryTransfers : public ::testing::Test {
 protected:
  void SetUp() override {
    Network n;
    n.branches = {{5}, {3}, {3}};
    build_network(n);
    BRCARD4(2) = 4;
    DNJOINSEG(2) = 4;
    DHEAD(2) = true;
    DNHEADANY(2) = true;
    DNJOINBR(2) = 1;
    STRON(2) = false;
    BRCARD3(3) = 3;
    UHEAD(3) = true;
    UPHEADANY(3) = true;
    UPJOINBR(3) = 1;
    QINON(3) = false;
    for (int k = 2; k <= 6; ++k) {
      QDNJOIN(k, 2) = 6.0 * k;   // m^3 in the step: 0.1 k m^3/s at DLT = 60 s
      QUPJOIN(k, 3) = 12.0 * k;  // 0.2 k m^3/s
    }
  }
};

TEST_F(HeadBoundaryTransfers, FollowTheCurrentJunctionSegment) {
  struct Case {
    int cus;       // active upstream segment of branch 1
    int up, down;  // expected junction segments of branch 3 (upstream) and 2 (downstream)
  };
  for (const Case c : {Case{2, 3, 4}, Case{4, 4, 4}, Case{5, 5, 5}, Case{3, 3, 4}}) {
    SCOPED_TRACE(testing::Message() << "upstream segment of branch 1: " << c.cus);
    CUS(1) = c.cus;
    QCELL.fill(0.0);
    sources_and_sinks();
    EXPECT_EQ(UPJUNCSEG(3), c.up);
    EXPECT_EQ(DNJUNCSEG(2), c.down);
    EXPECT_EQ(DNJOINSEG(2), c.down);
    for (int k = 2; k <= 6; ++k) {
      if (c.up != c.down) {
        EXPECT_NEAR(QCELL(k, c.up), -0.2 * k, 1e-15) << "layer " << k;
        EXPECT_NEAR(QCELL(k, c.down), 0.1 * k, 1e-15) << "layer " << k;
      } else {
        EXPECT_NEAR(QCELL(k, c.up), -0.1 * k, 1e-15) << "layer " << k;
      }
    }
    EXPECT_NEAR(grid_sum(), (0.1 - 0.2) * (2 + 3 + 4 + 5 + 6), 1e-13);
  }
}

// A current junction segment shallower than the boundary column takes the deeper layers'
// volumes in its bottom cell, so none is lost.
TEST_F(HeadBoundaryTransfers, ShallowJunctionSegmentKeepsTheVolume) {
  CUS(1) = 5;
  KBOT(5) = 4;
  sources_and_sinks();
  EXPECT_NEAR(QCELL(4, 5), -0.2 * (4 + 5 + 6) + 0.1 * (4 + 5 + 6), 1e-14);
  EXPECT_EQ(QCELL(5, 5), 0.0);
  EXPECT_EQ(QCELL(6, 5), 0.0);
  EXPECT_NEAR(active_sum(5, 5), -0.1 * 20, 1e-13);
}

// A branch that simply continues another (flow-through) exchanges no head-boundary
// volume at either end.
TEST_F(HeadBoundaryTransfers, ContinuationHasNoTransfer) {
  // Branch 2 now ends where branch 3 starts, and branch 3 continues it.
  BRCARD4(2) = USEG(3);
  DNJOINSEG(2) = USEG(3);
  DNJOINBR(2) = 3;
  BRCARD3(3) = DSEG(2);
  UPJOINBR(3) = 2;
  sources_and_sinks();
  EXPECT_EQ(grid_sum(), 0.0);
  for (double q : QCELL) EXPECT_EQ(q, 0.0);
}

}  // namespace
}  // namespace veldra
