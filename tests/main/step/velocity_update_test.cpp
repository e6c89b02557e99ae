// Velocity update: the inflow placement (transfer zones over active layers only, density
// placement), continuity of every cell after the correction whatever the momentum terms
// and the sweep direction, the implicit vertical viscosity against a hand-solved face, and
// internal barriers.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/heat_layers/surface_fixture.hpp"
#include "main/step/surface_stages.hpp"
#include "main/step/time_step.hpp"
#include "physics/density.hpp"
#include "state/model_state.hpp"

namespace veldra {
namespace {

using test::build_network;
using test::complete_network_geometry;
using test::Network;
using test::NetworkBranch;

// The branch network n, its face geometry and uniform density, and the indices of its
// first branch.
void one_branch(const Network& n) {
  build_network(n);
  complete_network_geometry();
  test::set_uniform_density(1000.0);
  LWB = 1;
  LBR = 1;
  KT = KTSURF(1);
  SEGUP = CUS(1);
  SEGDN = DSEG(1);
}

// One branch of four segments, layers of 1 m: surface layer 2, bottom layer 5 (NLAY 7 with
// the default layers of the network, but bottom 5 here).
void one_branch(int kbot = 5) {
  Network n;
  n.branches = {NetworkBranch{4, 100.0, kbot}};
  one_branch(n);
}

// Inflow layers of a transfer zone, kept inside the layers that hold water (surface layer
// 2, bottom layer 5), so that the whole inflow enters.
struct ZoneCase {
  const char* name;
  int ztop, zbot;  // configured zone TRFKTDST..TRFKBDST
  int ktop, kbot;  // layers that receive the inflow
};

class TransferZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(TransferZone, WholeInflowEntersActiveLayers) {
  const ZoneCase& c = GetParam();
  one_branch();
  TRFKTDST = c.ztop;
  TRFKBDST = c.zbot;
  TRFINON(1) = true;
  QIN(1) = 6.0;
  DLT = 10.0;
  velocity_update();
  EXPECT_EQ(KTQIN(1), c.ktop);
  EXPECT_EQ(KBQIN(1), c.kbot);
  const int iu = USEG(1), kt = KTSURF(1);
  double sum = 0.0, area = 0.0;
  for (int k = c.ktop; k <= c.kbot; ++k) area += k == kt ? BHKT1(iu) : BH(k, iu);
  for (int k = 1; k <= NLAY; ++k) {
    sum += QINFRAC(k, 1);
    if (k < c.ktop || k > c.kbot) {
      EXPECT_EQ(QINFRAC(k, 1), 0.0) << "layer " << k;
    } else {
      EXPECT_DOUBLE_EQ(QINFRAC(k, 1), (k == kt ? BHKT1(iu) : BH(k, iu)) / area) << "layer " << k;
    }
  }
  EXPECT_NEAR(sum, 1.0, 1e-15);
  double q = U(kt, iu - 1) * BHRKT1(iu - 1);
  for (int k = kt + 1; k <= KBOT(iu); ++k) q += U(k, iu - 1) * BHFACE(k, iu - 1);
  EXPECT_NEAR(q, 6.0, 1e-12);
  TRFINON(1) = false;
}

INSTANTIATE_TEST_SUITE_P(Inflow, TransferZone,
                         ::testing::Values(ZoneCase{"inside", 3, 4, 3, 4},
                                           ZoneCase{"from_above_the_surface", 1, 3, 2, 3},
                                           ZoneCase{"past_the_bottom", 3, 9, 3, 5},
                                           ZoneCase{"over_the_whole_column", 1, 9, 2, 5},
                                           ZoneCase{"wholly_above_the_surface", 1, 1, 2, 2},
                                           ZoneCase{"wholly_below_the_bottom", 6, 8, 5, 5},
                                           ZoneCase{"inverted", 4, 3, 4, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransferZoneLayers, ClampTable) {
  int t = 0, b = 0;
  const int cases[][6] = {
      // ztop zbot kt kb -> top bottom
      {3, 4, 2, 5, 3, 4}, {1, 3, 2, 5, 2, 3}, {3, 9, 2, 5, 3, 5}, {1, 1, 2, 5, 2, 2},
      {6, 8, 2, 5, 5, 5}, {4, 3, 2, 5, 4, 4}, {2, 5, 3, 3, 3, 3},
      {2, 5, 4, 3, 4, 4},  // a column without water below the surface layer
  };
  for (const auto& c : cases) {
    transfer_zone_layers(c[0], c[1], c[2], c[3], t, b);
    EXPECT_EQ(t, c[4]) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    EXPECT_EQ(b, c[5]) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
  }
}

// Density placement: each cell takes at most half its volume of the step's inflow.
struct DensityCase {
  const char* name;
  double tin;                    // inflow temperature; the branch water is 10 degC, so a
                                 // colder inflow (4 degC) is denser
  double volume;                 // inflow volume of the step, m^3
  std::vector<double> fractions; // layers 2..5
  int ktop, kbot;
};

class DensityPlacement : public ::testing::TestWithParam<DensityCase> {};

TEST_P(DensityPlacement, HalfVolumePerCell) {
  const DensityCase& c = GetParam();
  one_branch();
  const int iu = USEG(1);
  // Lighter surface water over denser water below: layers 2, 3 at 20 degC, 4, 5 at 4 degC.
  LWB = 1;
  for (int k = 1; k <= NLAY; ++k)
    RHOCELL(k, iu) = water_density(k <= 3 ? 20.0 : 4.0, 0.0, 0.0);
  INFLOWDENS(1) = true;
  TIN(1) = c.tin;
  DLT = 100.0;
  QIN(1) = c.volume / DLT;
  velocity_update();
  // Every cell holds 1000 m^3 (100 m x 10 m x 1 m), so half is 500 m^3.
  for (int k = 2; k <= 5; ++k) EXPECT_NEAR(QINFRAC(k, 1), c.fractions[k - 2], 1e-15) << "layer " << k;
  EXPECT_EQ(KTQIN(1), c.ktop);
  EXPECT_EQ(KBQIN(1), c.kbot);
  double sum = 0.0;
  for (int k = 1; k <= NLAY; ++k) sum += QINFRAC(k, 1);
  EXPECT_NEAR(sum, 1.0, 1e-15);
  INFLOWDENS(1) = false;
}

INSTANTIATE_TEST_SUITE_P(
    Inflow, DensityPlacement,
    ::testing::Values(
        // Warm, light inflow, less than half the surface cell: all at the surface.
        DensityCase{"light_small", 25.0, 400.0, {1, 0, 0, 0}, 2, 2},
        // Cold inflow of 400 m^3 at the first dense layer (4) only.
        DensityCase{"dense_small", 4.0, 400.0, {0, 0, 1, 0}, 4, 4},
        // 1200 m^3 from layer 4: 500 there, 500 in layer 3, the 200 left in layer 2.
        DensityCase{"dense_up", 4.0, 1200.0, {200.0 / 1200, 500.0 / 1200, 500.0 / 1200, 0}, 2, 4},
        // 1800 m^3: layers 4, 3 and 2 take 500 each, then layer 5 below the rest, 300.
        DensityCase{"dense_turns_down", 4.0, 1800.0, {5.0 / 18, 5.0 / 18, 5.0 / 18, 3.0 / 18}, 2, 5},
        // 3000 m^3: 500 in each of the four layers, the 1000 left to the surface cell.
        DensityCase{"overfilled", 4.0, 3000.0, {1.5 / 3, 0.5 / 3, 0.5 / 3, 0.5 / 3}, 2, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Continuity of every cell after the update: the surface-cell change of each column and the
// flows through every cell face and bottom agree, whatever the momentum terms were.
struct SweepCase {
  const char* name;
  bool up_head;  // imposed upstream level: the correction runs from the downstream end
  bool dn_head;  // imposed downstream level instead of an outlet
};

class Continuity : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Continuity, EveryCellBalances) {
  const SweepCase& c = GetParam();
  one_branch();
  const int iu = USEG(1), id = DSEG(1), kt = KTSURF(1);
  if (c.up_head) {
    QINON(1) = false;
    UPHEADANY(1) = true;
    UHEADEXT(1) = true;
  }
  if (c.dn_head) {
    STRON(1) = false;
    DNHEADANY(1) = true;
    DHEADEXT(1) = true;
  }
  QIN(1) = 2.0;
  DLT = 40.0;
  // New surface-cell areas as a surface solution might leave them, lateral sources, and
  // arbitrary momentum terms.
  for (int i = iu - 1; i <= id + 1; ++i) {
    HKTSEG2(i) = 1.0 + 0.01 * std::sin(1.3 * i);
    BHKT1(i) = 10.0 * HKTSEG2(i);
  }
  for (int i = iu - 1; i <= id; ++i) BHRKT1(i) = (BHKT1(i) + BHKT1(i + 1)) / 2.0;
  BHRKT1(id + 1) = BHKT1(id + 1);
  QOUTLAY(3, 1) = 1.5;
  for (int i = iu - 1; i <= id + 1; ++i)
    for (int k = kt; k <= KBOT(i); ++k) {
      QCELL(k, i) = 0.02 * std::cos(k + 2.0 * i);
      HYDQ08(k, i) = 0.3 * std::sin(0.7 * k + i);
      HYDQ09(k, i) = 0.1 * std::cos(k - 0.4 * i);
      HYDQ10(k, i) = 0.05 * std::sin(k * i);
      HYDQ11(k, i) = 0.02 * std::cos(k * i);
      HYDQ13(k, i) = 0.01 * std::sin(k + i);
      HYDQ14(k, i) = 0.4 * std::cos(0.3 * k + i);
      HYDQ15(k, i) = 0.0;
      U(k, i) = 0.05 * std::sin(k + 3.0 * i);
    }
  velocity_update();

  const auto face_flow = [&](int k, int i) { return U(k, i) * (k == kt ? BHRKT1(i) : BHFACE(k, i)); };
  // Columns whose flows the correction sets: all, but the last one of an outlet branch
  // corrected from upstream, whose last face is the structures'.
  const int last = (!c.up_head && !c.dn_head) ? id - 1 : id;
  for (int i = iu; i <= last; ++i) {
    const double len = SEGLEN(i);
    for (int k = kt; k <= KBOT(i); ++k) {
      double net = face_flow(k, i - 1) - face_flow(k, i) + QCELL(k, i) - WVEL(k, i) * BFACEV(k, i) * len;
      if (k > kt) net += WVEL(k - 1, i) * BFACEV(k - 1, i) * len;
      const double change = k == kt ? (BHKT1(i) - BHKT1OLD(i)) * len / DLT : 0.0;
      EXPECT_NEAR(net, change, 1e-12) << "cell " << k << "," << i;
    }
  }
  // The structures' layer flows pass the outlet face.
  if (!c.dn_head) {
    EXPECT_NEAR(face_flow(3, id), 1.5, 1e-15);
  }
  // The branch inflow enters the flow-boundary face.
  if (!c.up_head) {
    double q = 0.0;
    for (int k = kt; k <= KBOT(iu); ++k) q += face_flow(k, iu - 1);
    EXPECT_NEAR(q, 2.0, 1e-12);
  }
  // Head faces record their flows.
  if (c.up_head) {
    for (int k = kt; k <= KBOT(iu - 1); ++k) EXPECT_EQ(QUPFACE(k, 1), face_flow(k, iu - 1));
  }
  if (c.dn_head) {
    for (int k = kt; k <= KBOT(id + 1); ++k) EXPECT_EQ(QDNFACE(k, 1), face_flow(k, id));
  }
}

INSTANTIATE_TEST_SUITE_P(Velocity, Continuity,
                         ::testing::Values(SweepCase{"flow_to_outlet", false, false},
                                           SweepCase{"flow_to_head", false, true},
                                           SweepCase{"head_to_outlet", true, false},
                                           SweepCase{"head_to_head", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Junction momentum: a joining branch that brings the momentum M (m^3/s^2) into a face
// column with the same speed in every layer (a share of M in proportion to each face area)
// changes the face's flow by DLT x M before the continuity correction, so the depth-mean
// velocity change is DLT x M over the column's face area on thin and on thick layers
// alike, and every layer, the surface cell however thin included, moves alike. The
// continuity correction then takes the column's flow back to what the unchanged surface
// allows (no flow here), which leaves every layer at rest.
struct JunctionCase {
  const char* name;
  std::vector<double> hlay;  // NLAY layer thicknesses, m
  double z;                  // surface depth below the top of the surface layer, m
  double mean_change;        // DLT x M over the face area of the column (10 m wide), m/s
};

class JunctionMomentum : public ::testing::TestWithParam<JunctionCase> {};

TEST_P(JunctionMomentum, SameDepthMeanChangeOnEveryLayering) {
  const JunctionCase& c = GetParam();
  Network n;
  n.branches = {NetworkBranch{4, 100.0, 0}};
  n.hlay = c.hlay;
  n.z = c.z;
  one_branch(n);
  const int kt = KTSURF(1), i = USEG(1) + 1;
  QIN(1) = 0.0;
  DLT = 20.0;
  constexpr double kMomentum = 0.8;  // m^3/s^2
  double area = 0.0;
  for (int k = kt; k <= KBFACE(i); ++k) area += k == kt ? BHRKT1(i) : BHFACE(k, i);
  for (int k = kt; k <= KBFACE(i); ++k)
    JUNCMOMX(k, i) = kMomentum * (k == kt ? BHRKT1(i) : BHFACE(k, i)) / area;
  velocity_update();
  // The column's flow before the correction, and the depth-mean velocity change.
  EXPECT_NEAR(QAREACOL(i), DLT * kMomentum, 1e-12);
  EXPECT_NEAR(QAREACOL(i) / area, c.mean_change, 1e-14);
  for (int k = kt; k <= KBFACE(i); ++k) EXPECT_NEAR(U(k, i), 0.0, 1e-14) << "layer " << k;
  JUNCMOMX.fill(0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Velocity, JunctionMomentum,
    ::testing::Values(
        // 4 m of water over layers 2 to 9 of 0.5 m, or layers 2 and 3 of 2 m: 40 m^2.
        JunctionCase{"layers_of_half_a_metre", std::vector<double>(10, 0.5), 0.0, 20.0 * 0.8 / 40.0},
        JunctionCase{"layers_of_two_metres", {2.0, 2.0, 2.0, 2.0}, 0.0, 20.0 * 0.8 / 40.0},
        // A surface cell of 5 cm over 3.5 m: 35.5 m^2.
        JunctionCase{"thin_surface_cell", std::vector<double>(10, 0.5), 0.45, 20.0 * 0.8 / 35.5}),
    [](const auto& info) { return std::string(info.param.name); });

// Implicit vertical viscosity of a face of two cells of 1 m and 10 m width, U = +-0.1 m/s,
// viscosity 0.01 m^2/s, DLT 100 s: both coupling coefficients are -(100/10) x 20 x 0.01 x
// 0.5 = -1, so 2 U1 - U2 = 0.1 and -U1 + 2 U2 = -0.1: U1 = 1/30, U2 = -1/30. The face
// flow stays 0, so the continuity correction leaves the result as it is.
TEST(ImplicitViscosity, TwoCellFaceByHand) {
  one_branch(3);
  const int iu = USEG(1), id = DSEG(1), kt = KTSURF(1);
  VISCIMPL(1) = true;
  QIN(1) = 0.0;
  DLT = 100.0;
  for (int i = iu; i <= id - 1; ++i) {
    U(kt, i) = 0.1;
    U(kt + 1, i) = -0.1;
    EDDYVISC(kt, i) = 0.01;
  }
  velocity_update();
  for (int i = iu; i <= id - 1; ++i) {
    EXPECT_NEAR(U(kt, i), 1.0 / 30.0, 1e-15) << "face " << i;
    EXPECT_NEAR(U(kt + 1, i), -1.0 / 30.0, 1e-15) << "face " << i;
  }
  VISCIMPL(1) = false;
}

// Blocked cells of a barrier get no velocity and no share of the correction; a face
// column without open area gets no correction at all.
TEST(Barrier, BlockedCellsStayAtRest) {
  one_branch();
  const int iu = USEG(1), id = DSEG(1), kt = KTSURF(1);
  QIN(1) = 3.0;
  DLT = 10.0;
  const int face = iu + 1;
  for (int k = kt; k <= 3; ++k) CELLBLOCK(k, face) = true;  // upper two cells blocked
  for (int k = kt; k <= KBFACE(face); ++k) HYDQ14(k, face) = -1.0;
  velocity_update();
  for (int k = kt; k <= 3; ++k) EXPECT_EQ(U(k, face), 0.0);
  double q = 0.0;
  for (int k = 4; k <= KBFACE(face); ++k) q += U(k, face) * BHFACE(k, face);
  EXPECT_NEAR(q, QC(face), 1e-12);
  EXPECT_NEAR(QC(face), 3.0, 1e-12);  // the inflow passes below the barrier
  // Fully blocked: nothing passes and nothing is divided by a zero area.
  for (int k = kt; k <= KBFACE(face); ++k) CELLBLOCK(k, face) = true;
  velocity_update();
  for (int k = kt; k <= KBFACE(face); ++k) EXPECT_EQ(U(k, face), 0.0);
  for (int i = iu; i <= id; ++i)
    for (int k = kt; k <= KBOT(i); ++k) EXPECT_TRUE(std::isfinite(WVEL(k, i)));
  CELLBLOCK.fill(false);
}

}  // namespace
}  // namespace veldra
