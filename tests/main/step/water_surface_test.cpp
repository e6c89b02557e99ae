// Water-surface solution: the implicit surface system against a system built by hand and
// solved by Gaussian elimination, volume conservation of the solve, levels moving through
// layers of different widths, the layer-2 warning, the solving order of continued
// branches and the volume that passes between them, internal barriers, and the start-up
// refusal of a continuation of a later waterbody's branch.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fatal.hpp"
#include "main/heat_layers/surface_fixture.hpp"
#include "main/step/surface_stages.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"

namespace veldra {
namespace {

using test::build_network;
using test::complete_network_geometry;
using test::Network;
using test::NetworkBranch;

// Dense Gaussian elimination with partial pivoting.
std::vector<double> solve_dense(std::vector<std::vector<double>> a, std::vector<double> r) {
  const int n = static_cast<int>(r.size());
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int j = c + 1; j < n; ++j)
      if (std::fabs(a[j][c]) > std::fabs(a[p][c])) p = j;
    std::swap(a[c], a[p]);
    std::swap(r[c], r[p]);
    for (int j = c + 1; j < n; ++j) {
      const double f = a[j][c] / a[c][c];
      for (int m = c; m < n; ++m) a[j][m] -= f * a[c][m];
      r[j] -= f * r[c];
    }
  }
  std::vector<double> x(n);
  for (int c = n - 1; c >= 0; --c) {
    double s = r[c];
    for (int m = c + 1; m < n; ++m) s -= a[c][m] * x[m];
    x[c] = s / a[c][c];
  }
  return x;
}

// One closed branch (flow boundary without inflow upstream, outlet without structures
// downstream) of five segments of unequal lengths.
class ClosedBranch : public ::testing::Test {
 protected:
  test::ScratchFiles files{"closed"};
  void SetUp() override {
    Network n;
    n.branches = {NetworkBranch{5, 100.0, 0}};
    build_network(n);
    const double len[] = {100.0, 140.0, 80.0, 120.0, 90.0};
    for (int j = 0; j < 5; ++j) {
      SEGLEN(USEG(1) + j) = len[j];
      for (int k = 1; k <= NLAY; ++k) VOLCELL(k, USEG(1) + j) = BH(k, USEG(1) + j) * len[j];
    }
    SEGLEN(USEG(1) - 1) = len[0];
    SEGLEN(DSEG(1) + 1) = len[4];
    test::set_network_surface(1);
    complete_network_geometry();
    QIN(1) = 0.0;
    DLT = 20.0;
  }
};

