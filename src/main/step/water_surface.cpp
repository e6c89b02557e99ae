// Implicit water-surface solution of every branch, followed in the same branch loop by
// the branch's velocity update.
//
// Per branch: the boundary levels at both ends, one tridiagonal system over the active
// segments for the new surface deviation Z (Thomas sweep in the per-segment work arrays
// SURFSUB..SURFGAMMA), the layer that holds the new surface of every segment with the
// surface-cell geometry, the volume change of the branch and the hydrostatic pressure and
// pressure gradient with the new levels.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/array.hpp"
#include "core/fatal.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "state/branch_loops.hpp"
#include "main/input/control_cards.hpp"
#include "main/setup/initial_state.hpp"
#include "main/step/pressure_wind.hpp"
#include "main/step/surface_stages.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Solving order of the branches of a waterbody, and its marks; allocated once per
// branch count.
Array<int, 1> solve_order;
Array<int, 1> order_mark;
Array<int, 1> order_chain;

void ensure_order_storage() {
  if (solve_order.size() != NBRAN) {
    solve_order.allocate(NBRAN);
    order_mark.allocate(NBRAN);
    order_chain.allocate(NBRAN);
  }
}

// Layer that holds the water surface ELWS(i): the layer above the first layer
// interface at or below the surface, never above layer 2.
void search_surface_layer(int i) {
  int k = 2;
  while (k <= NLAY && ELWS(i) < ELTOP(k, i)) ++k;
  KTSEG(i) = std::max(k - 1, 2);
}

// Face arrays of the surface equation with the blocked cells of an internal barrier left
// out: the area-over-density sum and the explicit momentum sum of face i over its open
// cells only. `interior` selects the interior form of the momentum sum (with advection
// and diffusion). Both sums run over the layers of the face, KT .. KBFACE, as the momentum
// stage builds them for every face.
void open_face_sums(int i, bool interior) {
  const int kt = KT;
  const int kb = KBFACE(i);
  bool blocked = false;
  for (int k = kt; k <= kb; ++k) blocked = blocked || CELLBLOCK(k, i);
  if (!blocked) return;
  double arearho = 0.0;
  if (!CELLBLOCK(kt, i))
    arearho += BHKT1OLD(i) / RHOCELL(kt, i) + BHKT1OLD(i + 1) / RHOCELL(kt, i + 1);
  for (int k = kt + 1; k <= kb; ++k)
    if (!CELLBLOCK(k, i)) arearho += BH(k, i) / RHOCELL(k, i) + BH(k, i + 1) / RHOCELL(k, i + 1);
  AREARHOF(i) = arearho;
  double force = 0.0;
  for (int k = kt; k <= kb; ++k) {
    if (CELLBLOCK(k, i)) continue;
    force += HYDQ08(k, i) - HYDQ09(k, i) - HYDQ12(k, i) + HYDQ15(k, i);
    if (interior) force += HYDQ11(k, i) - HYDQ10(k, i);
  }
  QFORCE(i) = force;
}

void leave_out_blocked_cells(int lbr) {
  const int iu = SEGUP, id = SEGDN;
  for (int i = iu; i <= id - 1; ++i) open_face_sums(i, true);
  if (UPHEADANY(lbr)) open_face_sums(iu - 1, false);
  if (DNHEADANY(lbr)) open_face_sums(id, false);
}

