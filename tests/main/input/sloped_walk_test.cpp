// The layer elevations of sloped waterbodies on small grids worked out by
// hand, and the waterbodies whose branches the junctions do not reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "main/input/control_input.hpp"
#include "state/model_state.hpp"
#include "support/model_storage.hpp"

namespace veldra {
namespace {

// One waterbody of two branches, 3 layers (HLAY 1 and 2; the bottom layer's
// 9 is not used), bottom elevation 100 at the downstream end of branch 1.
// Branch 1: segments 2-4, sine 0.6, cosine 0.8; branch 2: segments 7 to
// dseg2, sine 0.28, cosine 0.96 (3-4-5 and 7-24-25 triangles keep the
// numbers short).
void two_branch_grid(int nseg, int dseg2) {
  test::allocate_model({.NWBOD = 1, .NBRAN = 2, .NSEG = nseg, .NLAY = 3, .MXBSTR = 1});
  BRFIRST(1) = 1;
  BRLAST(1) = 2;
  WBCARD6(1) = 1;
  WBELBOT(1) = 100.0;
  HLAY(1, 1) = 1.0;
  HLAY(2, 1) = 2.0;
  HLAY(3, 1) = 9.0;
  USEG(1) = 2;
  DSEG(1) = 4;
  USEG(2) = 7;
  DSEG(2) = dseg2;
  BRSIN(1) = 0.6;
  BRCOS(1) = 0.8;
  BRSIN(2) = 0.28;
  BRCOS(2) = 0.96;
  ELEVDONE.fill(0);
  LWB = 1;
}

// Expected columns: ELTOP(3), ELTOP(2), ELTOP(1) of every segment.
using Columns = std::vector<std::vector<double>>;

void expect_columns(const Columns& expected) {
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= 3; ++k)
      EXPECT_NEAR(ELTOP(k, i), expected[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(3 - k)],
                  1e-9)
          << "layer " << k << " segment " << i;
}

TEST(SlopedWalk, TributaryJoinedByItsDownstreamEnd) {
  // Branch 2's downstream end joins branch 1 at segment 3 (case 1);
  // branch 1 ends downstream at a head boundary, so does branch 2.
  two_branch_grid(9, 8);
  const double len[] = {10, 10, 20, 10, 10, 5, 5, 15, 15};
  for (int i = 1; i <= 9; ++i) SEGLEN(i) = len[i - 1];
  BRCARD3(1) = 0;
  BRCARD4(1) = -1;
  BRCARD3(2) = 0;
  BRCARD4(2) = 3;
  UPHEADANY(1) = false;
  DNHEADANY(1) = true;
  UPHEADANY(2) = false;
  DNHEADANY(2) = true;

  sloped_elevation_walk();

  // Branch 1 from 100 at segment 4: +(20+10)/2 x 0.6 = 9, +(10+20)/2 x 0.6 = 9;
  // columns +1.6 and +0.8. Segment 1 copies segment 2; segment 5 is
  // segment 4 - 0.6 x 10.
  // Branch 2: segment 8 = bottom of segment 3 + (15+20)/2 x 0.28 = 113.9;
  // segment 7 = 113.9 + (5+15)/2 x 0.28 = 116.7; columns +1.92 and +0.96.
  // Segment 6 copies segment 7; segment 9 is segment 8 - 0.28 x 15.
  expect_columns({{118, 119.6, 120.4},
                  {118, 119.6, 120.4},
                  {109, 110.6, 111.4},
                  {100, 101.6, 102.4},
                  {94, 95.6, 96.4},
                  {116.7, 118.62, 119.58},
                  {116.7, 118.62, 119.58},
                  {113.9, 115.82, 116.78},
                  {109.7, 111.62, 112.58}});
  EXPECT_EQ(NBRELEV, 2);
  EXPECT_EQ(ELEVDONE(1), 1);
  EXPECT_EQ(ELEVDONE(2), 1);
  EXPECT_EQ(ELEVFROMIN, 0);
  EXPECT_EQ(ELEVFROMUP, 0);
}

TEST(SlopedWalk, BranchWalkedBothWaysFromAnInnerJunctionGetsItsBoundaryColumns) {
  // Branch 1's upstream end joins branch 2 at segment 8, inside branch 2
  // (segments 7 to 9): branch 2 is walked both ways from segment 8 (case 3).
  two_branch_grid(10, 9);
  const double len[] = {10, 10, 20, 10, 10, 4, 4, 6, 10, 10};
  for (int i = 1; i <= 10; ++i) SEGLEN(i) = len[i - 1];
  BRCARD3(1) = 8;
  BRCARD4(1) = 0;
  BRCARD3(2) = 0;
  BRCARD4(2) = 0;
  UPHEADANY(1) = true;
  DNHEADANY(1) = false;
  UPHEADANY(2) = false;
  DNHEADANY(2) = false;
  ELTOP.fill(-7.0);  // whatever the boundary segments held before

  sloped_elevation_walk();

  // Branch 1 as above; its upstream head boundary: segment 1 = segment 2 +
  // 0.6 x 10; segment 5 copies segment 4.
  // Branch 2: segment 8 = bottom of segment 2 + 0.6 x 10 / 2 = 121;
  // segment 9 = 121 - (10+6)/2 x 0.28 = 118.76; segment 7 = 121 + (4+6)/2 x
  // 0.28 = 122.4; boundary segments 6 and 10 copy 7 and 9.
  expect_columns({{124, 125.6, 126.4},
                  {118, 119.6, 120.4},
                  {109, 110.6, 111.4},
                  {100, 101.6, 102.4},
                  {100, 101.6, 102.4},
                  {122.4, 124.32, 125.28},
                  {122.4, 124.32, 125.28},
                  {121, 122.92, 123.88},
                  {118.76, 120.68, 121.64},
                  {118.76, 120.68, 121.64}});
}

TEST(SlopedWalk, UnreachedBranchesAndAForeignReferenceBranchAreFatalReports) {
  struct Case {
    int reference;
    int brcard3_2, brcard4_2;
    const char* report;
  };
  const Case cases[] = {
      {1, 0, 0,
       "Fatal error: card 12, waterbody 1: branch 2 is not reached from the reference branch 1 "
       "through the junction items BRCARD3 and BRCARD4 of the waterbody's branches"},
      // Joined only by a junction item below 0, or to a segment of no branch.
      {1, -3, 0,
       "Fatal error: card 12, waterbody 1: branch 2 is not reached from the reference branch 1 "
       "through the junction items BRCARD3 and BRCARD4 of the waterbody's branches"},
      {1, 0, 5,
       "Fatal error: card 12, waterbody 1: branch 2 is not reached from the reference branch 1 "
       "through the junction items BRCARD3 and BRCARD4 of the waterbody's branches"},
      {3, 0, 3,
       "Fatal error: card 13, waterbody 1: reference branch WBCARD6 = 3 is not one of the "
       "waterbody's branches 1 to 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    two_branch_grid(9, 8);
    for (int i = 1; i <= 9; ++i) SEGLEN(i) = 10.0;
    WBCARD6(1) = c.reference;
    BRCARD3(2) = c.brcard3_2;
    BRCARD4(2) = c.brcard4_2;
    try {
      sloped_elevation_walk();
      ADD_FAILURE() << "no fatal report";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status(), 1);
      EXPECT_EQ(e.report(), c.report);
    }
  }
}

}  // namespace
}  // namespace veldra
