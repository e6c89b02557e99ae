// Layer depths and the adjustment of surface layers and upstream segments on a
// hand-built branch: conservation of water, heat and constituent mass when a
// layer is added or given up, the thresholds of the add and subtract tests,
// the active upstream segment leaving and returning with its heat and mass
// accounts, the lowering and raising of bottom layers on a sloping branch, and
// the insufficient-segments stop.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "core/units.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"
#include "support/grid_fixture.hpp"
#include "support/input_builder.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

constexpr int kSnapUnit = 60;

using test::read_file;

// Sum over the active cells of branch 1 of f(k, i) times the cell volume.
double branch_sum(const std::function<double(int, int)>& f) {
  double s = 0.0;
  for (int i = CUS(1); i <= DSEG(1); ++i) {
    double col = f(KT, i) * BHKT1(i);
    for (int k = KT + 1; k <= KBOT(i); ++k) col += f(k, i) * BH(k, i);
    s += col * SEGLEN(i);
  }
  return s;
}
double branch_volume() { return branch_sum([](int, int) { return 1.0; }); }
double branch_heat() { return branch_sum([](int k, int i) { return T2(k, i); }); }
double branch_mass() { return branch_sum([](int k, int i) { return CONCNEW(k, i, 1); }); }

class LayerAdjustmentTest : public test::ScratchDirTest {
 protected:

  // A flat branch of one waterbody (sloped when `slope` is not 0) with layer
  // thicknesses that differ around the surface, widths that vary by cell, one
  // active constituent, distinct temperatures and concentrations in every
  // cell, the snapshot listing and the warning and error files open.
  void build(std::vector<int> kbot, int kt, int nlaymin, double slope = 0.0) {
    test::BranchGrid g;
    g.seglen.assign(kbot.size(), 0.0);
    for (std::size_t n = 0; n < kbot.size(); ++n) g.seglen[n] = 100.0 + 10.0 * (n % 3);
    g.hlay = {1.0, 1.0, 1.0, 0.8, 1.2, 1.0, 1.0, 1.0, 1.0, 1.0};
    g.kbot = kbot;
    g.width = [](int k, int i) { return 4.0 + k + 0.5 * i; };
    g.kt = kt;
    test::build_branch_grid(g);
    NEPIG = 1;  // the epiphyton arrays hold one group (NEPIM = 1)

    const int iu = USEG(1), id = DSEG(1);
    for (int i = iu - 1; i <= id + 1; ++i) {
      ELTOP(NLAY, i) = 0.0;
      for (int k = NLAY - 1; k >= 1; --k) ELTOP(k, i) = ELTOP(k + 1, i) + HLAY(k, 1);
      KBOTORIG(i) = KBOT(i);
    }
    BRSLOPE(1) = slope;
    NLAYMIN(1) = nlaymin;
    CUS(1) = iu;
    for (int i = iu; i <= id; ++i)
      if (KBOT(i) - kt < nlaymin - 1) CUS(1) = i + 1;
    WBR21B(1) = 1.0;

    NACTIVE = 1;
    CNLIST(1) = 1;
    WQON = false;
    for (int i = 1; i <= NSEG; ++i) {
      for (int k = 1; k <= NLAY; ++k) {
        T2(k, i) = 10.0 + 0.7 * k + 0.13 * i;
        TOLD(k, i) = T2(k, i);
        CONCNEW(k, i, 1) = 50.0 - 1.5 * k + 0.4 * i;
        CONC(k, i, 1) = CONCNEW(k, i, 1);
        CKINSRC(k, i, 1) = 1e-3 * (k + i);
        CEXTSRC(k, i, 1) = 0.01 * (2 * k - i);
        U(k, i) = 0.05 * k - 0.01 * i;
        QCELL(k, i) = 0.002 * (k - i);
        EPICONC(k, i, 1) = 2.0 + 0.1 * k;
      }
    }

    JDAY = 3.25;
    NIT = 7;
    DLT = 10.0;
    WARNED = false;
    NCELLACT = 0;
    for (int i = CUS(1); i <= id; ++i) NCELLACT += std::max(0, KBOT(i) - kt + 1);
    NCELLMAX = NCELLMIN = NCELLACT;

    open_unit(ERRUNIT, "vd.err", OpenMode::write, OpenStatus::replace);
    open_unit(WRNUNIT, "vd.wrn", OpenMode::write, OpenStatus::replace);
    SNAPON(1) = true;
    SNAPUNIT(1) = kSnapUnit;
    open_unit(kSnapUnit, "snp.opt", OpenMode::write, OpenStatus::replace);
  }