// New levels of branch LBR of waterbody LWB, from the boundary levels to the pressure gradient
// with the new levels.
void solve_branch_surface() {
  const int lwb = LWB, lbr = LBR, kt = KT;
  const int iu = SEGUP, id = SEGDN;
  const double cs = BRCOS(lbr);

  // Inflow from the branch this one continues. That branch has been solved already in
  // this pass, so its new outflow (new velocities through the new face areas) is what
  // enters here.
  if (UPINTERNAL(lbr) && !UPINTFLAG2(lbr)) {
    const int su = BRCARD3(lbr);
    const int ktj = surface_layer_of_branch(UPJOINBR(lbr));
    double q = U(ktj, su) * BHRKT1(su);
    for (int k = ktj + 1; k <= KBOT(su); ++k) q += U(k, su) * BHFACE(k, su);
    QIN(lbr) = q;
  }
  if (QINON(lbr)) SURFRHS(iu) -= QIN(lbr);

  // Upstream level from a segment of another branch.
  if (UHEAD(lbr)) {
    const int jb = UPJOINBR(lbr);
    const int su = UPJUNCSEG(lbr) > 0 ? UPJUNCSEG(lbr) : BRCARD3(lbr);
    const int ktj = surface_layer_of_branch(jb);
    Z(iu - 1) = (BRSIN(lbr) * SEGDIST(iu - 1) + Z(su) * BRCOS(jb) - ELTOP(ktj, su) +
                 ELTOP(kt, iu - 1)) / cs;
    ELWS(iu - 1) = ELTOP(kt, iu - 1) - Z(iu - 1) * cs;
    search_surface_layer(iu - 1);
  }
  // External upstream level.
  if (UHEADEXT(lbr))
    Z(iu - 1) = (ELTOP(kt, iu - 1) - (BRSIN(lbr) * SEGLEN(iu) * 0.5 + ELUH(lbr))) / cs;
  // Downstream level from a segment of another branch.
  if (DHEAD(lbr)) {
    const int jb = DNJOINBR(lbr);
    const int sd = DNJUNCSEG(lbr) > 0 ? DNJUNCSEG(lbr) : BRCARD4(lbr);
    const int ktj = surface_layer_of_branch(jb);
    Z(id + 1) = (Z(sd) * BRCOS(jb) - ELTOP(ktj, sd) + ELTOP(kt, id + 1)) / cs;
    ELWS(id + 1) = ELTOP(kt, id + 1) - Z(id + 1) * cs;
    search_surface_layer(id + 1);
    if (KBOT(id) <= KTSEG(id + 1)) {
      // The joined level lies at or below the bottom layer of the last segment.
      Z(id + 1) = Z(id) - BRSLOPE(lbr) * SEGLEN(id) * 0.5;
      ELWS(id + 1) = ELTOP(kt, id + 1) - Z(id + 1) * cs;
      search_surface_layer(id + 1);
    }
  }
  // External downstream level.
  if (DHEADEXT(lbr))
    Z(id + 1) = (ELTOP(kt, id + 1) - (ELDH(lbr) - BRSIN(lbr) * SEGLEN(id) * 0.5)) / cs;

  // Face sums without the blocked cells of internal barriers.
  if (ANYBARR) leave_out_blocked_cells(lbr);

  // Coefficients. The faces beyond the ends couple to the boundary levels only where
  // those levels are imposed; at a flow or structure end the face flow is given.
  //
  // The sweep solves for the change of Z over the step, not for the new Z itself: the
  // coupling terms exceed the surface areas by orders of magnitude, and a solve for the
  // full level would lose that many digits of it, so that a basin at rest came out with a
  // level change of roundoff that no flow had brought. The right-hand side of the change
  // (SURFRHS less the system applied to the old levels) is formed from the differences of
  // rho Z between neighbours, so that equal levels and densities with no forcing give no
  // change at all. SURFGAMMA holds it, then the eliminated right-hand side and then the
  // change; SURFRHS keeps the right-hand side of the levels themselves.
  const double g = GRAV * cs * DLT * DLT;
  const bool up_head = UPHEADANY(lbr), dn_head = DNHEADANY(lbr);
  for (int i = iu; i <= id; ++i) {
    const double bs = SEGLEN(i) * BWIDTH(KTSEG(i), i);
    const bool open_left = i > iu || up_head;
    const bool open_right = i < id || dn_head;
    const double left = open_left ? AREARHOF(i - 1) / SEGDIST(i - 1) * 0.5 : 0.0;
    const double right = open_right ? AREARHOF(i) / SEGDIST(i) * 0.5 : 0.0;
    const double force_left = open_left ? QFORCE(i - 1) : 0.0;
    const double force_right = open_right ? QFORCE(i) : 0.0;
    const double rz = RHOCELL(kt, i) * Z(i);
    const double forcing = ((force_right - force_left) * DLT + SURFRHS(i)) * DLT;
    SURFSUB(i) = -g * RHOCELL(kt, i - 1) * left;
    SURFSUP(i) = -g * RHOCELL(kt, i + 1) * right;
    SURFDIAG(i) = g * RHOCELL(kt, i) * (left + right) + bs;
    SURFRHS(i) = forcing + bs * Z(i);
    double change = forcing;
    if (open_left) change += g * left * (RHOCELL(kt, i - 1) * Z(i - 1) - rz);
    if (open_right) change += g * right * (RHOCELL(kt, i + 1) * Z(i + 1) - rz);
    SURFGAMMA(i) = change;
  }
  if (up_head) SURFRHS(iu) -= SURFSUB(iu) * Z(iu - 1);
  if (dn_head) SURFRHS(id) -= SURFSUP(id) * Z(id + 1);

  // Thomas sweep for the change, then the new levels.
  SURFBETA(iu) = SURFDIAG(iu);
  SURFGAMMA(iu) = SURFGAMMA(iu) / SURFDIAG(iu);
  for (int i = iu + 1; i <= id; ++i) {
    SURFBETA(i) = SURFDIAG(i) - SURFSUB(i) * SURFSUP(i - 1) / SURFBETA(i - 1);
    SURFGAMMA(i) = (SURFGAMMA(i) - SURFSUB(i) * SURFGAMMA(i - 1)) / SURFBETA(i);
  }
  for (int i = id - 1; i >= iu; --i)
    SURFGAMMA(i) = SURFGAMMA(i) - SURFSUP(i) * SURFGAMMA(i + 1) / SURFBETA(i);
  for (int i = iu; i <= id; ++i) Z(i) += SURFGAMMA(i);

  // Boundary levels after the solve.
  if (QINON(lbr)) {
    if (!UPFLOWJOIN(lbr)) {
      Z(iu - 1) = Z(iu);
    } else {
      const int jb = UPJOINBR(lbr);
      const int su = BRCARD3(lbr);
      const int ktj = surface_layer_of_branch(jb);
      Z(iu - 1) = (BRSIN(jb) * SEGDIST(iu - 1) + Z(su) * BRCOS(jb) - ELTOP(ktj, su) +
                   ELTOP(kt, iu - 1)) / BRCOS(jb);
    }
  }
  if (STRON(lbr)) Z(id + 1) = Z(id);

  // Layer of the new surface and the surface-cell geometry.
  const double hkt = HLAY(kt, lwb);
  for (int i = iu - 1; i <= id + 1; ++i) {
    const double e = ELTOP(kt, i);
    const int kb = KBOT(i);
    int k = KTSEG(i);
    double s = e - Z(i) * cs;
    if (s <= ELTOP(k, i) && s < ELTOP(k + 1, i)) {
      // Falling: the part of the drop below the layer interface, taken with the width of
      // layer k, is spread over the width of the layer below (volume kept).
      while (k < kb && ELTOP(k + 1, i) > s) {
        const double d = e - ELTOP(k + 1, i);
        Z(i) = (d - (d - Z(i) * cs) * BWIDTH(k, i) / BWIDTH(k + 1, i)) / cs;
        ++k;
        s = e - Z(i) * cs;
      }
    } else if (s > ELTOP(k, i)) {
      // Rising, never above layer 2.
      while (k != 2 && s > ELTOP(k, i)) {
        const double d = e - ELTOP(k, i);
        Z(i) = (d - (d - Z(i) * cs) * BWIDTH(k, i) / BWIDTH(k - 1, i)) / cs;
        k = std::max(2, k - 1);
        s = e - Z(i) * cs;
      }
    }
    KTSEG(i) = k;
    const double h = hkt - Z(i);
    HKTSEG2(i) = h;
    // A head-boundary segment without surface-cell thickness: from its limited cell.
    DZKTSEG(i) = surface_centre_distance(i, SurfaceLevel::new_level);
    double area;
    if (k == kt || k >= kb) {
      area = BWIDTH(kt, i) * h;
    } else {
      area = (s - ELTOP(k + 1, i)) * BWIDTH(k, i) / cs;
      for (int kk = k + 1; kk <= kt; ++kk) area += BH(kk, i);
    }
    BHKT1(i) = area;
    // A surface cell without thickness fails the step in the limiter; its width is then
    // left at the width of its layer instead of 0/0.
    BKTSEG(i) = h > 0.0 ? area / h : BWIDTH(k, i);
    VOLKTSEG(i) = area * SEGLEN(i);
  }

  // Face values; a head-boundary segment without surface-cell thickness enters them with
  // its limited cell.
  for (int i = iu - 1; i <= id + 1; ++i) {
    HKTFACE(i) = surface_face_thickness(i, SurfaceLevel::new_level);
    BHRKT1(i) = surface_face_area(i, SurfaceLevel::new_level);
  }

  // Volume change of the branch, and the one warning of a surface above layer 2.
  double dv = 0.0;
  for (int i = iu; i <= id; ++i) {
    dv += (BHKT1(i) - BHKT1OLD(i)) * SEGLEN(i);
    if (kt == 2 && !LAY2WARNED && HKTSEG2(i) > HLAY(2, lwb)) {
      unit(WRNUNIT).write(
          edit("(A,I0,A,F0.3)", "Water surface is above the top of layer 2 in segment ", i,
               " at day ", JDAY));
      WARNED = true;
      LAY2WARNED = true;
    }
  }
  VOLCHGBR(lbr) = dv;

  // Hydrostatic pressure and pressure gradient with the new levels.
  const int i1 = up_head ? iu - 1 : iu;
  const int i2 = dn_head ? id + 1 : id;
  for (int i = i1; i <= i2; ++i) {
    PRESSCELL(kt, i) = GRAV * RHOCELL(kt, i) * surface_cell(i, SurfaceLevel::new_level).h * cs;
    for (int k = kt + 1; k <= KBOT(i); ++k)
      PRESSCELL(k, i) = PRESSCELL(k - 1, i) + GRAV * RHOCELL(k, i) * HLAY(k, lwb) * cs;
  }
  for (int i = i1; i <= i2 - 1; ++i) {
    const double f = PGRADFAC(i);
    const SurfaceCell c0 = surface_cell(i, SurfaceLevel::new_level);
    const SurfaceCell c1 = surface_cell(i + 1, SurfaceLevel::new_level);
    HYDQ14(kt, i) = (c0.b + c1.b) * f *
                    (c1.h * PRESSCELL(kt, i + 1) - c0.h * PRESSCELL(kt, i)) * 0.5;
    for (int k = kt + 1; k <= KBFACE(i); ++k)
      HYDQ14(k, i) = f * BHFACE(k, i) *
                     ((PRESSCELL(k - 1, i + 1) - PRESSCELL(k - 1, i)) +
                      (PRESSCELL(k, i + 1) - PRESSCELL(k, i)));
  }
}

}  // namespace