TEST_F(ClosedBranch, SurfaceSystemMatchesHandBuiltSystemAndKeepsTheVolume) {
  const int iu = USEG(1), id = DSEG(1), kt = KTSURF(1);
  const int n = id - iu + 1;
  // Old levels, densities, and the sums left by the momentum stage.
  const double zold[] = {0.02, -0.01, 0.03, 0.0, -0.02};
  for (int j = 0; j < n; ++j) Z(iu + j) = zold[j];
  test::set_network_surface(1);
  complete_network_geometry();
  for (int i = iu - 1; i <= id + 1; ++i)
    for (int k = 1; k <= NLAY; ++k) RHOCELL(k, i) = 998.0 + 0.5 * (i - iu) + 0.01 * k;
  test::set_face_area_sums(1);
  const double qforce[] = {3.0, -2.0, 1.5, 0.5};
  const double rhs[] = {0.4, -0.3, 0.25, -0.1, 0.05};  // net explicit outflows, m^3/s
  for (int j = 0; j < n - 1; ++j) QFORCE(iu + j) = qforce[j];
  for (int j = 0; j < n; ++j) SURFRHS(iu + j) = rhs[j];
  // Values left at the closed end faces by earlier steps must not enter the system.
  AREARHOF(iu - 1) = 55.0;
  AREARHOF(id) = 77.0;
  QFORCE(iu - 1) = 9.0;
  QFORCE(id) = -9.0;

  // The system written out: the flow through face I changes by g dt^2 (area of the face)
  // times the level difference over the segment distance; the explicit forcing adds
  // dt^2 times its difference; the surface area carries the level change.
  const double g = 9.81 * DLT * DLT;
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  std::vector<double> r(n);
  double area_old = 0.0;
  for (int j = 0; j < n; ++j) {
    const int i = iu + j;
    const double bs = SEGLEN(i) * 10.0;
    const double left = j > 0 ? AREARHOF(i - 1) * 0.5 / SEGDIST(i - 1) : 0.0;
    const double right = j < n - 1 ? AREARHOF(i) * 0.5 / SEGDIST(i) : 0.0;
    if (j > 0) a[j][j - 1] = -g * RHOCELL(kt, i - 1) * left;
    if (j < n - 1) a[j][j + 1] = -g * RHOCELL(kt, i + 1) * right;
    a[j][j] = g * RHOCELL(kt, i) * (left + right) + bs;
    const double fr = j < n - 1 ? qforce[j] : 0.0;
    const double fl = j > 0 ? qforce[j - 1] : 0.0;
    r[j] = ((fr - fl) * DLT + rhs[j]) * DLT + bs * zold[j];
    area_old += bs * zold[j];
  }
  const std::vector<double> z = solve_dense(a, r);

  water_surface_solution();

  double area_new = 0.0, explicit_out = 0.0;
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR(Z(iu + j), z[j], 1e-13) << "segment " << iu + j;
    area_new += SEGLEN(iu + j) * 10.0 * Z(iu + j);
    explicit_out += rhs[j];
  }
  // The coupling terms cancel over a closed branch: the level change holds exactly the
  // explicit net outflow of the step.
  EXPECT_NEAR(area_new - area_old, explicit_out * DLT, 1e-11);
  EXPECT_EQ(Z(iu - 1), Z(iu));  // flow end: the boundary takes the first level
  EXPECT_EQ(Z(id + 1), Z(id));  // outlet end: the boundary takes the last level
  for (int i = iu; i <= id; ++i) {
    EXPECT_DOUBLE_EQ(HKTSEG2(i), 1.0 - Z(i));
    EXPECT_DOUBLE_EQ(BHKT1(i), 10.0 * HKTSEG2(i));
    EXPECT_DOUBLE_EQ(VOLKTSEG(i), BHKT1(i) * SEGLEN(i));
  }
  double dv = 0.0;
  for (int i = iu; i <= id; ++i) dv += (BHKT1(i) - BHKT1OLD(i)) * SEGLEN(i);
  EXPECT_DOUBLE_EQ(VOLCHGBR(1), dv);
}

// A closed branch at rest: level, density and a long step such that the coupling terms
// exceed the surface areas a hundredfold and more. Nothing drives a flow, so the levels
// stay exactly where they were and the branch volume does not change at all.
TEST_F(ClosedBranch, BasinAtRestKeepsItsLevelsExactly) {
  const int iu = USEG(1), id = DSEG(1);
  for (const double z0 : {-0.37, 0.0123, 0.3}) {
    SCOPED_TRACE(testing::Message() << "level " << z0);
    for (int i = iu - 1; i <= id + 1; ++i) Z(i) = z0;
    test::set_network_surface(1);
    complete_network_geometry();
    RHOCELL.fill(999.49963805547623);
    test::set_face_area_sums(1);
    for (int i = iu - 1; i <= id; ++i) QFORCE(i) = 0.0;
    for (int i = iu; i <= id; ++i) SURFRHS(i) = 0.0;
    DLT = 1800.0;
    water_surface_solution();
    for (int i = iu; i <= id; ++i) EXPECT_EQ(Z(i), z0) << "segment " << i;
    EXPECT_EQ(VOLCHGBR(1), 0.0);
  }
}

TEST_F(ClosedBranch, SingleSegmentSolvesOneEquation) {
  Network n;
  n.branches = {NetworkBranch{1, 150.0, 0}};
  build_network(n);
  complete_network_geometry();
  DLT = 30.0;
  QIN(1) = 0.0;
  Z(USEG(1)) = 0.1;
  SURFRHS(USEG(1)) = 1.2;  // m^3/s leaving the segment
  water_surface_solution();
  EXPECT_NEAR(Z(USEG(1)), 0.1 + 1.2 * 30.0 / (150.0 * 10.0), 1e-15);
}