  // Puts the water surface of every column (boundary columns copy their
  // neighbours) at depth z below the top of the surface layer and sets the
  // surface cells to match: a negative z is water standing in layer KT-1.
  void set_levels(const std::vector<double>& z) {
    const int iu = USEG(1), id = DSEG(1), kt = KTSURF(1);
    for (int i = iu; i <= id; ++i) Z(i) = z[i - iu];
    Z(iu - 1) = Z(iu);
    Z(id + 1) = Z(id);
    for (int i = iu - 1; i <= id + 1; ++i) {
      HKTSEG2(i) = HLAY(kt, 1) - Z(i);
      if (Z(i) >= 0.0) {
        KTSEG(i) = kt;
        BHKT1(i) = HKTSEG2(i) * BWIDTH(kt, i);
      } else {
        KTSEG(i) = kt - 1;
        BHKT1(i) = BH(kt, i) - Z(i) * BWIDTH(kt - 1, i);
      }
      BKTSEG(i) = BHKT1(i) / HKTSEG2(i);
      VOLKTSEG(i) = BHKT1(i) * SEGLEN(i);
    }
    for (int i = iu - 1; i <= id; ++i) BHRKT1(i) = (BHKT1(i) + BHKT1(i + 1)) / 2.0;
    BHRKT1(id + 1) = BHKT1(id + 1);
  }

  std::string snapshot() {
    close_unit(kSnapUnit);
    return read_file("snp.opt");
  }
  std::string warnings() {
    close_unit(WRNUNIT);
    return read_file("vd.wrn");
  }
};

TEST_F(LayerAdjustmentTest, LayerDepthsFromTheSurfaceCell) {
  build({9, 9, 9}, 5, 1);
  for (const bool head : {false, true}) {
    UPHEADANY(1) = head;
    DEPTHBOT.fill(-1.0);
    DEPTHMID.fill(-1.0);
    for (int i = 1; i <= NSEG; ++i) HKTSEG2(i) = 0.3 + 0.1 * i;
    layer_depths();
    const int first = head ? USEG(1) - 1 : USEG(1);
    EXPECT_EQ(DEPTHBOT(5, USEG(1) - 1), head ? HKTSEG2(USEG(1) - 1) : -1.0);
    EXPECT_EQ(DEPTHBOT(5, DSEG(1) + 1), -1.0);
    for (int i = first; i <= DSEG(1); ++i) {
      const double h = HKTSEG2(i);
      EXPECT_DOUBLE_EQ(DEPTHBOT(5, i), h);
      EXPECT_DOUBLE_EQ(DEPTHMID(5, i), h / 2);
      EXPECT_DOUBLE_EQ(DEPTHBOT(6, i), h + 1.0);
      EXPECT_DOUBLE_EQ(DEPTHMID(6, i), h + 0.5);
      EXPECT_DOUBLE_EQ(DEPTHBOT(10, i), h + 5.0);
      EXPECT_DOUBLE_EQ(DEPTHMID(10, i), h + 4.5);
      EXPECT_EQ(DEPTHBOT(4, i), -1.0);  // above the surface layer: untouched
    }
  }
}

