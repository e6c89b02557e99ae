// One sub-step of the unsteady flow in a culvert.
//
// Seven nodes lie along the pipe axis at spacing h = length / 6: odd nodes
// 1, 3, 5, 7 carry velocities (positive downstream), even nodes 2, 4, 6
// depths measured perpendicular to the axis. Points 0 and 8, one spacing
// outside either end, carry the end depths from the end levels, fixed over
// the sub-step. Continuity at the depth nodes and momentum at the velocity
// nodes are weighted 0.55 on the new and 0.45 on the old level; advection is
// upwinded with the direction of the flow in the pipe, its coefficients taken
// at velocities extrapolated from the last two sub-steps, so that each
// sub-step is one linear 7 x 7 solve.
#include <array>
#include <cmath>

#include "state/model_state.hpp"
#include "structures/culvert_numerics.hpp"
#include "structures/culverts.hpp"

namespace veldra {

namespace {

constexpr double kNew = 0.55;   // weight of the new level
constexpr double kOld = 0.45;   // weight of the old level
constexpr double kNewHalf = 0.275;
constexpr double kOldHalf = 0.225;
// Smallest hydraulic radius in the friction term, m (keeps a nearly dry node
// finite).
constexpr double kMinRadius = 1.0e-9;

// Depth points 0 .. NCVUNK + 1 of a culvert.
constexpr int kPoints = NCVUNK + 2;

}  // namespace

void culvert_pipe_solver(double& ELUP, double& ELDN, double& Q, int& IPIPE, double& DT,
                         double& JDAY) {
  const int j = IPIPE;
  const int n = NCVUNK;
  const double dt = DT;
  const double d = CVDIAM;
  const double h = CVLEN / (n - 1);
  const double dx = 2.0 * h;
  const double s0 = std::fmin(std::fmax((CVEUP - CVEDN) / CVLEN, -1.0), 1.0);
  const double theta = std::asin(s0);
  const double c = std::cos(theta);
  const double sn = std::sin(theta);

  CVNODE.fill(0.0);
  CVNODEOLD.fill(0.0);
  CVVEXT.fill(0.0);
  CVAREA.fill(0.0);
  CVTOPW.fill(0.0);
  CVHRAD.fill(0.0);
  CVRHS.fill(0.0);
  for (int col = 1; col <= n; ++col)
    for (int row = 1; row <= n; ++row) CVMATRIX(row, col) = 0.0;

  // End depths from the extended invert line, or above the invert itself
  // when the level lies below that line.
  double yup = c * (ELUP - (CVEUP + s0 * h));
  if (yup <= 0.0) yup = ELUP - CVEUP;
  double ydn = c * (ELDN - (CVEDN - s0 * h));
  if (ydn <= 0.0) ydn = ELDN - CVEDN;
  const auto profile = [&](int k) { return yup - k * h * c * (yup - ydn) / (dx + CVLEN); };

  // Starting state: never solved (or without a previous sub-step), resting,
  // or running.
  const Array<double, 1>& y = CVNODE;
  const Array<double, 1>& yold = CVNODEOLD;  // the old values at the depth nodes
  const Array<double, 1>& v = CVNODE;        // and at the velocity nodes
  const Array<double, 1>& vold = CVNODEOLD;
  if (PIPEFLAG2(j) || !(PIPEAUX2(j) > 0.0)) {
    for (int k = 2; k <= n - 1; k += 2) y(k) = yold(k) = profile(k);
    for (int k = 1; k <= n; k += 2) v(k) = vold(k) = 0.0;
    PIPEAUX2(j) = dt;
    PIPEFLAG2(j) = false;
  } else if (PIPENOFLOW(j)) {
    for (int k = 2; k <= n - 1; k += 2) y(k) = yold(k) = profile(k);
    PIPEAUX2(j) = dt;
    for (int k = 1; k <= n; k += 2) {
      v(k) = PIPENODE7(k, j);
      vold(k) = PIPENODE3(k, j);
    }
  } else {
    for (int k = 2; k <= n - 1; k += 2) {
      y(k) = PIPENODE8(k, j);
      yold(k) = PIPENODE4(k, j);
    }
    for (int k = 1; k <= n; k += 2) {
      v(k) = PIPENODE7(k, j);
      vold(k) = PIPENODE3(k, j);
    }
  }
  // Depth at point k (0 and n + 1 outside the pipe), velocity at node k (0
  // outside the pipe).
  const auto depth = [&](int k) { return k <= 0 ? yup : k >= n + 1 ? ydn : y(k); };
  const auto velocity = [&](int k) { return k < 1 || k > n ? 0.0 : v(k); };

  // Node geometry: area and wetted perimeter at the depth points 0 .. n + 1,
  // the hydraulic radius of each velocity node from its two neighbours.
  std::array<double, kPoints> area{}, perimeter{};
  for (int k = 0; k <= n + 1; k += 2) circular_area_perimeter(depth(k), d, area[k], perimeter[k]);
  const auto radius = [&](int k) { return perimeter[k] > 0.0 ? area[k] / perimeter[k] : 0.0; };
  for (int k = 1; k <= n; k += 2) {
    CVHRAD(k) = 0.5 * (radius(k + 1) + radius(k - 1));
    CVVEXT(k) = v(k) + dt * (v(k) - vold(k)) / PIPEAUX2(j);
  }
  for (int k = 2; k <= n - 1; k += 2) {
    CVAREA(k) = area[k];
    CVTOPW(k) = circular_top_width(y(k), d);
  }
  const auto extrapolated = [&](int k) { return k < 1 || k > n ? 0.0 : CVVEXT(k); };

  double vsum = 0.0;
  for (int k = 1; k <= n; k += 2) vsum += v(k);
  const bool from_upstream = vsum > 0.0 || (vsum == 0.0 && ELUP > ELDN);

  const double r = dt / dx;
  const double grc = GRAV * r * c;
  const Array<double, 2>& m = CVMATRIX;
  const Array<double, 1>& rhs = CVRHS;

  // Continuity at the depth nodes.
  for (int k = 2; k <= n - 1; k += 2) {
    const double at = CVTOPW(k) > 0.0 ? r * CVAREA(k) / CVTOPW(k) : 0.0;
    const double wh = 0.5 * (extrapolated(k - 1) + extrapolated(k + 1));
    const double vb = 0.5 * (velocity(k - 1) + velocity(k + 1));
    m(k, k) = 1.0;
    m(k, k + 1) += kNew * at;
    m(k, k - 1) -= kNew * at;
    double b = y(k) - kOld * at * (velocity(k + 1) - velocity(k - 1)) -
               kOldHalf * r * vb * (depth(k + 2) - depth(k - 2));
    if (k + 2 <= n)
      m(k, k + 2) += kNewHalf * r * wh;
    else
      b -= kNewHalf * r * wh * ydn;
    if (k - 2 >= 1)
      m(k, k - 2) -= kNewHalf * r * wh;
    else
      b += kNewHalf * r * wh * yup;
    rhs(k) = b;
  }

  // Momentum at the velocity nodes.
  const double ls = dt * CVLOSS / CVLEN;
  // R^(4/3) of the last radius (a full pipe has the same at every node).
  double last_radius = -1.0, last_power = 0.0;
  for (int k = 1; k <= n; k += 2) {
    const double w = CVVEXT(k);
    const double aw = std::fabs(w);
    const double vk = v(k);
    const double rk = CVHRAD(k) > kMinRadius ? CVHRAD(k) : kMinRadius;
    if (rk != last_radius) {
      last_radius = rk;
      last_power = std::pow(rk, 4.0 / 3.0);
    }
    const double fr = CVFRIC * CVFRIC * GRAV * dt / last_power;
    m(k, k) = 1.0 + kNew * fr * aw + kNewHalf * ls * aw;
    double adv;
    if (from_upstream) {
      m(k, k) += kNew * r * w;
      if (k - 2 >= 1) m(k, k - 2) -= kNew * r * w;
      adv = r * vk * (vk - velocity(k - 2));
    } else {
      m(k, k) -= kNew * r * w;
      if (k + 2 <= n) m(k, k + 2) += kNew * r * w;
      adv = r * vk * (velocity(k + 2) - vk);
    }
    double b = vk - kOld * (grc * (depth(k + 1) - depth(k - 1)) + adv) -
               kOld * fr * std::fabs(vk) * vk + GRAV * dt * sn - kOldHalf * ls * vk * std::fabs(vk);
    if (k + 1 <= n)
      m(k, k + 1) += kNew * grc;
    else
      b -= kNew * grc * ydn;
    if (k - 1 >= 1)
      m(k, k - 1) -= kNew * grc;
    else
      b += kNew * grc * yup;
    rhs(k) = b;
  }

  if (!lu_decompose(m, n, CVPIVOT, CVLUSIGN))
    warn_culvert_once(kCulvertZeroPivot, j, JDAY, "pipe system of culvert ",
                      " has a zero pivot - it is replaced by 1e-20");
  lu_back_substitute(m, n, CVPIVOT, rhs);

  // New depths; a depth of 0 or less (or none) anywhere puts every depth node
  // back on the straight profile between the ends.
  bool smoothed = false;
  for (int k = 2; k <= n - 1; k += 2) {
    PIPENODE4(k, j) = y(k);
    y(k) = rhs(k);
    if (!(y(k) > 0.0)) smoothed = true;
  }
  if (smoothed) {
    for (int k = 2; k <= n - 1; k += 2) y(k) = profile(k);
    write_culvert_warning("water levels for culvert ", j, JDAY,
                          " are <= 0 - predictions have been smoothed");
  }

  // New velocities and the mean flow over the velocity nodes. A velocity that
  // is not a number makes the largest one not a number too.
  for (int k = 2; k <= n - 1; k += 2) area[k] = circular_flow_area(y(k), d);
  double flow = 0.0, vmax = 0.0;
  for (int k = 1; k <= n; k += 2) {
    PIPENODE3(k, j) = v(k);
    v(k) = rhs(k);
    flow += v(k) * 0.5 * (area[k + 1] + area[k - 1]);
    const double a = std::fabs(v(k));
    if (!(a <= vmax)) vmax = a;
  }
  Q = flow / 4.0;

  for (int k = 2; k <= n - 1; k += 2) PIPENODE8(k, j) = y(k);
  for (int k = 1; k <= n; k += 2) PIPENODE7(k, j) = v(k);
  PIPEVEL(j) = vmax;
  PIPEAUX2(j) = dt;
  PIPEFLOWOLD(j) = Q;
  PIPENOFLOW(j) = false;
}

}  // namespace veldra
