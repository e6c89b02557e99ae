#include <gtest/gtest.h>

#include <utility>

#include "main/setup/branch_network_fixture.hpp"
#include "main/step/time_step.hpp"
#include "physics/density.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"

namespace veldra {
namespace {

using test::build_network;
using test::Network;

constexpr double kUntouched = -99.0;

// Three branches of one waterbody, layers 2..6 active: branch 1 (segments 2..6, boundary
// columns 1 and 7), branch 2 (9..11; 8 and 12), branch 3 (14..16; 13 and 17). Every cell
// of branch 1 has its own temperature, concentrations and density; the boundary columns
// of branches 2 and 3 are preset to kUntouched so that the test sees what is written.
class BoundaryValues : public ::testing::Test {
 protected:
  void SetUp() override {
    Network n;
    n.branches = {{5}, {3}, {3}};
    build_network(n);
    for (int i = 1; i <= NSEG; ++i) {
      for (int k = 1; k <= NLAY; ++k) {
        TOLD(k, i) = 10.0 + i + 0.1 * k;
        T2(k, i) = 30.0 + i + 0.1 * k;  // the new level differs from the old one
        RHOCELL(k, i) = 999.0 + 0.01 * i + 0.001 * k;
        for (int c = 1; c <= 2; ++c) CONCOLD(k, i, c) = 100.0 * c + i + 0.1 * k;
      }
    }
    for (int i : {8, 12, 13, 17}) {
      for (int k = 1; k <= NLAY; ++k) {
        TOLD(k, i) = T2(k, i) = RHOCELL(k, i) = kUntouched;
        for (int c = 1; c <= 2; ++c) CONCOLD(k, i, c) = CONCNEW(k, i, c) = CONC(k, i, c) = kUntouched;
      }
    }
    for (int b = 1; b <= 3; ++b) {
      QINON(b) = false;
      STRON(b) = false;
    }
  }

  static void run(int br) {
    LWB = 1;
    KT = KTSURF(1);
    LBR = br;
    branch_boundary_values();
  }