TEST_F(LayerAdjustmentTest, AddedLayerKeepsWaterHeatMassAndEpiphyton) {
  build({9, 9, 9, 9}, 5, 1);
  const std::vector<double> z{-0.70, -0.75, -0.72, -0.69};  // all above -0.85 x 0.8
  set_levels(z);
  const int iu = USEG(1), id = DSEG(1);
  const double vol = branch_volume(), heat = branch_heat(), mass = branch_mass();
  std::vector<double> epi(NSEG + 1), zold(NSEG + 1), t5(NSEG + 1);
  for (int i = iu - 1; i <= id + 1; ++i) {
    epi[i] = EPICONC(5, i, 1) * BHKT1(i);
    zold[i] = Z(i);
    t5[i] = T2(5, i);
  }
  const int cells = NCELLACT;

  adjust_layers_and_segments();

  EXPECT_EQ(KTSURF(1), 4);
  EXPECT_EQ(KT, 4);
  EXPECT_EQ(CUS(1), iu);
  EXPECT_NEAR(branch_volume(), vol, 1e-13 * vol);
  EXPECT_NEAR(branch_heat(), heat, 1e-13 * heat);
  EXPECT_NEAR(branch_mass(), mass, 1e-13 * mass);
  for (int i = iu - 1; i <= id + 1; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(Z(i), zold[i] + 0.8, 1e-14);
    EXPECT_NEAR(HKTSEG2(i), -zold[i], 1e-14);
    EXPECT_NEAR(BHKT1(i), -zold[i] * BWIDTH(4, i), 1e-12);  // what stands in layer 4
    EXPECT_NEAR(BKTSEG(i), BWIDTH(4, i), 1e-12);
    EXPECT_NEAR(VOLKTSEG(i), BHKT1(i) * SEGLEN(i), 1e-10);
    EXPECT_EQ(T2(4, i), t5[i]);
    EXPECT_EQ(T2(5, i), t5[i]);
    EXPECT_EQ(CONCNEW(4, i, 1), CONCNEW(5, i, 1));
    EXPECT_EQ(CKINSRC(4, i, 1), CKINSRC(5, i, 1));
    EXPECT_NEAR(EPICONC(4, i, 1) * BHKT1(i) + EPICONC(5, i, 1) * BH(5, i), epi[i], 1e-12 * epi[i]);
    EXPECT_NEAR(DEPTHBOT(4, i), HKTSEG2(i), 1e-15);
    EXPECT_NEAR(DEPTHBOT(5, i), HKTSEG2(i) + 1.2, 1e-14);
    EXPECT_NEAR(DEPTHMID(5, i), HKTSEG2(i) + 0.6, 1e-14);
    EXPECT_GT(RHOCELL(4, i), 999.0);
  }
  for (int i = iu; i <= id; ++i) {
    SCOPED_TRACE(i);
    // The former surface cell keeps its volume: the new vertical velocity at its
    // top closes its continuity.
    const double share = QCELL(5, i) * BH(5, i) / (BH(5, i) + BHKT1(i));
    const double residual = WVEL(4, i) * BFACEV(4, i) * SEGLEN(i) +
                            U(5, i - 1) * BHFACE(5, i - 1) - U(5, i) * BHFACE(5, i) + share -
                            WVEL(5, i) * BFACEV(5, i) * SEGLEN(i);
    EXPECT_NEAR(residual, 0.0, 1e-12);
    EXPECT_EQ(U(4, i), U(5, i));
    if (i < id) {
      EXPECT_EQ(DXCELL(4, i), 1.0);
      EXPECT_EQ(EDDYVISC(4, i), 1.4e-6);
      EXPECT_EQ(EDDYVSAVE(4, i), 1.4e-6);
    }
    EXPECT_FALSE(ONELAYER(i));
  }
  EXPECT_EQ(EDDYVISC(4, id), 0.0);  // no downstream head: the last face stays closed
  EXPECT_EQ(NCELLACT, cells + 4);
  EXPECT_EQ(NCELLMAX, cells + 4);
  EXPECT_EQ(snapshot(),
            "\n *************   Add layer 4 at Julian day = 3.250    NIT = 7*************\n");
  EXPECT_EQ(warnings(), "");
  EXPECT_FALSE(WARNED);
}