// A level that moves through layer interfaces: one segment, layers of 1 m with their own
// widths, the level moved by a given explicit outflow. Expected values by hand: the part
// of the move beyond an interface is spread over the width of the next layer.
struct LevelMove {
  const char* name;
  int kt;                      // surface layer of the waterbody
  int kbot;                    // bottom layer of the segment
  std::vector<double> widths;  // layers 2, 3, 4, 5
  double zold;                 // old surface deviation below the top of layer kt
  double drop;                 // level fall over the width of the old surface layer, m
  double z, area;              // expected Z and surface-cell area BHKT1
  int ktseg;                   // expected layer of the surface
};

class LevelMoves : public ::testing::TestWithParam<LevelMove> {};

TEST_P(LevelMoves, KeepTheVolume) {
  const LevelMove& c = GetParam();
  Network n;
  n.branches = {NetworkBranch{1, 100.0, c.kbot}};
  n.hlay = {1, 1, 1, 1, 1, 1};
  n.kt = c.kt;
  n.z = c.zold;
  n.width = [&](int, int k, int) { return c.widths[k - 2]; };
  build_network(n);
  complete_network_geometry();
  test::ScratchFiles files(c.name);
  DLT = 10.0;
  QIN(1) = 0.0;
  const int i = USEG(1);
  const double bs = SEGLEN(i) * BWIDTH(c.kt, i);
  SURFRHS(i) = c.drop * bs / DLT;
  water_surface_solution();
  EXPECT_NEAR(Z(i), c.z, 1e-12);
  EXPECT_EQ(KTSEG(i), c.ktseg);
  EXPECT_NEAR(BHKT1(i), c.area, 1e-12);
  EXPECT_NEAR(HKTSEG2(i), 1.0 - c.z, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Surface, LevelMoves,
    ::testing::Values(
        // 0.5 m of water in layer 2 (width 10); a fall of 0.75 m takes 0.25 m below the
        // interface at width 10, i.e. 0.5 m of layer 3 (width 5): Z = 1.5, and layer 3
        // keeps 0.5 m x 5.
        LevelMove{"fall_one", 2, 5, {10, 5, 5, 5}, 0.5, 0.75, 1.5, 2.5, 3},
        // Through two interfaces: 2.4 m of width-10 fall, 1 m of layer 3 (width 5) empty,
        // 0.4 m x 5 = 2 m^2 taken from layer 4 (width 20), 0.1 m: Z = 2.1, 0.9 m x 20 left.
        LevelMove{"fall_two", 2, 5, {10, 5, 20, 20}, 0.5, 1.2, 2.1, 18.0, 4},
        // A fall stops at the bottom layer of the segment.
        LevelMove{"fall_bottom", 2, 3, {10, 10, 10, 10}, 0.5, 2.0, 2.5, -15.0, 3},
        // Surface layer 3 (width 5) rising 0.75 m into layer 2 (width 10): 0.25 m above
        // the interface at width 5 is 0.125 m at width 10; the surface cell holds the
        // 0.125 m x 10 plus the whole of layer 3.
        LevelMove{"rise_one", 3, 5, {10, 5, 5, 5}, 0.5, -0.75, -0.125, 6.25, 2},
        // A rise never leaves layer 2.
        LevelMove{"rise_top", 2, 5, {10, 10, 10, 10}, 0.5, -1.0, -0.5, 15.0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SurfaceWarning, AboveLayerTwoWarnedOnce) {
  Network n;
  n.branches = {NetworkBranch{2, 100.0, 0}};
  build_network(n);
  complete_network_geometry();
  test::ScratchFiles files("layer2");
  LAY2WARNED = false;
  WARNED = false;
  DLT = 10.0;
  JDAY = 12.5;
  QIN(1) = 0.0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = USEG(1); i <= DSEG(1); ++i) SURFRHS(i) = -200.0;  // 2 m rise in a step
    for (int i = USEG(1) - 1; i <= DSEG(1) + 1; ++i) {
      Z(i) = 0.0;
      KTSEG(i) = 2;
    }
    water_surface_solution();
  }
  EXPECT_TRUE(WARNED);
  EXPECT_TRUE(LAY2WARNED);
  EXPECT_EQ(files.read("vd.wrn"),
            "Water surface is above the top of layer 2 in segment " + std::to_string(USEG(1)) +
                " at day 12.500\n");
  LAY2WARNED = false;
}

// Two branches of one waterbody: branch 1 continues branch 2 (flow-through continuation,
// numbered the other way round), branch 2 has an inflow, branch 1 ends in a closed outlet.
class Continuation : public ::testing::Test {
 protected:
  test::ScratchFiles files{"continuation"};
  void SetUp() override {
    Network n;
    n.branches = {NetworkBranch{4, 100.0, 0}, NetworkBranch{3, 100.0, 0}};
    build_network(n);
    complete_network_geometry();
    test::set_uniform_density(1000.0);
    for (int b = 1; b <= 2; ++b) test::set_face_area_sums(b);
    DLT = 30.0;
    // Branch 1 continues branch 2.
    UPFLOWJOIN(1) = true;
    UPINTERNAL(1) = true;
    UPJOINBR(1) = 2;
    BRCARD3(1) = DSEG(2);
    // Branch 2 ends in the level of branch 1's first segment.
    STRON(2) = false;
    DNHEADANY(2) = true;
    DHEAD(2) = true;
    DNJOINBR(2) = 1;
    BRCARD4(2) = USEG(1);
    DNJUNCSEG(2) = USEG(1);
    QIN(2) = 5.0;
  }
};

TEST_F(Continuation, ContinuedBranchSolvedFirst) {
  Array<int, 1> order(NBRAN);
  ASSERT_EQ(branch_solve_order(1, order), 2);
  EXPECT_EQ(order(1), 2);
  EXPECT_EQ(order(2), 1);
  // Without the continuation the numbering order holds.
  UPFLOWJOIN(1) = false;
  ASSERT_EQ(branch_solve_order(1, order), 2);
  EXPECT_EQ(order(1), 1);
  EXPECT_EQ(order(2), 2);
}

TEST_F(Continuation, VolumeLeavingOneBranchEntersTheOther) {
  water_surface_solution();
  const int kt = KTSURF(1), su = DSEG(2);
  double out = U(kt, su) * BHRKT1(su);
  for (int k = kt + 1; k <= KBOT(su); ++k) out += U(k, su) * BHFACE(k, su);
  ASSERT_GT(out, 0.1);  // the inflow pushes water on into branch 1 in this step
  EXPECT_NEAR(QIN(1), out, 1e-12 * std::fabs(out));
  EXPECT_NEAR(QC(su), out, 1e-12 * std::fabs(out));
  // Branch 1 takes exactly that flow through its upstream face.
  double in = U(kt, USEG(1) - 1) * BHRKT1(USEG(1) - 1);
  for (int k = kt + 1; k <= KBOT(USEG(1)); ++k) in += U(k, USEG(1) - 1) * BHFACE(k, USEG(1) - 1);
  EXPECT_NEAR(in, out, 1e-12 * std::fabs(out));
  // What branch 2 received and did not keep is what branch 1 gained.
  EXPECT_NEAR(VOLCHGBR(1) + VOLCHGBR(2), QIN(2) * DLT, 1e-9 * QIN(2) * DLT);
  EXPECT_NEAR(VOLCHGBR(1), out * DLT, 1e-9 * QIN(2) * DLT);
}

// An internal barrier closing a whole face column of a closed branch tilted across it:
// no flow passes the barrier, and each side keeps its volume.
TEST(SurfaceBarrier, FullyBlockedFaceCarriesNoFlow) {
  test::ScratchFiles files("barrier");
  Network n;
  n.branches = {NetworkBranch{4, 100.0, 0}};
  build_network(n);
  const int iu = USEG(1), id = DSEG(1), kt = KTSURF(1);
  for (int i = iu - 1; i <= id + 1; ++i) Z(i) = i <= iu + 1 ? -0.2 : 0.2;
  test::set_network_surface(1);
  complete_network_geometry();
  test::set_uniform_density(1000.0);
  test::set_face_area_sums(1);
  DLT = 20.0;
  QIN(1) = 0.0;
  const int face = iu + 1;
  ANYBARR = true;
  for (int k = kt; k <= KBFACE(face); ++k) CELLBLOCK(k, face) = true;
  // The explicit forcing the momentum stage leaves at the barrier face (its pressure
  // gradient counts the blocked cells).
  for (int k = kt; k <= KBOT(face); ++k) HYDQ12(k, face) = -50.0;
  QFORCE(face) = 50.0 * (KBOT(face) - kt + 1);
  const double v0 = BHKT1OLD(iu) * SEGLEN(iu) + BHKT1OLD(iu + 1) * SEGLEN(iu + 1);
  const double w0 = BHKT1OLD(iu + 2) * SEGLEN(iu + 2) + BHKT1OLD(id) * SEGLEN(id);
  water_surface_solution();
  const double v1 = BHKT1(iu) * SEGLEN(iu) + BHKT1(iu + 1) * SEGLEN(iu + 1);
  const double w1 = BHKT1(iu + 2) * SEGLEN(iu + 2) + BHKT1(id) * SEGLEN(id);
  EXPECT_NEAR(v1, v0, 1e-9);
  EXPECT_NEAR(w1, w0, 1e-9);
  EXPECT_EQ(AREARHOF(face), 0.0);
  EXPECT_EQ(QFORCE(face), 0.0);
  for (int k = kt; k <= KBFACE(face); ++k) EXPECT_EQ(U(k, face), 0.0) << "layer " << k;
  EXPECT_NEAR(QC(face), 0.0, 1e-10);
  ANYBARR = false;
  CELLBLOCK.fill(false);
}

// Start-up check of continuations across waterbodies: branch 2 continues branch `from`;
// the three branches lie in the waterbodies `wb`.
struct ContinuationCase {
  const char* name;
  int from;
  std::vector<int> wb;
  bool refused;
  bool outlet_item = false;  // BRCARD3 as the negative item of an outlet outflow
};

class ContinuationCheck : public ::testing::TestWithParam<ContinuationCase> {};

TEST_P(ContinuationCheck, LaterWaterbodyRefused) {
  const ContinuationCase& c = GetParam();
  Network n;
  n.branches = {NetworkBranch{3, 100.0, 0}, NetworkBranch{3, 100.0, 0}, NetworkBranch{3, 100.0, 0}};
  build_network(n);
  NWBOD = c.wb.back();
  BRFIRST.allocate(NWBOD);
  BRLAST.allocate(NWBOD);
  for (int b = 3; b >= 1; --b) BRFIRST(c.wb[b - 1]) = b;
  for (int b = 1; b <= 3; ++b) BRLAST(c.wb[b - 1]) = b;
  BRCARD3(2) = c.outlet_item ? -DSEG(c.from) : DSEG(c.from);
  BRCARD4(c.from) = USEG(2);
  if (!c.refused) {
    EXPECT_NO_THROW(check_branch_continuations());
    return;
  }
  try {
    check_branch_continuations();
    FAIL() << "not refused";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 1);
    const std::string r(e.report());
    EXPECT_NE(r.find("card 12, branch 2: its upstream end continues branch 3"), std::string::npos) << r;
    EXPECT_NE(r.find("vd_con.npt"), std::string::npos) << r;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Surface, ContinuationCheck,
    ::testing::Values(ContinuationCase{"earlier_waterbody", 1, {1, 2, 3}, false},
                      ContinuationCase{"same_waterbody_before", 1, {1, 1, 2}, false},
                      ContinuationCase{"same_waterbody_after", 3, {1, 1, 1}, false},
                      ContinuationCase{"later_waterbody", 3, {1, 2, 3}, true},
                      ContinuationCase{"next_waterbody", 3, {1, 1, 2}, true},
                      ContinuationCase{"same_later_waterbody", 3, {1, 2, 2}, false},
                      ContinuationCase{"later_waterbody_outlet_item", 3, {1, 2, 3}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veldra