  // Boundary column i at layers 2..6 holds temperature t at both levels and the old
  // concentrations c1, c2; layers 1 and 7 are untouched.
  static void expect_column(int i, double t, double c1, double c2) {
    for (int k = 2; k <= 6; ++k) {
      EXPECT_DOUBLE_EQ(T2(k, i), t) << "layer " << k;
      EXPECT_DOUBLE_EQ(TOLD(k, i), t) << "layer " << k;
      EXPECT_DOUBLE_EQ(CONCOLD(k, i, 1), c1) << "layer " << k;
      EXPECT_DOUBLE_EQ(CONCOLD(k, i, 2), c2) << "layer " << k;
    }
    for (int k : {1, 7}) {
      EXPECT_EQ(TOLD(k, i), kUntouched) << "layer " << k;
      EXPECT_EQ(CONCOLD(k, i, 1), kUntouched) << "layer " << k;
    }
  }
};

// Upstream flow boundary of branch 2 (boundary column 8): the inflow file and the outlet
// outflow routed from other branches mix by flow; without flow the file values fill the
// column and CIN keeps its value; water pumped back out of the branch repeats its first
// segment; an inflow made only of other branches' outflow takes their values.
TEST_F(BoundaryValues, FlowBoundary) {
  QINON(2) = true;
  struct Case {
    double qf, tf, cf1, cf2;  // file inflow
    double qs, ts, cs1, cs2;  // routed outlet outflow
    bool pumped_back, routed_only;
    double qin, tin, cin1, cin2;  // expected branch inflow
    double t, c1, c2;             // expected boundary column
  };
  const Case cases[] = {
      {2, 12, 100, 3, 0, 0, 0, 0, false, false, 2, 12, 100, 3, 12, 100, 3},
      {2, 12, 100, 3, 3, 22, 50, 8, false, false, 5, 18, 70, 6, 18, 70, 6},
      {0, 12, 100, 3, 0, 22, 50, 8, false, false, 0, 12, 777, 777, 12, 100, 3},
      {2, 12, 100, 3, 3, 22, 50, 8, true, false, 777, 777, 777, 777, 0, 0, 0},
      {2, 12, 100, 3, 3, 22, 50, 8, false, true, 3, 22, 50, 8, 22, 50, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "file " << c.qf << " routed " << c.qs << " pumped back "
                                    << c.pumped_back << " routed only " << c.routed_only);
    SetUp();
    QINON(2) = true;
    QINREAD(2) = c.qf;
    TINREAD(2) = c.tf;
    CINREAD(1, 2) = c.cf1;
    CINREAD(2, 2) = c.cf2;
    QSTRIN(2) = c.qs;
    TSTRIN(2) = c.ts;
    CBRWORK1(1, 2) = c.cs1;
    CBRWORK1(2, 2) = c.cs2;
    PBACKSRC(2) = c.pumped_back;
    UPINTERNAL(2) = c.routed_only;
    UPINTFLAG2(2) = c.routed_only;
    QIN(2) = TIN(2) = CIN(1, 2) = CIN(2, 2) = 777.0;
    run(2);
    EXPECT_DOUBLE_EQ(QIN(2), c.qin);
    EXPECT_DOUBLE_EQ(TIN(2), c.tin);
    EXPECT_DOUBLE_EQ(CIN(1, 2), c.cin1);
    EXPECT_DOUBLE_EQ(CIN(2, 2), c.cin2);
    if (c.pumped_back) {
      for (int k = 2; k <= 6; ++k) {
        EXPECT_EQ(T2(k, 8), T2(k, 9));
        EXPECT_EQ(TOLD(k, 8), TOLD(k, 9));
        EXPECT_EQ(CONCOLD(k, 8, 2), CONCOLD(k, 9, 2));
      }
    } else {
      expect_column(8, c.t, c.c1, c.c2);
    }
    EXPECT_EQ(SEGUP, 9);
    EXPECT_EQ(SEGDN, 11);
    EXPECT_EQ(HYDSEGUP, 9);
    EXPECT_EQ(HYDSEGDN, 11);
  }
}

// Outlet end of branch 2 (boundary column 12): the old-level values of the last segment,
// or the pumped-back water's temperature and concentrations.
TEST_F(BoundaryValues, OutletBoundary) {
  STRON(2) = true;
  run(2);
  for (int k = 2; k <= 6; ++k) {
    EXPECT_EQ(T2(k, 12), TOLD(k, 11));
    EXPECT_EQ(TOLD(k, 12), TOLD(k, 11));
    EXPECT_EQ(CONCOLD(k, 12, 1), CONCOLD(k, 11, 1));
    EXPECT_EQ(CONCOLD(k, 12, 2), CONCOLD(k, 11, 2));
  }
  PBACKON(2) = true;
  PBACKT(2) = 7.5;
  PBACKC(1, 2) = 40.0;
  PBACKC(2, 2) = 2.5;
  run(2);
  expect_column(12, 7.5, 40.0, 2.5);
}

// Levels from the head files: the boundary density comes from the file temperature and
// the solids the column held before it is refilled; the column takes the file profiles
// at all levels, and the hydrodynamic range takes in the boundary segment.
TEST_F(BoundaryValues, HeadFileBoundaries) {
  UPHEADANY(2) = UHEADEXT(2) = true;
  DNHEADANY(2) = DHEADEXT(2) = true;
  for (int k = 1; k <= NLAY; ++k) {
    CONC(k, 8, 1) = 200.0 + k;  // dissolved solids before the refill
    CONC(k, 12, 1) = 300.0 + k;
    UHTPROF(k, 2) = 4.0 + k;
    DHTPROF(k, 2) = 8.0 + k;
    UHCPROF(k, 1, 2) = 50.0 + k;
    UHCPROF(k, 2, 2) = 1.0 + k;
    DHCPROF(k, 1, 2) = 60.0 + k;
    DHCPROF(k, 2, 2) = 2.0 + k;
  }
  run(2);
  EXPECT_EQ(HYDSEGUP, 8);
  EXPECT_EQ(HYDSEGDN, 12);
  for (int k = 2; k <= 6; ++k) {
    EXPECT_DOUBLE_EQ(RHOCELL(k, 8), water_density(4.0 + k, 200.0 + k, 0.0)) << "layer " << k;
    EXPECT_DOUBLE_EQ(RHOCELL(k, 12), water_density(8.0 + k, 300.0 + k, 0.0)) << "layer " << k;
    for (int i : {8, 12}) {
      const bool up = i == 8;
      EXPECT_EQ(T2(k, i), up ? 4.0 + k : 8.0 + k);
      EXPECT_EQ(TOLD(k, i), up ? 4.0 + k : 8.0 + k);
      for (int c = 1; c <= 2; ++c) {
        const double v = up ? (c == 1 ? 50.0 : 1.0) + k : (c == 1 ? 60.0 : 2.0) + k;
        EXPECT_EQ(CONCOLD(k, i, c), v);
        EXPECT_EQ(CONCNEW(k, i, c), v);
        EXPECT_EQ(CONC(k, i, c), v);
      }
    }
  }
  EXPECT_EQ(RHOCELL(7, 8), kUntouched);
}

// Junctions within the waterbody: branch 2's downstream end takes its level at segment 4
// of branch 1, branch 3's upstream end at segment 3. Each boundary column copies the
// current junction segment: the configured one, or branch 1's active upstream segment
// when that lies further downstream, and the configured one again when segments return.
TEST_F(BoundaryValues, JunctionColumnsFollowTheActiveUpstreamSegment) {
  BRCARD4(2) = 4;
  DNJOINSEG(2) = 4;
  DHEAD(2) = DNHEADANY(2) = true;
  DNJOINBR(2) = 1;
  BRCARD3(3) = 3;
  UHEAD(3) = UPHEADANY(3) = true;
  UPJOINBR(3) = 1;
  struct Case {
    int cus, up, down;
  };
  for (const Case c : {Case{2, 3, 4}, Case{4, 4, 4}, Case{5, 5, 5}, Case{2, 3, 4}}) {
    SCOPED_TRACE(testing::Message() << "upstream segment of branch 1: " << c.cus);
    CUS(1) = c.cus;
    test::AllocationCounter counter;
    run(2);
    run(3);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(DNJUNCSEG(2), c.down);
    EXPECT_EQ(UPJUNCSEG(3), c.up);
    EXPECT_EQ(HYDSEGUP, 13);
    EXPECT_EQ(HYDSEGDN, 16);
    for (int k = 2; k <= 6; ++k) {
      for (auto [i, js] : {std::pair{12, c.down}, std::pair{13, c.up}}) {
        EXPECT_EQ(RHOCELL(k, i), RHOCELL(k, js)) << "column " << i << " layer " << k;
        EXPECT_EQ(T2(k, i), TOLD(k, js)) << "column " << i << " layer " << k;
        EXPECT_EQ(TOLD(k, i), TOLD(k, js)) << "column " << i << " layer " << k;
        for (int cn = 1; cn <= 2; ++cn) {
          EXPECT_EQ(CONCOLD(k, i, cn), CONCOLD(k, js, cn));
          EXPECT_EQ(CONCNEW(k, i, cn), CONCOLD(k, js, cn));
          EXPECT_EQ(CONC(k, i, cn), CONCOLD(k, js, cn));
        }
      }
    }
  }
  // A junction segment shallower than the boundary column repeats its bottom cell below.
  CUS(1) = 5;
  KBOT(5) = 4;
  run(3);
  EXPECT_EQ(TOLD(5, 13), TOLD(4, 5));
  EXPECT_EQ(TOLD(6, 13), TOLD(4, 5));
  EXPECT_EQ(RHOCELL(6, 13), RHOCELL(4, 5));
}

// A branch that continues another of the same waterbody: the boundary column repeats the
// continued branch's last segment (new-level temperature, old concentrations at every
// level) and the inflow takes its surface cell's values.
TEST_F(BoundaryValues, ContinuationCopiesTheLastSegment) {
  BRCARD3(3) = DSEG(2);
  BRCARD4(2) = USEG(3);
  UPJOINBR(3) = 2;
  QINON(3) = UPINTERNAL(3) = UPFLOWJOIN(3) = true;
  run(3);
  EXPECT_EQ(UPJUNCSEG(3), 11);
  EXPECT_EQ(TIN(3), T2(2, 11));
  EXPECT_EQ(CIN(1, 3), CONCOLD(2, 11, 1));
  EXPECT_EQ(CIN(2, 3), CONCOLD(2, 11, 2));
  for (int k = 2; k <= 6; ++k) {
    EXPECT_EQ(T2(k, 13), T2(k, 11));
    EXPECT_EQ(TOLD(k, 13), T2(k, 11));
    EXPECT_EQ(CONC(k, 13, 2), CONCOLD(k, 11, 2));
    EXPECT_EQ(CONCNEW(k, 13, 1), CONCOLD(k, 11, 1));
  }
}

}  // namespace
}  // namespace veldra