TEST_F(LayerAdjustmentTest, SubtractedLayerKeepsWaterHeatMassAndSources) {
  build({9, 9, 9, 9}, 5, 1);
  set_levels({0.75, 0.80, 0.73, 0.90});  // all below 0.6 x 1.2
  const int iu = USEG(1), id = DSEG(1);
  // Kinetic sources (per volume) and external sources (per cell) of layers 5
  // and 6: after the merge all of them stand in layer 6.
  auto sum_sources = [] {
    double kin = 0.0, ext = 0.0;
    for (int i = CUS(1) - 1; i <= DSEG(1) + 1; ++i) {
      const double a5 = KT == 5 ? BHKT1(i) : 0.0, a6 = KT == 5 ? BH(6, i) : BHKT1(i);
      kin += (CKINSRC(5, i, 1) * a5 + CKINSRC(6, i, 1) * a6) * SEGLEN(i);
      ext += CEXTSRC(5, i, 1) + CEXTSRC(6, i, 1);
    }
    return std::pair{kin, ext};
  };
  const double vol = branch_volume(), heat = branch_heat(), mass = branch_mass();
  const auto [kin, ext] = sum_sources();
  std::vector<double> zold(NSEG + 1), aold(NSEG + 1), t5(NSEG + 1), t6(NSEG + 1);
  for (int i = iu - 1; i <= id + 1; ++i) {
    zold[i] = Z(i);
    aold[i] = BHKT1(i);
    t5[i] = T2(5, i);
    t6[i] = T2(6, i);
  }
  const int cells = NCELLACT;
  const double refheat = HEATREFB(1);

  adjust_layers_and_segments();

  EXPECT_EQ(KTSURF(1), 6);
  EXPECT_EQ(KT, 6);
  EXPECT_EQ(CUS(1), iu);
  EXPECT_NEAR(branch_volume(), vol, 1e-13 * vol);
  EXPECT_NEAR(branch_heat(), heat, 1e-13 * heat);
  EXPECT_NEAR(branch_mass(), mass, 1e-13 * mass);
  const auto [kin_after, ext_after] = sum_sources();
  EXPECT_NEAR(kin_after, kin, 1e-13 * std::abs(kin));
  EXPECT_NEAR(ext_after, ext, 1e-13 * std::abs(ext) + 1e-15);
  for (int i = iu - 1; i <= id + 1; ++i) {
    EXPECT_EQ(CKINSRC(5, i, 1), 0.0);
    EXPECT_EQ(CEXTSRC(5, i, 1), 0.0);
  }
  for (int i = iu - 1; i <= id + 1; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(Z(i), zold[i] - 1.2, 1e-14);
    EXPECT_NEAR(HKTSEG2(i), 1.0 - Z(i), 1e-14);
    EXPECT_NEAR(BHKT1(i), aold[i] + BH(6, i), 1e-12);
    EXPECT_NEAR(T2(6, i), (t5[i] * aold[i] + t6[i] * BH(6, i)) / BHKT1(i), 1e-12);
    EXPECT_NEAR(VOLKTSEG(i), BHKT1(i) * SEGLEN(i), 1e-10);
  }
  EXPECT_EQ(HEATREFB(1), refheat);
  EXPECT_EQ(NCELLACT, cells - 4);
  EXPECT_EQ(NCELLMIN, cells - 4);
  EXPECT_EQ(snapshot(), "\n *************Subtract layer 5 at Julian day = 3.250 NIT = 7\n");
  EXPECT_EQ(warnings(), "");
}

