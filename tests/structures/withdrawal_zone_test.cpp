#include "structures/withdrawal_zone.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "main/setup/branch_network_fixture.hpp"
#include "state/model_state.hpp"

namespace veldra {
namespace {

using test::build_network;
using test::Network;

// One branch of 3 segments (2..4), layers of 1 m, surface layer 2, bottom layer 6: the
// tops of layers 2..7 lie at 6, 5, 4, 3, 2, 1 m. Cells 10 m wide; Z = 0.4 m, so the
// surface cell's area is 6 m^2 and every other cell's 10 m^2.
class WithdrawalZone : public ::testing::Test {
 protected:
  void SetUp() override {
    Network n;
    n.z = 0.4;
    n.nwdraw = 1;
    n.mxbstr = 2;
    build_network(n);
    LSG = 3;
    IWD(1) = 3;
    WDBR(1) = 1;
    WDKTOP(1) = 2;
    WDKBOT(1) = 6;
    WDWIDTH(1) = 4.0;
  }

  // Densities of layers 2..6 at segment i.
  static void stratify(int i, const std::vector<double>& rho) {
    for (int k = 2; k <= 6; ++k) RHOCELL(k, i) = rho[k - 2];
  }

  static double withdrawn(int w) {
    double s = 0.0;
    for (int k = 1; k <= NLAY; ++k) s += QSW(k, w);
    return s;
  }
};

// A uniform column has no stratification to bound the zone: the flow is shared between
// the layer limits in proportion to the cell areas (surface cell 6 m^2, others 10 m^2).
TEST_F(WithdrawalZone, UniformColumnSharesByArea) {
  struct Case {
    bool point;
    double elev;
    int ktop, kbot;
  };
  for (const Case c : {Case{true, 3.5, 2, 6}, Case{false, 3.5, 2, 6}, Case{true, 4.5, 3, 5},
                       Case{false, 9.0, 2, 4}}) {
    SCOPED_TRACE(testing::Message() << "point " << c.point << " elevation " << c.elev);
    WDPOINT(1) = c.point;
    EWD(1) = c.elev;
    WDKTOP(1) = c.ktop;
    WDKBOT(1) = c.kbot;
    QWD(1) = 2.3;
    int w = 1;
    withdrawal_outflow_profile(w);
    EXPECT_EQ(KTW(1), c.ktop);
    EXPECT_EQ(KBW(1), c.kbot);
    double area = 0.0;
    for (int k = c.ktop; k <= c.kbot; ++k) area += k == 2 ? 6.0 : 10.0;
    for (int k = 1; k <= NLAY; ++k) {
      const double a = k < c.ktop || k > c.kbot ? 0.0 : k == 2 ? 6.0 : 10.0;
      EXPECT_NEAR(QSW(k, 1), 2.3 * a / area, 1e-14) << "layer " << k;
    }
    EXPECT_NEAR(withdrawn(1), 2.3, 1e-14);
  }
}

// Stratified column, outlet at 3.5 m in layer 4 (density 999.4), small flow 0.05 m^3/s.
// Point sink: at layer 3 (h = 1.5 m) N = sqrt(9.81*0.2/(1.5*999.4)) = 0.036177 and
// d = (0.05/N)^0.333333 = 1.1139 <= 1.5, so the zone top is layer 3 with the span
// |999.4 - 999.2| = 0.2, which gives layer 3 no weight. Below: layer 5 (h = 0.5) gives
// d = 0.7093 > 0.5, layer 6 (h = 1.5) d = 0.7589 <= 1.5: the zone bottom is layer 6 with
// the span 2.0, so layer 5 weighs 1 - (1/2)^2 = 0.75 and layer 6 nothing. The flow goes
// 10 : 7.5 to layers 4 and 5.
// Line sink of 4 m: the zone bottom is already layer 5 (d = 0.4224 <= 0.5), with the
// span 1.0: layer 5 gets nothing, layer 4 the whole flow.
TEST_F(WithdrawalZone, StratifiedColumnMatchesHandComputation) {
  stratify(3, {999.0, 999.2, 999.4, 1000.4, 1001.4});
  EWD(1) = 3.5;
  QWD(1) = 0.05;
  int w = 1;

  WDPOINT(1) = true;
  withdrawal_outflow_profile(w);
  EXPECT_EQ(KTW(1), 3);
  EXPECT_EQ(KBW(1), 6);
  EXPECT_EQ(QSW(3, 1), 0.0);
  EXPECT_NEAR(QSW(4, 1), 0.05 * 10.0 / 17.5, 1e-15);
  EXPECT_NEAR(QSW(5, 1), 0.05 * 7.5 / 17.5, 1e-15);
  EXPECT_EQ(QSW(6, 1), 0.0);

  WDPOINT(1) = false;
  withdrawal_outflow_profile(w);
  EXPECT_EQ(KTW(1), 3);
  EXPECT_EQ(KBW(1), 5);
  EXPECT_DOUBLE_EQ(QSW(4, 1), 0.05);
  EXPECT_NEAR(withdrawn(1), 0.05, 1e-17);
}

// Larger flow (5 m^3/s, point sink): the zone reaches the surface and the bottom; the
// spans scale with the reach (DT = 0.4 d_top/(S - E), DB = 2 d_bottom/(E - 1)). Values of
// an independent computation of the same steps.
TEST_F(WithdrawalZone, ZoneReachingSurfaceAndBottom) {
  stratify(3, {999.0, 999.2, 999.4, 1000.4, 1001.4});
  EWD(1) = 3.5;
  QWD(1) = 5.0;
  WDPOINT(1) = true;
  int w = 1;
  withdrawal_outflow_profile(w);
  EXPECT_EQ(KTW(1), 2);
  EXPECT_EQ(KBW(1), 6);
  const double expect[] = {0.5997694126007472, 1.2474673345578073, 1.3300845501877099,
                           1.162586470643373, 0.6600922320103633};
  for (int k = 2; k <= 6; ++k) EXPECT_NEAR(QSW(k, 1), expect[k - 2], 1e-12) << "layer " << k;
  EXPECT_NEAR(withdrawn(1), 5.0, 1e-13);
}

// Clamps: an outlet above the surface layer's top draws from the surface elevation, one
// below the column from the bottom layer; a bottom limit above the outlet layer moves
// the outlet to the surface layer and the top limit with it, so the zone keeps every
// layer between the surface and the bottom limit and no flow is lost (before that
// change the zone ran from the configured top limit 5 down to the bottom limit 3,
// i.e. it was empty). A withdrawal without flow returns its layer limits.
TEST_F(WithdrawalZone, ClampsAndEmptyZones) {
  stratify(3, {999.0, 999.2, 999.4, 1000.4, 1001.4});
  WDPOINT(1) = true;
  int w = 1;
  struct Case {
    double elev;
    int ktop, kbot;
    double q;
    int ktw, kbw;
  };
  for (const Case c : {Case{1.5, 5, 3, 0.8, 2, 3}, Case{-4.0, 2, 6, 0.05, 4, 6},
                       Case{50.0, 2, 6, 0.05, 2, 4}, Case{1.5, 5, 3, 0.0, 2, 3},
                       Case{3.5, 4, 9, 0.0, 4, 6}}) {
    SCOPED_TRACE(testing::Message() << "elevation " << c.elev << " limits " << c.ktop << ".."
                                    << c.kbot << " flow " << c.q);
    EWD(1) = c.elev;
    WDKTOP(1) = c.ktop;
    WDKBOT(1) = c.kbot;
    QWD(1) = c.q;
    withdrawal_outflow_profile(w);
    EXPECT_EQ(KTW(1), c.ktw);
    EXPECT_EQ(KBW(1), c.kbw);
    EXPECT_NEAR(withdrawn(1), c.q, 1e-15);
    for (int k = 1; k <= NLAY; ++k) {
      if (k < KTW(1) || k > KBW(1)) {
        EXPECT_EQ(QSW(k, 1), 0.0) << "layer " << k;
      }
    }
  }
}

// A column with a single active layer gives it the whole flow.
TEST_F(WithdrawalZone, SingleLayerTakesEverything) {
  KBOT(3) = 2;
  EWD(1) = 0.0;
  QWD(1) = 1.7;
  for (bool point : {true, false}) {
    WDPOINT(1) = point;
    int w = 1;
    withdrawal_outflow_profile(w);
    EXPECT_EQ(KTW(1), 2);
    EXPECT_EQ(KBW(1), 2);
    EXPECT_EQ(QSW(2, 1), 1.7);
  }
}

// Outlet structures at the branch's last segment share their flows over the face areas
// (surface face 6 m^2, others 10 m^2) of a uniform column, add them into QOUTLAY, and after
// the last structure slot the face velocity of layers without outflow is cleared.
TEST_F(WithdrawalZone, StructuresAddIntoBranchOutflow) {
  SEGDN = DSEG(1);
  const int i = SEGDN;
  for (int k = 1; k <= NLAY; ++k) U(k, i) = 0.3;
  STRELEV(1, 1) = 5.5;
  STRKTOP(1, 1) = 2;
  STRKBOT(1, 1) = 3;
  QSTR(1, 1) = 1.6;
  STRPOINT(1, 1) = true;
  STRELEV(2, 1) = 2.5;
  STRKTOP(2, 1) = 4;
  STRKBOT(2, 1) = 5;
  QSTR(2, 1) = 4.0;
  STRWIDTH(2, 1) = 3.0;
  for (int j = 1; j <= 2; ++j) {
    int js = j;
    structure_outflow_profile(js);
  }
  // The last structure's own profile is left in STRQLAY.
  EXPECT_EQ(STRQLAY(3), 0.0);
  EXPECT_NEAR(STRQLAY(4), 2.0, 1e-14);
  EXPECT_NEAR(STRQLAY(5), 2.0, 1e-14);
  EXPECT_NEAR(QOUTLAY(2, 1), 1.6 * 6.0 / 16.0, 1e-14);
  EXPECT_NEAR(QOUTLAY(3, 1), 1.6 * 10.0 / 16.0, 1e-14);
  EXPECT_NEAR(QOUTLAY(4, 1), 2.0, 1e-14);
  EXPECT_NEAR(QOUTLAY(5, 1), 2.0, 1e-14);
  EXPECT_EQ(QOUTLAY(6, 1), 0.0);
  EXPECT_EQ(U(5, i), 0.3);
  EXPECT_EQ(U(6, i), 0.0);
  EXPECT_EQ(U(7, i), 0.3);  // below the column: untouched
}

// The temperature estimate is the flow-weighted temperature of the zone.
TEST_F(WithdrawalZone, TemperatureEstimate) {
  stratify(3, {999.0, 999.2, 999.4, 1000.4, 1001.4});
  for (int k = 2; k <= 6; ++k) TOLD(k, 3) = 20.0 - k;
  WDPOINT(1) = true;
  QWD(1) = 0.05;
  int w = 1;
  double elev = 3.5;
  withdrawal_temperature_estimate(w, elev);
  EXPECT_NEAR(TWDEST, (10.0 * 16.0 + 7.5 * 15.0) / 17.5, 1e-12);
}

}  // namespace
}  // namespace veldra
