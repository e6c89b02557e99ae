#include "transport/transport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
#include "support/grid_fixture.hpp"
#include "transport/transport_arrays.hpp"

namespace veldra {
namespace {

using test::BranchGrid;
using test::build_branch_grid;
using test::cell_area;
using test::cell_area_old;
using test::close_continuity;
using test::face_area;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Scheme { upwind, quickest, ultimate };

std::string scheme_name(Scheme s) {
  return s == Scheme::upwind ? "upwind" : s == Scheme::quickest ? "third-order" : "limited";
}

void use_scheme(Scheme s, double theta) {
  UPWINDON(1) = s == Scheme::upwind;
  ULTIMATEON(1) = s == Scheme::ultimate;
  WBR20B(1) = theta;
  transport_interpolation_coefficients();
}

void set_branch_indices() {
  LWB = 1;
  KT = KTSURF(1);
  SEGUP = CUS(1);
  SEGDN = DSEG(1);
}

// Temperature through the branch: TOLD -> T2 with the source TSSHEAT.
void heat_pass() {
  set_branch_indices();
  bind_heat_transport_views();
  transport_branch(true);
}

// Face transports hold garbage from "earlier steps": no pass may read it.
void poison_faces() {
  HFACEFLUX.fill(kNaN);
  VFACEFLUX.fill(kNaN);
}

// Sum of value x volume over the active cells of the branch.
double content(const Array<double, 2>& f, bool old_level) {
  double sum = 0.0;
  for (int i = CUS(1); i <= DSEG(1); ++i)
    for (int k = KTSURF(1); k <= KBOT(i); ++k)
      sum += f(k, i) * (old_level ? cell_area_old(k, i) : cell_area(k, i)) * SEGLEN(i);
  return sum;
}

double uniform(std::mt19937& rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// A non-uniform branch: random lengths, thicknesses, widths, bottoms and surface drops.
BranchGrid random_grid(std::mt19937& rng, int n, int nlay) {
  BranchGrid g;
  for (int j = 0; j < n; ++j) g.seglen.push_back(uniform(rng, 60.0, 160.0));
  for (int k = 0; k < nlay; ++k) g.hlay.push_back(uniform(rng, 0.6, 1.6));
  for (int j = 0; j < n; ++j) {
    g.kbot.push_back(std::uniform_int_distribution<int>(g.kt + 1, nlay - 1)(rng));
    g.zdrop.push_back(uniform(rng, -0.3, 0.3) * g.hlay[g.kt - 1]);
  }
  std::vector<double> w(static_cast<size_t>(nlay * (n + 2)));
  for (double& x : w) x = uniform(rng, 5.0, 20.0);
  g.width = [w, nlay](int k, int i) { return w[static_cast<size_t>((k - 1) + (i - 1) * nlay)]; };
  return g;
}

// Random velocities on the open faces, diffusivities, a few cell sources, and the vertical
// velocities and new surface areas that continuity asks for.
void random_flows(std::mt19937& rng, double umax, double dlt) {
  const int kt = KTSURF(1);
  for (int i = CUS(1); i < DSEG(1); ++i)
    for (int k = kt; k <= KBFACE(i); ++k) U(k, i) = uniform(rng, -umax, umax);
  for (int i = 1; i <= NSEG; ++i) {
    for (int k = 1; k <= NLAY; ++k) {
      DXCELL(k, i) = uniform(rng, 0.0, 5.0);
      EDDYDIFF(k, i) = uniform(rng, 1e-6, 1e-2);
      EDDYDIFFLIM(k, i) = std::min(EDDYDIFF(k, i), 1e-4);
      QCELL(k, i) = 0.0;
    }
  }
  QCELL(kt, CUS(1)) = 2.0;
  QCELL(KBOT(DSEG(1)), DSEG(1)) = -1.5;
  QCELL(kt + 1, (CUS(1) + DSEG(1)) / 2) = 0.7;
  DLT = dlt;
  close_continuity(dlt);
}

struct SchemeCase {
  Scheme scheme;
  double theta;
};

const SchemeCase kSchemeCases[] = {
    {Scheme::upwind, 0.0},   {Scheme::upwind, 0.55},   {Scheme::upwind, 1.0},
    {Scheme::quickest, 0.0}, {Scheme::quickest, 0.55}, {Scheme::quickest, 1.0},
    {Scheme::ultimate, 0.0}, {Scheme::ultimate, 0.55}, {Scheme::ultimate, 1.0},
};

TEST(TransportTest, HandComputedCoefficientsAndFaceTransports) {
  const double dx = 50.0;
  BranchGrid g;
  g.seglen.assign(6, dx);
  g.hlay.assign(6, 1.0);
  build_branch_grid(g);
  use_scheme(Scheme::quickest, 0.0);

  const int k = 3, i = 4;
  EXPECT_DOUBLE_EQ(HDXFACE(k, i), dx);
  const double dx2 = dx * dx;
  for (int d = 1; d <= 2; ++d) {
    EXPECT_DOUBLE_EQ(HLINUW(k, i, d), 0.5);
    EXPECT_DOUBLE_EQ(HLINDN(k, i, d), 0.5);
    EXPECT_DOUBLE_EQ(HDXCSQ(k, i, d), dx2);
    EXPECT_DOUBLE_EQ(HDENL(k, i, d), 2 * dx2);
    EXPECT_DOUBLE_EQ(HDENM(k, i, d), -dx2);
    EXPECT_DOUBLE_EQ(HDENR(k, i, d), 2 * dx2);
  }
  const double grd1[3] = {0.0, dx2, 2 * dx2}, grd2[3] = {-2 * dx2, -dx2, 0.0};
  const double dif1[3] = {0.0, -1 / dx, 1 / dx}, dif2[3] = {-1 / dx, 1 / dx, 0.0};
  const Array<double, 3>* grd[3] = {&HGRDL, &HGRDM, &HGRDR};
  const Array<double, 3>* dif[3] = {&HDIFL, &HDIFM, &HDIFR};
  for (int c = 0; c < 3; ++c) {
    EXPECT_DOUBLE_EQ((*grd[c])(k, i, 1), grd1[c]);
    EXPECT_DOUBLE_EQ((*grd[c])(k, i, 2), grd2[c]);
    EXPECT_DOUBLE_EQ((*dif[c])(k, i, 1), dif1[c]);
    EXPECT_DOUBLE_EQ((*dif[c])(k, i, 2), dif2[c]);
  }

  // Upwind: cells 10 and 20, U = +-0.1 m/s, no diffusion.
  use_scheme(Scheme::upwind, 0.0);
  for (auto [u, expected] : {std::pair{0.1, -1.0}, {-0.1, 2.0}}) {
    TOLD.fill(0.0);
    U.fill(0.0);
    TOLD(k, i) = 10.0;
    TOLD(k, i + 1) = 20.0;
    U(k, i) = u;
    heat_pass();
    EXPECT_DOUBLE_EQ(HFACEFLUX(k, i), expected) << "U " << u;
  }

  // Third order with zero Courant and diffusion numbers: weights -1/6, 5/6, 1/3.
  use_scheme(Scheme::quickest, 0.0);
  DLT = 0.0;
  TOLD.fill(0.0);
  U.fill(0.0);
  TOLD(k, i - 1) = 1.0;
  TOLD(k, i) = 2.0;
  TOLD(k, i + 1) = 4.0;
  U(k, i - 1) = 1e-3;  // feeds the upwind cell, so the far-upwind value counts
  U(k, i) = 1e-3;
  horizontal_advection_terms();
  EXPECT_NEAR(HFACEFLUX(k, i), -1e-3 * (-1.0 / 6 + 5.0 / 3 + 4.0 / 3), 1e-18);
}

TEST(TransportTest, UniformFieldStaysUniformUnderContinuity) {
  for (const SchemeCase& t : kSchemeCases) {
    SCOPED_TRACE(scheme_name(t.scheme) + " theta " + std::to_string(t.theta));
    std::mt19937 rng(17);
    build_branch_grid(random_grid(rng, 14, 11));
    use_scheme(t.scheme, t.theta);
    random_flows(rng, 0.4, 12.0);
    const double c = 7.25;
    TOLD.fill(c);
    for (int i = 1; i <= NSEG; ++i)
      for (int k = 1; k <= NLAY; ++k) TSSHEAT(k, i) = c * QCELL(k, i);
    poison_faces();
    heat_pass();
    for (int i = CUS(1); i <= DSEG(1); ++i)
      for (int k = KTSURF(1); k <= KBOT(i); ++k)
        ASSERT_NEAR(T2(k, i), c, 2e-14 * c) << "cell " << k << ", " << i;
  }
}

TEST(TransportTest, ClosedBranchConservesMassAlsoAfterItsEndsMove) {
  const int jc = 2;
  for (const SchemeCase& t : kSchemeCases) {
    SCOPED_TRACE(scheme_name(t.scheme) + " theta " + std::to_string(t.theta));
    std::mt19937 rng(5);
    build_branch_grid(random_grid(rng, 12, 10));
    use_scheme(t.scheme, t.theta);
    WQON = true;
    Array<double, 2> old = CONCOLD.slice(jc), next = CONCNEW.slice(jc);
    Array<double, 2> ext = CEXTSRC.slice(jc), kin = CKINSRC.slice(jc);
    for (double& x : old) x = uniform(rng, 0.0, 10.0);
    poison_faces();

    // Three steps: the first on garbage face arrays, then with the active upstream segment
    // moved downstream, then with bottom layers raised and lowered.
    for (int step = 0; step < 3; ++step) {
      if (step == 1) CUS(1) = USEG(1) + 1;
      if (step == 2) {
        KBOT(DSEG(1) - 2) = KTSURF(1) + 1;
        KBOT(DSEG(1) - 4) = NLAY - 1;
        test::update_bottom_faces();
      }
      random_flows(rng, 0.4, 12.0);
      for (double& x : ext) x = uniform(rng, -1.0, 1.0);
      for (double& x : kin) x = uniform(rng, -1e-3, 1e-3);
      double expected = content(old, true);
      for (int i = CUS(1); i <= DSEG(1); ++i)
        for (int k = KTSURF(1); k <= KBOT(i); ++k)
          expected += DLT * (ext(k, i) + kin(k, i) * cell_area(k, i) * SEGLEN(i));
      set_branch_indices();
      bind_constituent_transport_views(jc);
      transport_branch(true);
      const double got = content(next, false);
      EXPECT_NEAR(got, expected, 1e-12 * std::fabs(expected)) << "step " << step;
      // Next step: the new level becomes the old one.
      for (int i = 1; i <= NSEG; ++i) {
        for (int k = 1; k <= NLAY; ++k) old(k, i) = next(k, i);
        BHKT1OLD(i) = BHKT1(i);
      }
    }
    WQON = false;
  }
}

TEST(TransportTest, UpwindMovesAStepProfileByExactlyOneCell) {
  for (double u : {1.0, -1.0}) {
    SCOPED_TRACE("U " + std::to_string(u));
    BranchGrid g;
    g.seglen.assign(20, 100.0);
    g.hlay.assign(7, 2.0);
    build_branch_grid(g);
    use_scheme(Scheme::upwind, 0.55);
    DLT = 100.0;  // U x DLT / SEGDIST = 1
    const int iu = USEG(1), id = DSEG(1), kt = KTSURF(1);
    for (int i = iu - 1; i <= id + 1; ++i)
      for (int k = 1; k <= NLAY; ++k) TOLD(k, i) = (i < (iu + id) / 2 ? 3.0 : 1.0) + 0.1 * k;
    for (int i = iu; i < id; ++i)
      for (int k = kt; k <= KBOT(i); ++k) U(k, i) = u;
    // The flow enters and leaves the branch through its source term.
    for (int k = kt; k <= KBOT(iu); ++k) {
      const double a = face_area(k, iu);
      if (u > 0) {
        TSSHEAT(k, iu) = u * a * TOLD(k, iu - 1);
        TSSHEAT(k, id) = -u * a * TOLD(k, id);
      } else {
        TSSHEAT(k, iu) = u * a * TOLD(k, iu);
        TSSHEAT(k, id) = -u * a * TOLD(k, id + 1);
      }
    }
    heat_pass();
    const int shift = u > 0 ? 1 : -1;
    for (int i = iu; i <= id; ++i)
      for (int k = kt; k <= KBOT(i); ++k)
        EXPECT_NEAR(T2(k, i), TOLD(k, i - shift), 1e-14) << "cell " << k << ", " << i;
  }
}

// Everything a pass reads, by active segment j = 0..n-1 and interior face f = 0..n-2.
struct BranchState {
  BranchGrid grid;
  int n = 0, nlay = 0;
  std::vector<std::vector<double>> u, dxcell;          // [k][f]
  std::vector<std::vector<double>> field, ediff, src;  // [k][j]
};

BranchState random_state(std::mt19937& rng, int n, int nlay) {
  BranchState s;
  s.grid = random_grid(rng, n, nlay);
  s.n = n;
  s.nlay = nlay;
  auto table = [&](int cols, double lo, double hi) {
    std::vector<std::vector<double>> t(static_cast<size_t>(nlay + 1));
    for (auto& row : t)
      for (int c = 0; c < cols; ++c) row.push_back(uniform(rng, lo, hi));
    return t;
  };
  s.u = table(n - 1, -0.4, 0.4);
  s.dxcell = table(n - 1, 0.0, 5.0);
  s.field = table(n, 0.0, 10.0);
  s.ediff = table(n, 1e-6, 1e-2);
  s.src = table(n, -1.0, 1.0);
  return s;
}

// Builds the state, mirrored end for end when asked (segment j becomes n-1-j and the
// velocities change sign), runs one pass with the scheme, and returns the new field by
// active segment, [k][j].
std::vector<std::vector<double>> run_state(const BranchState& s, bool mirrored, Scheme scheme) {
  BranchGrid g = s.grid;
  const int n = s.n;
  if (mirrored) {
    std::reverse(g.seglen.begin(), g.seglen.end());
    std::reverse(g.kbot.begin(), g.kbot.end());
    std::reverse(g.zdrop.begin(), g.zdrop.end());
    g.width = [w = s.grid.width, n](int k, int i) { return w(k, 2 + n - 1 - (i - 2)); };
  }
  build_branch_grid(g);
  use_scheme(scheme, 0.5);
  const int iu = USEG(1), kt = KTSURF(1);
  auto seg = [&](int j) { return iu + (mirrored ? n - 1 - j : j); };
  auto face = [&](int f) { return iu + (mirrored ? n - 2 - f : f); };
  for (int k = 1; k <= s.nlay; ++k) {
    for (int f = 0; f < n - 1; ++f) {
      if (k >= kt && k <= KBFACE(face(f))) U(k, face(f)) = (mirrored ? -1 : 1) * s.u[k][f];
      DXCELL(k, face(f)) = s.dxcell[k][f];
    }
    for (int j = 0; j < n; ++j) {
      TOLD(k, seg(j)) = s.field[k][j];
      EDDYDIFF(k, seg(j)) = s.ediff[k][j];
      EDDYDIFFLIM(k, seg(j)) = std::min(s.ediff[k][j], 1e-4);
      TSSHEAT(k, seg(j)) = s.src[k][j];
    }
  }
  DLT = 12.0;
  close_continuity(DLT);
  heat_pass();
  std::vector<std::vector<double>> out(static_cast<size_t>(s.nlay + 1), std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j)
    for (int k = kt; k <= KBOT(seg(j)); ++k) out[k][j] = T2(k, seg(j));
  return out;
}

TEST(TransportTest, MirroredBranchGivesMirroredResult) {
  for (Scheme scheme : {Scheme::upwind, Scheme::quickest, Scheme::ultimate}) {
    SCOPED_TRACE(scheme_name(scheme));
    std::mt19937 rng(23);
    const BranchState s = random_state(rng, 13, 10);
    const auto forward = run_state(s, false, scheme);
    const auto mirrored = run_state(s, true, scheme);
    double change = 0.0;  // how far the pass moved the field, so the check is not empty
    for (int k = 1; k <= s.nlay; ++k) {
      for (int j = 0; j < s.n; ++j) {
        ASSERT_NEAR(forward[k][j], mirrored[k][j], 1e-12 * 10.0) << "cell " << k << ", " << j;
        if (forward[k][j] != 0.0) change = std::max(change, std::fabs(forward[k][j] - s.field[k][j]));
      }
    }
    EXPECT_GT(change, 0.1);
  }
}

// Cell faces of a branch of length `length` in n cells, stretched smoothly by `stretch`
// (0: uniform; the largest cell is (1 + stretch) / (1 - stretch) times the smallest).
std::vector<double> cell_faces(int n, double length, double stretch) {
  std::vector<double> x;
  for (int j = 0; j <= n; ++j) {
    const double xi = static_cast<double>(j) / n;
    x.push_back(length * (xi - stretch * std::sin(2.0 * M_PI * xi) / (2.0 * M_PI)));
  }
  return x;
}

// One layer-uniform channel along the given faces, flow u everywhere, no diffusion; the
// flow enters with value `inflow` and leaves with the last cell's value.
void build_channel(const std::vector<double>& x, Scheme scheme, double u) {
  BranchGrid g;
  for (size_t j = 1; j < x.size(); ++j) g.seglen.push_back(x[j] - x[j - 1]);
  g.hlay.assign(4, 1.0);
  build_branch_grid(g);
  use_scheme(scheme, 0.0);
  for (int i = USEG(1); i < DSEG(1); ++i)
    for (int k = KTSURF(1); k <= KBOT(i); ++k) U(k, i) = u;
}

// Time step for the largest Courant number `cmax` that divides `duration` into whole steps.
int whole_steps(double duration, double u, double cmax) {
  double dmin = std::numeric_limits<double>::infinity();
  for (int i = USEG(1); i < DSEG(1); ++i) dmin = std::min(dmin, SEGDIST(i));
  const int steps = static_cast<int>(std::ceil(duration * u / (cmax * dmin) - 1e-9));
  DLT = duration / steps;
  return steps;
}

void set_boundary_flows(double u, double inflow) {
  const int iu = USEG(1), id = DSEG(1);
  for (int k = KTSURF(1); k <= KBOT(iu); ++k) {
    TSSHEAT(k, iu) = u * face_area(k, iu) * inflow;
    TSSHEAT(k, id) = -u * face_area(k, id) * TOLD(k, id);
  }
}

void next_time_level() {
  for (int i = USEG(1); i <= DSEG(1); ++i)
    for (int k = KTSURF(1); k <= KBOT(i); ++k) TOLD(k, i) = T2(k, i);
}

// Integral of a Gaussian of width sigma (peak 1) from -infinity to x.
double gaussian_integral(double x, double sigma) {
  return sigma * std::sqrt(M_PI / 2.0) * (1.0 + std::erf(x / (sigma * std::sqrt(2.0))));
}

// Integral of the smooth front 1 + (1 + erf(x / (sigma sqrt 2))) / 2, rising from 1 to 2,
// from 0 to x: the profile has no extremum.
double front_integral(double x, double sigma) {
  const double a = x / (sigma * std::sqrt(2.0));
  return 1.5 * x + 0.5 * (x * std::erf(a) + sigma * std::sqrt(2.0 / M_PI) * std::exp(-a * a));
}

// L1 error, relative, of a profile carried 300 m down a 1000 m branch: a Gaussian pulse
// (on 0) centred at 350 m, or a smooth front centred at 350 m that the inflow keeps at its
// upstream value.
double carried_profile_error(Scheme scheme, int n, double stretch, bool front) {
  const double u = 0.5, mu = 350.0, sigma = 50.0, travel = 300.0;
  const std::vector<double> x = cell_faces(n, 1000.0, stretch);
  build_channel(x, scheme, u);
  auto average = [&](int j, double centre) {  // exact average over cell j
    const double a = x[j] - centre, b = x[j + 1] - centre;
    const double integral = front ? front_integral(-a, sigma) - front_integral(-b, sigma)
                                  : gaussian_integral(b, sigma) - gaussian_integral(a, sigma);
    return integral / (x[j + 1] - x[j]);
  };
  for (int j = 0; j < n; ++j)
    for (int k = KTSURF(1); k <= NLAY - 1; ++k) TOLD(k, USEG(1) + j) = average(j, mu);
  const int steps = whole_steps(travel / u, u, 0.5);
  for (int s = 0; s < steps; ++s) {
    set_boundary_flows(u, front ? 2.0 : 0.0);
    heat_pass();
    next_time_level();
  }
  double err = 0.0, norm = 0.0;
  for (int j = 0; j < n; ++j) {
    const double exact = average(j, mu + travel);
    err += std::fabs(TOLD(KTSURF(1), USEG(1) + j) - exact) * (x[j + 1] - x[j]);
    norm += (front ? exact - 1.0 : exact) * (x[j + 1] - x[j]);
  }
  return err / norm;
}

double pulse_error(Scheme scheme, int n, double stretch) {
  return carried_profile_error(scheme, n, stretch, false);
}

TEST(TransportTest, ThirdOrderSchemeConvergesFasterThanSecondOrder) {
  for (double stretch : {0.0, 0.4}) {
    SCOPED_TRACE("stretch " + std::to_string(stretch));
    std::vector<double> err;
    for (int n : {50, 100, 200, 400}) err.push_back(pulse_error(Scheme::quickest, n, stretch));
    // Second order would divide the error by 4 per halving of the cells; this divides it by
    // about 8 once the pulse is resolved.
    for (size_t j = 2; j < err.size(); ++j) EXPECT_GT(std::log2(err[j - 1] / err[j]), 2.7);
    EXPECT_LT(err.back(), 4e-4);
  }
}

// A smooth front without extremum: the limiter leaves the third-order scheme its order,
// about 3 on the uniform and on the stretched grid, where upwind reaches less than 1.
TEST(TransportTest, LimitedSchemeKeepsThirdOrderAwayFromExtrema) {
  for (double stretch : {0.0, 0.4}) {
    for (Scheme scheme : {Scheme::upwind, Scheme::quickest, Scheme::ultimate}) {
      SCOPED_TRACE(scheme_name(scheme) + " stretch " + std::to_string(stretch));
      std::vector<double> rate;
      double last = 0.0;
      for (int n : {100, 200, 400}) {
        const double err = carried_profile_error(scheme, n, stretch, true);
        if (last > 0.0) rate.push_back(std::log2(last / err));
        last = err;
      }
      for (double r : rate) {
        if (scheme == Scheme::upwind) {
          EXPECT_GT(r, 0.5);
          EXPECT_LT(r, 1.0);
        } else {
          EXPECT_GT(r, 2.8);
          EXPECT_LT(r, 3.2);
        }
      }
    }
  }
}

// Largest excursion outside [lo, hi] over the steps that carry a step from lo (downstream)
// to hi (upstream) 10 cells down the branch at the largest Courant number c.
double step_excursion(Scheme scheme, double c, double stretch, double lo, double hi) {
  const double u = 0.5;
  const int n = 60;
  const std::vector<double> x = cell_faces(n, 1200.0, stretch);
  build_channel(x, scheme, u);
  for (int j = 0; j < n; ++j)
    for (int k = KTSURF(1); k <= NLAY - 1; ++k) TOLD(k, USEG(1) + j) = j < n / 3 ? hi : lo;
  const int steps = whole_steps(10.0 * 1200.0 / n / u, u, c);
  double excursion = 0.0;
  for (int s = 0; s < steps; ++s) {
    set_boundary_flows(u, hi);
    heat_pass();
    next_time_level();
    for (int i = USEG(1); i <= DSEG(1); ++i)
      for (int k = KTSURF(1); k <= KBOT(i); ++k)
        excursion = std::max({excursion, TOLD(k, i) - hi, lo - TOLD(k, i)});
  }
  return excursion;
}

TEST(TransportTest, LimiterKeepsAStepWithinItsBounds) {
  for (double stretch : {0.0, 0.4}) {
    for (auto [lo, hi] : {std::pair{0.0, 1.0}, {2.0, 5.0}}) {
      for (double c : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE("stretch " + std::to_string(stretch) + " step " + std::to_string(lo) +
                     " to " + std::to_string(hi) + " Courant " + std::to_string(c));
        EXPECT_LE(step_excursion(Scheme::ultimate, c, stretch, lo, hi), 1e-12 * hi);
        EXPECT_GT(step_excursion(Scheme::quickest, c, stretch, lo, hi), 1e-3 * (hi - lo));
      }
    }
  }
}

// Largest excursion, relative to hi - lo, of the values of the branch outside [lo, hi].
double excursion_outside(double lo, double hi) {
  double e = 0.0;
  for (int i = CUS(1); i <= DSEG(1); ++i)
    for (int k = KTSURF(1); k <= KBOT(i); ++k) e = std::max({e, T2(k, i) - hi, lo - T2(k, i)});
  return e / (hi - lo);
}

// Water enters the surface cells of a column at 6 degC and leaves at the bottom, so the flow
// is downward through every face, far faster than the diffusion (cell Peclet number 300).
// The surface cell is 2.2 m thick over layers of 1 m, and it and the cell below start at 6
// over water of 3: the face below that second cell sees a plateau upstream of it on unequal
// spacing. Every value must stay within [3, 6], whatever the implicit share of the vertical
// advection.
TEST(TransportTest, DownwardFlowUnderAThickSurfaceCellKeepsItsBounds) {
  for (const SchemeCase& t : kSchemeCases) {
    if (t.scheme == Scheme::quickest) continue;  // unlimited: not bounded
    for (const double courant : {0.2, 0.6, 0.95}) {
      SCOPED_TRACE(scheme_name(t.scheme) + " theta " + std::to_string(t.theta) + " Courant " +
                   std::to_string(courant));
      BranchGrid g;
      g.seglen.assign(3, 200.0);
      g.hlay.assign(12, 1.0);
      g.zdrop.assign(3, -1.2);
      build_branch_grid(g);
      use_scheme(t.scheme, t.theta);
      const int kt = KTSURF(1);
      U.fill(0.0);
      DXCELL.fill(0.0);
      EDDYDIFF.fill(1e-5);
      EDDYDIFFLIM.fill(1e-5);
      QCELL.fill(0.0);
      const double w = 3e-3;  // m/s
      for (int i = USEG(1); i <= DSEG(1); ++i) {
        const double q = w * BFACEV(kt, i) * SEGLEN(i);
        QCELL(kt, i) = q;
        QCELL(KBOT(i), i) = -q;
        for (int k = 1; k <= NLAY; ++k) TOLD(k, i) = k <= kt + 1 ? 6.0 : 3.0;
      }
      DLT = courant * 1.0 / w;
      close_continuity(DLT);
      double worst = 0.0;
      for (int s = 0; s < 400; ++s) {
        for (int i = USEG(1); i <= DSEG(1); ++i) {
          TSSHEAT(kt, i) = QCELL(kt, i) * 6.0;
          TSSHEAT(KBOT(i), i) = QCELL(KBOT(i), i) * TOLD(KBOT(i), i);
        }
        heat_pass();
        worst = std::max(worst, excursion_outside(3.0, 6.0));
        next_time_level();
      }
      EXPECT_LE(worst, 1e-12);
      EXPECT_GT(T2(KBOT(USEG(1)), USEG(1)), 5.9);  // the warm water reached the bottom
    }
  }
}

// A one-layer channel of segments alternately 600 m and 200 m long carries a bump of 2 on
// 3.0 down the branch: the limited scheme keeps every value within [3, 5].
TEST(TransportTest, BumpOnAlternatingSegmentLengthsKeepsItsBounds) {
  for (const double courant : {0.1, 0.5, 0.9}) {
    SCOPED_TRACE("Courant " + std::to_string(courant));
    BranchGrid g;
    for (int j = 0; j < 40; ++j) g.seglen.push_back(j % 2 == 0 ? 600.0 : 200.0);
    g.hlay.assign(4, 1.0);
    g.kbot.assign(40, 2);
    build_branch_grid(g);
    use_scheme(Scheme::ultimate, 0.55);
    const double u = 0.5;
    U.fill(0.0);
    DXCELL.fill(0.0);
    EDDYDIFF.fill(0.0);
    EDDYDIFFLIM.fill(0.0);
    for (int i = USEG(1); i < DSEG(1); ++i) U(KTSURF(1), i) = u;
    for (int i = 1; i <= NSEG; ++i) TOLD(KTSURF(1), i) = 3.0;
    for (int i = USEG(1) + 4; i <= USEG(1) + 6; ++i) TOLD(KTSURF(1), i) = 5.0;
    DLT = courant * 200.0 / u;  // the Courant number of the short segments
    const int steps = static_cast<int>(20.0 * 400.0 / (u * DLT));
    double worst = 0.0;
    for (int s = 0; s < steps; ++s) {
      set_boundary_flows(u, 3.0);
      heat_pass();
      worst = std::max(worst, excursion_outside(3.0, 5.0));
      next_time_level();
    }
    EXPECT_LE(worst, 1e-12);
  }
}

TEST(TransportTest, TwoCellColumnFollowsTheDiffusionFormula) {
  std::mt19937 rng(3);
  build_branch_grid(random_grid(rng, 6, 4));  // surface cell and one cell below everywhere
  use_scheme(Scheme::quickest, 0.0);
  DLT = 900.0;
  const int kt = KTSURF(1);
  for (int i = USEG(1); i <= DSEG(1); ++i) {
    ASSERT_EQ(KBOT(i), kt + 1);
    EDDYDIFF(kt, i) = uniform(rng, 1e-4, 1e-1);
    TOLD(kt, i) = uniform(rng, 0.0, 30.0);
    TOLD(kt + 1, i) = uniform(rng, 0.0, 30.0);
  }
  heat_pass();
  for (int i = USEG(1); i <= DSEG(1); ++i) {
    const double a1 = BHKT1(i), a2 = BH(kt + 1, i), f = BFACEV(kt, i);
    const double x1 = TOLD(kt, i), x2 = TOLD(kt + 1, i), y1 = T2(kt, i), y2 = T2(kt + 1, i);
    const double scale = std::fabs(x1) + std::fabs(x2);
    EXPECT_NEAR(y1 * a1 + y2 * a2, x1 * a1 + x2 * a2, 1e-14 * (x1 * a1 + x2 * a2));
    const double damping = 1.0 + EDDYDIFF(kt, i) / DZKTSEG(i) * f * DLT * (1.0 / a1 + 1.0 / a2);
    EXPECT_NEAR(y1 - y2, (x1 - x2) / damping, 1e-14 * scale) << "segment " << i;
    EXPECT_GT(damping, 1.1);
  }
}

TEST(TransportTest, ImplicitStepConservesColumnContent) {
  for (double theta : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE("theta " + std::to_string(theta));
    std::mt19937 rng(11);
    build_branch_grid(random_grid(rng, 9, 12));
    KBOT(USEG(1) + 3) = KTSURF(1);  // a column of one cell
    test::update_bottom_faces();
    use_scheme(Scheme::quickest, theta);
    DLT = 300.0;
    for (int i = 1; i <= NSEG; ++i) {
      for (int k = 1; k <= NLAY; ++k) {
        WVEL(k, i) = uniform(rng, -2e-3, 2e-3);
        EDDYDIFF(k, i) = uniform(rng, 1e-6, 5e-2);
        T2(k, i) = uniform(rng, 0.0, 20.0);
      }
    }
    const std::vector<double> before(T2.begin(), T2.end());
    set_branch_indices();
    bind_heat_transport_views();
    vertical_implicit_coefficients();
    tridiagonal_solve();
    for (int i = USEG(1); i <= DSEG(1); ++i) {
      double sum0 = 0.0, sum1 = 0.0, moved = 0.0;
      for (int k = KTSURF(1); k <= KBOT(i); ++k) {
        const double x0 = before[static_cast<size_t>((k - 1) + (i - 1) * NLAY)];
        sum0 += x0 * cell_area(k, i);
        sum1 += T2(k, i) * cell_area(k, i);
        moved = std::max(moved, std::fabs(T2(k, i) - x0));
      }
      EXPECT_NEAR(sum1, sum0, 1e-12 * sum0) << "segment " << i;
      if (KBOT(i) == KTSURF(1))
        EXPECT_EQ(moved, 0.0) << "segment " << i;
      else
        EXPECT_GT(moved, 1e-3) << "segment " << i;
    }
  }
}

// Under the convective diffusivity (1000 m^2/s) the implicit coefficients exceed 1 by about
// six orders of magnitude. A column that is uniform, or uniform but for roundoff, must come
// out of the implicit step uniform to roundoff of its values: no value outside the range of
// the column's explicit values, and an exactly uniform column unchanged.
TEST(TransportTest, ConvectiveMixingKeepsANearlyUniformColumnUniform) {
  for (const double ripple : {0.0, 1e-13}) {
    SCOPED_TRACE(testing::Message() << "ripple " << ripple);
    std::mt19937 rng(5);
    build_branch_grid(random_grid(rng, 8, 10));
    use_scheme(Scheme::quickest, 0.5);
    DLT = 1800.0;
    WVEL.fill(0.0);
    EDDYDIFF.fill(1000.0);
    for (int i = 1; i <= NSEG; ++i)
      for (int k = 1; k <= NLAY; ++k) T2(k, i) = 12.0 + ripple * ((k + i) % 3 == 0 ? 1.0 : 0.0);
    const std::vector<double> before(T2.begin(), T2.end());
    set_branch_indices();
    bind_heat_transport_views();
    vertical_implicit_coefficients();
    tridiagonal_solve();
    const double ulp = 12.0 * std::numeric_limits<double>::epsilon();
    for (int i = USEG(1); i <= DSEG(1); ++i) {
      double lo = 1e300, hi = -1e300;
      for (int k = KTSURF(1); k <= KBOT(i); ++k) {
        lo = std::min(lo, before[static_cast<size_t>((k - 1) + (i - 1) * NLAY)]);
        hi = std::max(hi, before[static_cast<size_t>((k - 1) + (i - 1) * NLAY)]);
      }
      for (int k = KTSURF(1); k <= KBOT(i); ++k) {
        if (ripple == 0.0) {
          EXPECT_EQ(T2(k, i), 12.0) << "cell " << k << ", " << i;
        } else {
          EXPECT_GE(T2(k, i), lo - ulp) << "cell " << k << ", " << i;
          EXPECT_LE(T2(k, i), hi + ulp) << "cell " << k << ", " << i;
        }
      }
    }
  }
}

TEST(TransportTest, DeepColumnSpreadsLikeTheGaussianSolution) {
  // 300 layers of 0.1 m under one segment; a pulse of width 1 m at 15 m depth spreads
  // with D = 1e-3 m^2/s for 1500 s to a width of 2 m, far from the column ends.
  BranchGrid g;
  g.seglen = {100.0};
  g.hlay.assign(303, 0.1);
  build_branch_grid(g);
  use_scheme(Scheme::quickest, 0.5);
  const double d = 1e-3, sigma0 = 1.0, duration = 1500.0, centre = 15.0;
  const int i = USEG(1), kt = KTSURF(1);
  auto depth = [&](int k) { return (k - kt + 0.5) * 0.1; };
  EDDYDIFF.fill(d);
  for (int k = kt; k <= KBOT(i); ++k)
    TOLD(k, i) = std::exp(-std::pow(depth(k) - centre, 2) / (2 * sigma0 * sigma0));
  auto moments = [&](const Array<double, 2>& f) {
    double m0 = 0.0, m2 = 0.0;
    for (int k = kt; k <= KBOT(i); ++k) {
      m0 += f(k, i);
      m2 += f(k, i) * std::pow(depth(k) - centre, 2);
    }
    return std::pair{m0, m2 / m0};
  };
  const auto [mass0, var0] = moments(TOLD);
  DLT = 5.0;
  const int steps = static_cast<int>(duration / DLT);
  for (int s = 0; s < steps; ++s) {
    heat_pass();
    next_time_level();
  }
  const auto [mass1, var1] = moments(TOLD);
  EXPECT_NEAR(mass1, mass0, 1e-12 * mass0);
  // Every implicit step adds exactly 2 D DLT to the variance away from the column ends.
  EXPECT_NEAR(var1, var0 + 2 * d * duration, 1e-9 * var1);
  const double sigma = std::sqrt(sigma0 * sigma0 + 2 * d * duration);
  double worst = 0.0;
  for (int k = kt; k <= KBOT(i); ++k) {
    const double exact =
        sigma0 / sigma * std::exp(-std::pow(depth(k) - centre, 2) / (2 * sigma * sigma));
    worst = std::max(worst, std::fabs(TOLD(k, i) - exact));
  }
  EXPECT_LT(worst, 2e-3 * sigma0 / sigma);
}

// Deterministic flows and fields for the current surface layer.
void smooth_flows() {
  const int kt = KTSURF(1);
  U.fill(0.0);
  for (int i = USEG(1); i < DSEG(1); ++i)
    for (int k = kt; k <= KBFACE(i); ++k) U(k, i) = 0.3 * std::sin(1.7 * k + 0.9 * i);
  for (int i = 1; i <= NSEG; ++i) {
    for (int k = 1; k <= NLAY; ++k) {
      TOLD(k, i) = 10.0 + 5.0 * std::cos(0.8 * k - 0.5 * i);
      EDDYDIFF(k, i) = 1e-3 * (1.5 + std::sin(k * i));
      EDDYDIFFLIM(k, i) = std::min(EDDYDIFF(k, i), 1e-4);
      DXCELL(k, i) = 1.0;
    }
  }
  DLT = 20.0;
  close_continuity(DLT);
}

TEST(TransportTest, PassAfterTheSurfaceLayerMovesEqualsAPassOnAFreshGrid) {
  auto run = [](Scheme scheme, int kt_first, int kt_final) {
    BranchGrid g;
    g.seglen = {80.0, 120.0, 95.0, 110.0, 70.0, 100.0};
    g.hlay = {1.0, 0.8, 1.3, 0.7, 1.1, 0.9, 1.2, 1.0, 0.6, 1.0};
    g.zdrop = {0.1, -0.2, 0.05, 0.3, -0.1, 0.15};
    g.kt = kt_first;
    build_branch_grid(g);
    use_scheme(scheme, 0.5);
    if (kt_first != kt_final) {
      smooth_flows();
      heat_pass();
      test::set_surface_layer(kt_final);
    }
    smooth_flows();
    heat_pass();
    std::vector<double> out;  // the active faces and cells
    for (int i = USEG(1); i <= DSEG(1); ++i) {
      for (int k = KTSURF(1); k <= KBOT(i); ++k) {
        out.push_back(VFACEFLUX(k, i));
        out.push_back(T2(k, i));
      }
    }
    return out;
  };
  for (Scheme scheme : {Scheme::quickest, Scheme::ultimate}) {
    SCOPED_TRACE(scheme_name(scheme));
    EXPECT_EQ(run(scheme, 3, 2), run(scheme, 2, 2)) << "layer added";
    EXPECT_EQ(run(scheme, 2, 3), run(scheme, 3, 3)) << "layer removed";
  }
}

TEST(TransportTest, ConstituentsReuseTheHeatCoefficientsWithoutAllocating) {
  const int jc = 3;
  for (Scheme scheme : {Scheme::upwind, Scheme::quickest, Scheme::ultimate}) {
    SCOPED_TRACE(scheme_name(scheme));
    std::mt19937 rng(29);
    build_branch_grid(random_grid(rng, 10, 9));
    use_scheme(scheme, 0.55);
    random_flows(rng, 0.4, 12.0);
    WQON = true;
    for (int i = 1; i <= NSEG; ++i) {
      for (int k = 1; k <= NLAY; ++k) {
        TOLD(k, i) = CONCOLD(k, i, jc) = uniform(rng, 0.0, 25.0);
        TSSHEAT(k, i) = CEXTSRC(k, i, jc) = uniform(rng, -1.0, 1.0);
      }
    }
    {
      test::AllocationCounter counter;
      heat_pass();
      // The diffusivities change after the heat pass: the constituent must not see them (it
      // solves with the heat pass's coefficients and takes its face-value weights).
      for (double& e : EDDYDIFF) e *= 10.0;
      for (double& e : EDDYDIFFLIM) e *= 10.0;
      set_branch_indices();
      bind_constituent_transport_views(jc);
      transport_branch(false);
      EXPECT_EQ(counter.count(), 0);
    }
    bool rebuilt_differs = false;
    for (int i = CUS(1); i <= DSEG(1); ++i)
      for (int k = KTSURF(1); k <= KBOT(i); ++k) ASSERT_EQ(CONCNEW(k, i, jc), T2(k, i));
    transport_branch(true);  // with coefficients from the new diffusivity
    for (int i = CUS(1); i <= DSEG(1); ++i)
      for (int k = KTSURF(1); k <= KBOT(i); ++k)
        rebuilt_differs = rebuilt_differs || std::fabs(CONCNEW(k, i, jc) - T2(k, i)) > 1e-6;
    EXPECT_TRUE(rebuilt_differs);
    WQON = false;
  }
}

}  // namespace
}  // namespace veldra