// The head's tests: the first add needs the water more than 0.85 of layer KT-1
// above the top of KT, a repeated add 0.8 of the new layer KT-1; a subtract
// needs it more than 0.6 of layer KT below the top of KT. Layers: 3 and 4 are
// 1.0 and 0.8 thick, 5 is 1.2, 6 and below 1.0.
TEST_F(LayerAdjustmentTest, ThresholdsOfTheAddAndSubtractTests) {
  struct Case {
    int kt;
    double z;
    int kt_after;
  };
  const double below = std::nextafter(-0.85 * 0.8, -1.0);
  const double above = std::nextafter(0.6 * 1.2, 1.0);
  const Case cases[] = {
      {5, -0.85 * 0.8, 5},  // exactly at the add threshold: nothing
      {5, below, 4},        // just beyond it: one layer
      {5, -1.5, 4},         // -0.7 after the first add does not reach -0.8
      {5, -1.62, 3},        // -0.82 after the first add: the repeat test's 0.8
      {2, -5.0, 2},         // never above layer 2
      {5, 0.6 * 1.2, 5},    // exactly at the subtract threshold: nothing
      {5, above, 6},        // just beyond it: one layer
      {5, 1.85, 7},         // 0.65 after the first subtract: a second one
      {7, 0.9, 8},          // bounded by the deepest bottom layer (KBLOW = 8)
      {8, 0.9, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kt " << c.kt << " z " << c.z);
    build({8, 8, 8}, c.kt, 1);
    set_levels({c.z - 0.05, c.z, c.z - 0.01});
    adjust_layers_and_segments();
    EXPECT_EQ(KTSURF(1), c.kt_after);
    EXPECT_EQ(IZLOW(1), USEG(1) + 1);
    EXPECT_DOUBLE_EQ(ZLOW(1), Z(USEG(1) + 1));
    close_all_units();
  }
}

// Segment 2 keeps two layers (KBOT 5) with the surface in layer 4 and
// NLAYMIN 2: it leaves the grid when layer 4 is given up and returns when it
// is added back. Heat and mass leave and return through the branch accounts,
// so content minus account stays the same throughout.
TEST_F(LayerAdjustmentTest, UpstreamSegmentLeavesAndReturnsWithItsAccounts) {
  build({5, 6, 9, 9, 9, 9}, 4, 2);
  ASSERT_EQ(CUS(1), 2);
  set_levels({0.7, 0.7, 0.7, 0.7, 0.7, 0.8});
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k) CKINSRC(k, i, 1) = CEXTSRC(k, i, 1) = 0.0;
  const double heat_left = branch_heat() - HEATREFB(1);
  const double mass_left = branch_mass() - CMBRT(1, 1);
  const double t_seg3 = T2(6, 3);
  const int cells = NCELLACT;

  adjust_layers_and_segments();

  EXPECT_EQ(KTSURF(1), 5);
  EXPECT_EQ(CUS(1), 3);
  EXPECT_NEAR(branch_heat() - HEATREFB(1), heat_left, 1e-12 * std::abs(heat_left));
  EXPECT_NEAR(branch_mass() - CMBRT(1, 1), mass_left, 1e-12 * std::abs(mass_left));
  EXPECT_NE(HEATREFB(1), 0.0);
  for (int k = 5; k <= 6; ++k) {  // cleared down to the bottom of the new upstream segment
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(T2(k, i), 0.0);
      EXPECT_EQ(U(k, i), 0.0);
      EXPECT_EQ(CONCNEW(k, i, 1), 0.0);
    }
  }
  EXPECT_NE(T2(7, 2), 0.0);  // below it: not cleared
  EXPECT_NEAR(Z(2), Z(3), 1e-12);  // flat: the new boundary segment at the level of segment 3
  EXPECT_NEAR(BHKT1(2), HKTSEG2(2) * BWIDTH(5, 2), 1e-12);
  EXPECT_EQ(NCELLACT, cells - 5);

  // The water rises again above the top of layer 4.
  set_levels({0.0, -0.9, -0.9, -0.9, -0.9, -0.9});
  const double heat_left2 = branch_heat() - HEATREFB(1);
  const double mass_left2 = branch_mass() - CMBRT(1, 1);

  adjust_layers_and_segments();

  EXPECT_EQ(KTSURF(1), 4);
  EXPECT_EQ(CUS(1), 2);
  EXPECT_NEAR(branch_heat() - HEATREFB(1), heat_left2, 1e-12 * std::abs(heat_left2));
  EXPECT_NEAR(branch_mass() - CMBRT(1, 1), mass_left2, 1e-12 * std::abs(mass_left2));
  EXPECT_NEAR(Z(2), Z(3), 1e-12);  // flat: at the level of segment 3, to its roundoff
  EXPECT_NEAR(Z(1), Z(3), 1e-12);
  for (int k = 4; k <= 5; ++k) {
    EXPECT_EQ(T2(k, 2), T2(k, 3));
    EXPECT_EQ(TOLD(k, 2), T2(k, 3));
    EXPECT_EQ(CONCNEW(k, 2, 1), CONCNEW(k, 3, 1));
    EXPECT_EQ(EPICONC(k, 2, 1), 0.01);
  }
  EXPECT_EQ(T2(6, 3), t_seg3);
  EXPECT_EQ(NCELLACT, cells - 5 + 6);
  EXPECT_EQ(NCELLMAX, cells + 1);
  EXPECT_EQ(snapshot(),
            "\n *************Subtract layer 4 at Julian day = 3.250 NIT = 7\n"
            "\n                  Subtract segments 2 through 2\n"
            "\n *************   Add layer 4 at Julian day = 3.250    NIT = 7*************\n"
            "\n                  Add segments 2 through 2\n");
}

