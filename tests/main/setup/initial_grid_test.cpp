// Initial grid geometry through the whole start-up: a flat trapezoidal
// waterbody and a sloped two-branch waterbody, every value computed by hand
// from the layer thicknesses, widths, slopes and water surfaces given to the
// test-input builder.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "state/model_state.hpp"
#include "support/input_builder.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

// Relative closeness to 1e-9 (absolute near zero).
void expect_close(double actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// Water volume of an active segment as the model holds it, against the
// cross-section between its bottom layer and its water surface, integrated
// layer by layer along the slope from the widths.
void expect_water_volume(int i, int b, int w) {
  const double cosb = BRCOS(b);
  double area = 0.0;
  for (int k = 1; k <= KBOT(i); ++k) {
    const double top = std::min(ELTOP(k, i), ELWS(i));
    const double depth = std::max(0.0, top - ELTOP(k + 1, i)) / cosb;
    area += BWIDTH(k, i) * depth;
  }
  double volume = VOLKTSEG(i);
  for (int k = KTSURF(w) + 1; k <= KBOT(i); ++k) volume += VOLCELL(k, i);
  expect_close(volume, SEGLEN(i) * area, "water volume of segment " + std::to_string(i));
  expect_close(DEPTHBOT(KBOT(i), i), (ELWS(i) - ELTOP(KBOT(i) + 1, i)) / cosb,
               "depth of the bottom of segment " + std::to_string(i));
}

// ---------------------------------------------------------------------------
// Flat trapezoidal waterbody

// Layers 1..8: tops at 111, 110, 108, 106.5, 105.5, 103, 102 and 100.
const std::vector<double> kFlatLayers{1.0, 2.0, 1.5, 1.0, 2.5, 1.0, 2.0, 1.0};
const double kFlatTop[9] = {0.0, 111.0, 110.0, 108.0, 106.5, 105.5, 103.0, 102.0, 100.0};
// Trapezoid: 30 m wide at layer 2, 4 m narrower per layer down to layer 7.
const double kFlatWidth[9] = {0.0, 0.0, 30.0, 26.0, 22.0, 18.0, 14.0, 10.0, 0.0};

ModelInput flat_model(double surface) {
  ModelInput m;
  m.nlay = 8;
  m.branches[0].segments = 4;
  m.branches[0].lengths = {1000.0, 800.0, 1200.0, 900.0};
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.bottom_elevation = 100.0;
  wb.layer_thickness = kFlatLayers;
  wb.water_surface = surface;
  // Segment 4 ends at layer 6; the boundary segments 1 and 6 are dry.
  wb.cross_section.width_at = [](int i, int k) {
    if (i == 1 || i == 6 || k == 1 || k == 8) return 0.0;
    if (i == 4 && k == 7) return 0.0;
    return kFlatWidth[k];
  };
  return m;
}

struct FlatCase {
  const char* name;
  double surface;
  int kt;            // surface layer
  int ktseg;         // layer holding the water surface
  double z;          // below the top of KT
  double surface_area;  // cross-section of the surface cell
};

TEST(InitialGrid, FlatTrapezoidalWaterbody) {
  const FlatCase cases[] = {
      // In layer 3 (108 .. 106.5): K0 = 4, 0.7 m above its top; the surface
      // cell spans 0.7 m of layer 3 and all of layer 4.
      {"mid_layer", 107.2, 4, 3, -0.7, 0.7 * 26.0 + 1.0 * 22.0},
      // On the top of layer 4.
      {"on_interface", 106.5, 4, 3, 0.0, 1.0 * 22.0},
      // Above the top of layer 2, in layer 1: KT = 2 and the surface cell is
      // layer 2 raised by 0.6 m with its own width.
      {"above_layer_2", 110.6, 2, 2, -0.6, 2.6 * 30.0},
      // 1.4 m above the top of layer 4, more than 0.8 of layer 3: the surface
      // layer starts at 3, 0.1 m below its top.
      {"raised", 107.9, 3, 3, 0.1, 1.4 * 26.0},
  };
  for (const FlatCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelRun run(std::string("initial_grid_flat_") + c.name, flat_model(c.surface));

    for (int i = 1; i <= 6; ++i)
      for (int k = 1; k <= 8; ++k)
        expect_close(ELTOP(k, i), kFlatTop[k], "ELTOP(" + std::to_string(k) + "," +
                                                   std::to_string(i) + ")");
    EXPECT_TRUE(FLATWB(1));
    EXPECT_EQ(KTSURF(1), c.kt);
    EXPECT_DOUBLE_EQ(LAYHMIN, 1.0);
    EXPECT_DOUBLE_EQ(LAYHMAX, 2.5);
    EXPECT_EQ(IZLOW(1), 1);  // every segment ties; the first one counts
    const int kbot[7] = {0, 7, 7, 7, 6, 7, 7};
    for (int i = 1; i <= 6; ++i) {
      const std::string seg = "segment " + std::to_string(i);
      EXPECT_EQ(KBOT(i), kbot[i]) << seg;
      EXPECT_EQ(KTSEG(i), c.ktseg) << seg;
      expect_close(Z(i), c.z, "Z of " + seg);
      expect_close(ELTOP(c.kt, i) - Z(i), c.surface, "surface of " + seg);
      const double h = kFlatLayers[static_cast<std::size_t>(c.kt - 1)] - c.z;
      expect_close(HKTSEG(i), h, "HKTSEG of " + seg);
      // Boundary columns copy the widths of their neighbours.
      expect_close(BHKT1OLD(i), c.surface_area, "surface area of " + seg);
      expect_close(BKTSEG(i), BHKT1OLD(i) / h, "BKTSEG of " + seg);
      // Depths are kept for the segments USEG .. DSEG only.
      expect_close(DEPTHBOT(c.kt, i), i == 1 || i == 6 ? 0.0 : h, "DEPTHBOT of " + seg);
    }
    EXPECT_EQ(CUS(1), 2);
    EXPECT_EQ(KBFACE(3), 6);
    EXPECT_EQ(KBFACE(4), 6);
    // Layer 1 takes the width of layer 2; below the bottom the bottom width.
    expect_close(BWIDTH(1, 3), 30.0, "BWIDTH(1,3)");
    expect_close(BWIDTH(7, 4), 14.0, "BWIDTH(7,4)");
    expect_close(BWIDTH(8, 4), 14.0, "BWIDTH(8,4)");
    expect_close(BWIDTH(8, 3), 10.0, "BWIDTH(8,3)");
    // Boundary columns copy their neighbours.
    for (int k = 1; k <= 7; ++k) {
      expect_close(BWIDTH(k, 1), BWIDTH(k, 2), "upstream boundary width");
      expect_close(BWIDTH(k, 6), BWIDTH(k, 5), "downstream boundary width");
    }
    for (int i = 2; i <= 5; ++i) {
      SCOPED_TRACE("segment " + std::to_string(i));
      expect_close(VOLKTSEG(i), c.surface_area * SEGLEN(i), "VOLKTSEG");
      for (int k = c.kt + 1; k <= KBOT(i); ++k)
        expect_close(VOLCELL(k, i), kFlatWidth[k] * kFlatLayers[static_cast<std::size_t>(k - 1)] *
                                        SEGLEN(i),
                     "VOLCELL " + std::to_string(k));
      expect_water_volume(i, 1, 1);
    }
    // Active cells: 4 segments of layers KT .. KBOT.
    EXPECT_EQ(NCELLMAX, (7 - c.kt + 1) * 3 + (6 - c.kt + 1));
    EXPECT_EQ(NCELLMIN, NCELLMAX);
    EXPECT_EQ(NCELLACT, NCELLMAX);
    expect_close(ELKT(1), c.surface, "ELKT");
    expect_close(SEGDIST(2), 900.0, "SEGDIST(2)");
    expect_close(SEGDIST(6), 900.0, "SEGDIST(6)");
    expect_close(DISTUP(5, 1), 3900.0, "DISTUP(5)");
    expect_close(DISTDN(3, 1), 2900.0, "DISTDN(3)");
    expect_close(PGRADFAC(3), 0.5 / (1000.0 * 1000.0), "PGRADFAC(3)");
  }
}

// A segment that is dry from layer 2 down has no active layer: it keeps its
// widths as read, the branch starts below it, and nothing reads its layer 0
// (the sanitizer build checks every index).
TEST(InitialGrid, DrySegmentKeepsItsWidthsAndMovesTheActiveStart) {
  ModelInput m = flat_model(107.2);
  m.waterbodies[0].cross_section.width_at = [](int i, int k) {
    if (i == 1 || i == 2 || i == 6 || k == 1 || k == 8) return i == 2 && k == 1 ? 3.0 : 0.0;
    return kFlatWidth[k];
  };
  ModelRun run("initial_grid_dry_segment", m);
  EXPECT_EQ(KBOT(2), 0);
  EXPECT_EQ(KBOT(1), 0);
  EXPECT_EQ(CUS(1), 3);
  EXPECT_FALSE(ONELAYER(2));
  EXPECT_DOUBLE_EQ(BWIDTH(1, 2), 3.0);
  for (int k = 2; k <= 8; ++k) EXPECT_DOUBLE_EQ(BWIDTH(k, 2), 0.0) << "layer " << k;
  EXPECT_EQ(NCELLMAX, 3 * 4);  // segments 3 to 5, layers 4 to 7
  for (int i = 3; i <= 5; ++i) expect_water_volume(i, 1, 1);
}

// ---------------------------------------------------------------------------
// Sloped waterbody of two branches
//
// Branch 1 (segments 2..5, boundary segments 1 and 6, 100 m long, slope
// 0.01) ends at the waterbody's bottom 100.0. Branch 2 (segments 8..10,
// boundary segments 7 and 11, 50 m long, slope 0.04) flows into segment 3 of
// branch 1, which gives its downstream level. Layers 1..8 are 1, 2, 2, 2, 2,
// 2, 2, 1 m thick along the slope.
const std::vector<double> kSlopedLayers{1.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 1.0};
// Last wet layer of each segment (0: boundary segment, dry as read).
const int kSlopedBottom[12] = {0, 0, 7, 5, 7, 7, 0, 0, 4, 6, 7, 0};
const std::map<int, double> kSlopedSurface{{1, 111.7},   {2, 111.7},  {3, 110.7},
                                           {4, 110.5},   {5, 108.7},  {6, 108.7},
                                           {7, 121.594}, {8, 121.594}, {9, 117.396},
                                           {10, 113.498}, {11, 111.499}};

ModelInput sloped_model() {
  ModelInput m;
  m.nlay = 8;
  m.waterbodies[0].branch_count = 2;
  m.branches.assign(2, test::BranchInput{});
  m.branches[0].segments = 4;
  m.branches[0].segment_length = 100.0;
  m.branches[0].slope = 0.01;
  m.branches[1].segments = 3;
  m.branches[1].segment_length = 50.0;
  m.branches[1].slope = 0.04;
  m.branches[1].downstream = 3;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.bottom_elevation = 100.0;
  wb.layer_thickness = kSlopedLayers;
  wb.water_surface = 110.0;
  wb.water_surface_at = kSlopedSurface;
  wb.cross_section.width_at = [](int i, int k) {
    return k >= 2 && k <= kSlopedBottom[i] ? 10.0 + 4.0 * (7 - k) : 0.0;
  };
  return m;
}

TEST(InitialGrid, SlopedTwoBranchWaterbody) {
  ModelRun run("initial_grid_sloped", sloped_model());
  const double s1 = std::sin(std::atan(0.01)), c1 = std::cos(std::atan(0.01));
  const double s2 = std::sin(std::atan(0.04)), c2 = std::cos(std::atan(0.04));

  // Bottoms: branch 1 walked up from 100.0 at its downstream end; branch 2
  // from its junction with segment 3, half of both segments at its own sine.
  double bottom[12] = {};
  bottom[5] = 100.0;
  bottom[4] = bottom[5] + 100.0 * s1;
  bottom[3] = bottom[4] + 100.0 * s1;
  bottom[2] = bottom[3] + 100.0 * s1;
  bottom[10] = bottom[3] + (50.0 + 100.0) * s2 * 0.5;
  bottom[9] = bottom[10] + 50.0 * s2;
  bottom[8] = bottom[9] + 50.0 * s2;
  double top[9][12] = {};
  for (int i : {2, 3, 4, 5, 8, 9, 10}) {
    const double c = i <= 6 ? c1 : c2;
    top[8][i] = bottom[i];
    for (int k = 7; k >= 1; --k) top[k][i] = top[k + 1][i] + kSlopedLayers[k - 1] * c;
  }
  // Boundary columns: copies, except the imposed downstream level of
  // branch 2, one segment length lower.
  for (int k = 1; k <= 8; ++k) {
    top[k][1] = top[k][2];
    top[k][6] = top[k][5];
    top[k][7] = top[k][8];
    top[k][11] = top[k][10] - s2 * 50.0;
  }
  for (int i = 1; i <= 11; ++i)
    for (int k = 1; k <= 8; ++k)
      expect_close(ELTOP(k, i), top[k][i],
                   "ELTOP(" + std::to_string(k) + "," + std::to_string(i) + ")");
  EXPECT_FALSE(FLATWB(1));

  // The water surface lies in layer 3 of every segment but 7 and 8 (above
  // the top of layer 2) and 9 (layer 2): the surface layer is 4, and Z is
  // measured from the top of layer 4 in every segment.
  EXPECT_EQ(KTSURF(1), 4);
  const int ktseg[12] = {0, 3, 3, 3, 3, 3, 3, 2, 2, 2, 3, 3};
  for (int i = 1; i <= 11; ++i) {
    const std::string seg = "segment " + std::to_string(i);
    const double c = i <= 6 ? c1 : c2;
    EXPECT_EQ(KTSEG(i), ktseg[i]) << seg;
    expect_close(Z(i), (top[4][i] - kSlopedSurface.at(i)) / c, "Z of " + seg);
    expect_close(HKTSEG(i), 2.0 - Z(i), "HKTSEG of " + seg);
  }
  // Segment 9 stands closest to the top of the layer below its surface.
  EXPECT_EQ(IZLOW(1), 9);
  expect_close(ZLOW(1), (top[3][9] - 117.396) / c2, "ZLOW");
  expect_close(ELKT(1), 113.498, "ELKT");

  // Bottom layers: segment 11 reaches as deep as segment 3 it joins.
  const int kbot[12] = {0, 7, 7, 5, 7, 7, 7, 4, 4, 6, 7, 5};
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(KBOT(i), kbot[i]) << "segment " << i;
  EXPECT_EQ(KBOTORIG(11), 7);
  EXPECT_EQ(KBMAX(1), 7);
  EXPECT_EQ(KBFACE(2), 5);
  EXPECT_EQ(KBFACE(10), 5);
  EXPECT_EQ(KBFACE(11), 5);
  // Segment 8 holds only the surface layer: branch 2 starts at segment 9.
  EXPECT_EQ(CUS(1), 2);
  EXPECT_EQ(CUS(2), 9);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(ONELAYER(i), i == 8) << "segment " << i;
  EXPECT_EQ(DNJOINBR(2), 1);
  EXPECT_EQ(DNJOINSEG(2), 3);
  EXPECT_EQ(NCELLMAX, 4 + 2 + 4 + 4 + 3 + 4);

  // Widths: layer 1 as layer 2, 0.01 below the bottom of a sloped column;
  // the downstream boundary of branch 2 takes the widths of segment 3.
  expect_close(BWIDTH(1, 9), 30.0, "BWIDTH(1,9)");
  expect_close(BWIDTH(7, 9), 0.01, "BWIDTH(7,9)");
  expect_close(BWIDTH(6, 3), 0.01, "BWIDTH(6,3)");
  for (int k = 1; k <= 7; ++k) {
    expect_close(BWIDTH(k, 11), BWIDTH(k, 3), "BWIDTH(k,11) = BWIDTH(k,3), k " +
                                                  std::to_string(k));
    expect_close(BWIDTH(k, 7), BWIDTH(k, 8), "BWIDTH(k,7) = BWIDTH(k,8)");
    expect_close(BWIDTH(k, 1), BWIDTH(k, 2), "BWIDTH(k,1) = BWIDTH(k,2)");
  }
  for (int i = 1; i <= 11; ++i)
    for (int k = 1; k <= 7; ++k)
      expect_close(BH(k, i), BWIDTH(k, i) * kSlopedLayers[k - 1], "BH");

  // Surface cells: the part of layer KTSEG under the water plus the whole
  // layers down to layer 4.
  expect_close(BHKT1OLD(5), (108.7 - top[4][5]) / c1 * 26.0 + 2.0 * 22.0,
               "surface area of segment 5");
  expect_close(BHKT1OLD(9), (117.396 - top[3][9]) / c2 * 30.0 + 2.0 * 26.0 + 2.0 * 22.0,
               "surface area of segment 9");
  expect_close(BHKT1OLD(8), (121.594 - top[3][8]) / c2 * 30.0 + 2.0 * 26.0 + 2.0 * 22.0,
               "surface area of segment 8");
  for (int i : {2, 3, 4, 5}) expect_water_volume(i, 1, 1);
  for (int i : {9, 10}) expect_water_volume(i, 2, 1);
  expect_close(SEGDIST(6), 100.0, "SEGDIST(6)");
  expect_close(SEGDIST(7), 50.0, "SEGDIST(7)");
  expect_close(DISTUP(10, 2), 150.0, "DISTUP(10,2)");
}

}  // namespace
}  // namespace veldra