int branch_solve_order(int w, Array<int, 1>& order) {
  ensure_order_storage();
  const int first = BRFIRST(w), last = BRLAST(w);
  for (int b = first; b <= last; ++b) order_mark(b) = 0;
  int count = 0;
  for (int b = first; b <= last; ++b) {
    if (order_mark(b) == 1) continue;
    // Follow the chain of continued branches back from b; a chain that leaves the
    // waterbody, reaches a placed branch or closes on itself ends there.
    int len = 0;
    int j = b;
    while (j >= first && j <= last && order_mark(j) == 0) {
      order_mark(j) = 2;
      order_chain(++len) = j;
      j = UPFLOWJOIN(j) ? UPJOINBR(j) : 0;
    }
    for (int m = len; m >= 1; --m) {
      order_mark(order_chain(m)) = 1;
      order(++count) = order_chain(m);
    }
  }
  return count;
}

int surface_layer_of_branch(int jb) {
  const int w = waterbody_holding_branch(jb);
  return w >= 1 ? KTSURF(w) : KT;
}

void check_branch_continuations() {
  for (int b = 1; b <= NBRAN; ++b) {
    const int c = BRCARD3(b);
    if (c == 0 || c == -1) continue;
    const int s = std::abs(c);
    const int j = branch_holding_segment(s);
    if (j == 0 || s != DSEG(j) || BRCARD4(j) != USEG(b)) continue;
    const int wb = waterbody_holding_branch(b), wj = waterbody_holding_branch(j);
    if (wj > wb)
      cards::refuse_control_input(
          "card 12, branch " + std::to_string(b),
          "its upstream end continues branch " + std::to_string(j) +
              " (BRCARD3 = " + std::to_string(c) + "), which lies in waterbody " +
              std::to_string(wj) + ", after the branch's own waterbody " + std::to_string(wb) +
              "; a branch can continue only a branch of its own or an earlier waterbody");
  }
}

void water_surface_solution() {
  ensure_order_storage();
  for (int w = 1; w <= NWBOD; ++w) {
    const int count = branch_solve_order(w, solve_order);
    for (int n = 1; n <= count; ++n) {
      set_branch_indices(w, solve_order(n));
      solve_branch_surface();
      velocity_update();
    }
  }
}

}  // namespace veldra