// A sloping branch: segment 2 (inactive, its bottom above the surface layer)
// and the one-layer segment 3 are lowered when layer 4 is given up and raised
// back when it is added again, one layer at a time, each change logged in the
// warning file. Lowering makes segment 2 pass the layer test, but the subtract
// block never moves the active upstream segment back upstream.
TEST_F(LayerAdjustmentTest, SlopedBranchLowersAndRaisesBottomLayers) {
  build({3, 4, 9, 9, 9}, 4, 1, 0.001);
  ASSERT_EQ(CUS(1), 3);
  set_levels({0.0, 0.7, 0.7, 0.7, 0.7});
  const double t_one = T2(4, 3);

  adjust_layers_and_segments();

  EXPECT_EQ(KTSURF(1), 5);
  EXPECT_EQ(CUS(1), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(KBOT(i), 5) << i;
  EXPECT_TRUE(ONELAYER(3));
  EXPECT_EQ(T2(5, 3), t_one);  // the lowered one-layer column keeps its temperature
  EXPECT_EQ(KBFACE(1), 5);
  EXPECT_EQ(KBFACE(3), 5);
  EXPECT_TRUE(WARNED);

  set_levels({0.0, -0.9, -0.9, -0.9, -0.9});
  adjust_layers_and_segments();
  EXPECT_EQ(KTSURF(1), 4);
  EXPECT_EQ(KBOT(1), 4);  // one layer per added layer: still one above its original
  EXPECT_EQ(KBOT(2), 4);
  EXPECT_EQ(KBOT(3), 4);
  EXPECT_EQ(KBFACE(2), 4);
  EXPECT_EQ(CUS(1), 2);  // segment 2 now holds layer 4: it returns

  EXPECT_EQ(warnings(),
            "Lowering segment        1 on iteration        7 at Julian day 3.250\n"
            "Lowering segment        2 on iteration        7 at Julian day 3.250\n"
            "Lowering segment        3 on iteration        7 at Julian day 3.250\n"
            "Raising bottom layer at segment        1 on iteration        7 at Julian day 3.250\n"
            "Raising bottom layer at segment        2 on iteration        7 at Julian day 3.250\n"
            "Raising bottom layer at segment        3 on iteration        7 at Julian day 3.250\n");
}

// Sloping branch with the surface in layer NLAY-1 = 9: when the lowest water
// surface lies in a one-layer column (segments 2 and 4), no layer is given up
// and the warning flag is set, with a line only beyond 0.99 of the layer; in
// the deeper segment 3 the layer goes and the shallow columns are lowered.
TEST_F(LayerAdjustmentTest, LowWaterGuardKeepsTheLastLayerButOne) {
  struct Case {
    std::vector<double> z;
    int kt_after;
    std::string lines;
  };
  const std::string lowering = " on iteration        7 at Julian day 3.250\n";
  const Case cases[] = {
      {{0.7, 0.5, 0.6}, 9, ""},
      {{1.0, 0.5, 0.6}, 9, "Low water in segment 2 water surface deviation = 1.000 at day 3.250\n"},
      {{0.5, 0.7, 0.6}, 10,
       "Lowering segment        1" + lowering + "Lowering segment        2" + lowering +
           "Lowering segment        4" + lowering + "Lowering segment        5" + lowering},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z[0]);
    build({9, 10, 9}, 8, 1, 0.001);
    test::set_surface_layer(9);  // the grid builder needs two layers below its surface layer
    set_levels(c.z);
    adjust_layers_and_segments();
    EXPECT_EQ(KTSURF(1), c.kt_after);
    EXPECT_TRUE(WARNED);
    EXPECT_EQ(warnings(), c.lines);
    close_all_units();
  }
}

TEST_F(LayerAdjustmentTest, BranchLeftWithOneSegmentStops) {
  build({9, 5, 9}, 4, 2);
  set_levels({0.70, 0.75, 0.72});
  SNAPON(1) = false;
  ::testing::internal::CaptureStdout();
  try {
    adjust_layers_and_segments();
    ADD_FAILURE() << "the stop returned";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 2);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " Abnormal termination - see the file vd.err for more information\n");
  close_all_units();
  EXPECT_EQ(read_file("vd.err"),
            "Fatal error - insufficient segments in branch 1\n"
            "Julian day = 3.25 water surface layer = 5\n"
            "Minimum water surface located at segment 3 with a bottom layer at 5\n");
  EXPECT_EQ(read_file("snp.opt"), "");
}

}  // namespace
}  // namespace veldra
