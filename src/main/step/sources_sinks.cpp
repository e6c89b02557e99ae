// Sources and sinks of a pass: the lateral flow QCELL of every active cell
// (m^3/s, positive into the cell) from evaporation, precipitation,
// tributaries, distributed tributaries, withdrawals and the internal head
// boundaries between branches (of one waterbody here, of two waterbodies through
// the branch connections). QCELL arrives holding the withdrawals appended by the
// release stages of the pass; this stage adds the rest.
#include <algorithm>
#include <cmath>

#include "state/branch_loops.hpp"
#include "main/step/time_step.hpp"
#include "physics/density.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"
#include "structures/withdrawal_zone.hpp"
#include "transport/branch_connections.hpp"

namespace veldra {

namespace {

// Wind function of the evaporation of waterbody w at surface temperature ts
// and wind speed `wind` at 2 m; ea is the vapour pressure at the dew point
// TDEW(w). A negative value (possible with the empirical coefficients) means
// no evaporation rather than condensation driven the wrong way, so the
// function is kept at 0 or above.
double wind_function(int w, double ts, double wind, double ea) {
  double f;
  if (!WBHEATSW1(w)) {
    f = WBR18F(w) + WBR18G(w) * std::pow(wind, WBR18H(w));
  } else {
    const double es = saturation_vapour_pressure(ts);
    double dtv = (ts + 273.0) / (1.0 - 0.0004973684210526315 * es) -
                 (TAIR(w) + 273.0) / (1.0 - 0.0004973684210526315 * ea);
    dtv = std::max(dtv, 0.0084 * wind * wind * wind);
    f = 3.59 * std::pow(std::max(dtv, 0.0), 0.3333333) + 4.26 * wind;
  }
  return f > 0.0 ? f : 0.0;
}

void evaporation(int w, int br, int kt, int iu, int id) {
  BREVAP(br) = 0.0;
  const double td = TDEW(w);
  const double ea = WBHEATSW1(w) ? saturation_vapour_pressure(td) : 0.0;
  for (int i = iu; i <= id; ++i) {
    const double ts = TOLD(kt, i);
    const double f = wind_function(w, ts, WIND2M(i), ea);
    const double tm = (ts + td) * 0.5;
    double ev = (ts - td) * (0.35 + 0.015 * tm + 0.0012 * tm * tm) * f * BWIDTH(KTSEG(i), i) *
                SEGLEN(i) * 4.0816326530612246E-10;
    if (ICEON(i) || ev < 0.0) ev = 0.0;
    EV(i) = ev;
    QCELL(kt, i) -= ev;
    BREVAP(br) += ev;
  }
}

void precipitation(int br, int kt, int iu, int id) {
  PRFLOWBR(br) = 0.0;
  for (int i = iu; i <= id; ++i) {
    const double pr = PRERATE(br) * BWIDTH(KTSEG(i), i) * SEGLEN(i);
    PR(i) = pr;
    QCELL(kt, i) += pr;
    PRFLOWBR(br) += pr;
  }
}

// Spreads tributary n from its density layer k0 at segment ls: each cell takes
// at most half its volume of the step's inflow, filling upwards to the surface
// cell, then downwards below the deepest layer reached; what is left when the
// column runs out goes to the surface cell.
void density_spread(int n, int ls, int kt, int k0) {
  const int kb = KBOT(ls);
  const double vt = DLT * QTR(n);
  double f = 1.0;
  double vr = vt;
  int top = k0, bottom = k0;
  bool up = true;
  int k = k0;
  for (;;) {
    if (k > kb) {
      TRQLAY(kt, n) += f;
      top = kt;
      break;
    }
    top = std::min(top, k);
    bottom = std::max(bottom, k);
    const double half = 0.5 * (k == kt ? VOLKTSEG(ls) : VOLCELL(k, ls));
    if (vr > half) {
      TRQLAY(k, n) = half / vt;
      f -= half / vt;
      vr -= half;
      if (up && k == kt) {
        up = false;
        k = bottom + 1;
        continue;
      }
    } else {
      TRQLAY(k, n) = f;
      break;
    }
    k += up ? -1 : 1;
  }
  TRKTOP(n) = top;
  TRKBOT(n) = bottom;
}

// Layers of a tributary placed between two elevations (or over the whole
// column), kept inside the active layers KT..KBOT of its segment, with
// fractions in proportion to the cell areas.
void area_placement(int n, int ls, int kt, bool between) {
  const int kb = KBOT(ls);
  int top = kt, bottom = kb;
  if (between) {
    top = kb;
    for (int k = 2; k <= NLAY; ++k) {
      if (ELTOP(k, ls) <= TRETOP(n)) {
        top = k;
        break;
      }
    }
    bottom = kt;
    for (int k = NLAY - 1; k >= 2; --k) {
      if (ELTOP(k, ls) >= TREBOT(n)) {
        bottom = k;
        break;
      }
    }
  }
  top = std::min(std::max(top, kt), kb);
  bottom = std::max(std::min(bottom, kb), top);
  TRKTOP(n) = top;
  TRKBOT(n) = bottom;
  double sum = 0.0;
  for (int k = top; k <= bottom; ++k) sum += k == kt ? BHKT1OLD(ls) : BH(k, ls);
  if (!(sum > 0.0)) {
    TRQLAY(top, n) = 1.0;
    return;
  }
  for (int k = top; k <= bottom; ++k) TRQLAY(k, n) = (k == kt ? BHKT1OLD(ls) : BH(k, ls)) / sum;
}

void tributaries(int br, int kt, int iu) {
  for (int n = 1; n <= NTRTOT; ++n) {
    if (TRBR(n) != br) continue;
    const int ls = std::max(iu, ITR(n));
    const int kb = KBOT(ls);
    for (int k = kt; k <= kb; ++k) TRQLAY(k, n) = 0.0;
    if (TRDENS(n)) {
      double ss = 0.0;
      for (int c = CIXSS1; c <= CIXSSN; ++c) ss += CTR(c, n);
      const double rho = water_density(TTR(n), CTR(1, n), ss);
      int k0 = kb;
      for (int k = kt; k <= kb; ++k) {
        if (RHOCELL(k, ls) >= rho) {
          k0 = k;
          break;
        }
      }
      density_spread(n, ls, kt, k0);
    } else {
      area_placement(n, ls, kt, TRSPEC(n));
    }
    const double q = QTR(n);
    for (int k = TRKTOP(n); k <= TRKBOT(n); ++k) QCELL(k, ls) += q * TRQLAY(k, n);
  }
}

void distributed_tributary(int br, int kt, int iu, int id) {
  double area = 0.0;
  for (int i = iu; i <= id; ++i) area += BWIDTH(KTSEG(i), i) * SEGLEN(i);
  for (int i = iu; i <= id; ++i) {
    const double q = area > 0.0 ? QDTR(br) * BWIDTH(KTSEG(i), i) * SEGLEN(i) / area : 0.0;
    QDTSEG(i) = q;
    QCELL(kt, i) += q;
  }
}

void withdrawals(int br, int kt) {
  for (int jw = 1; jw <= NWDRAW; ++jw) {
    if (WDBR(jw) != br) continue;
    LSG = std::max(CUS(br), IWD(jw));
    LWB2 = LWB;
    KT = kt;
    int w = jw;
    withdrawal_outflow_profile(w);
    for (int k = KTW(jw); k <= KBW(jw); ++k) QCELL(k, LSG) -= QSW(k, jw);
  }
}

// The volume that crossed a head boundary between two branches of the
// waterbody in the previous step leaves (upstream end) or enters (downstream
// end) the current junction segment. Layers of the boundary column below the
// junction segment's bottom go to its bottom cell, so none is lost.
void head_boundary_transfers(int w, int br, int kt, int iu, int id) {
  if (UHEAD(br)) {
    const int j = UPJOINBR(br);
    if (j >= 1 && !upstream_continuation(br) && branch_in_waterbody(j, w)) {
      const int js = UPJUNCSEG(br);
      const int kbj = KBOT(js);
      for (int k = kt; k <= KBOT(iu - 1); ++k) QCELL(std::min(k, kbj), js) -= QUPJOIN(k, br) / DLT;
    }
    // A junction with another waterbody is entered by the connection flows, which match
    // the layers of the two columns by elevation.
    if (upstream_waterbody_connection(br, w)) {
      set_branch_indices(w, br);
      upstream_connection_flows();
    }
  }
  if (DHEAD(br)) {
    const int j = DNJOINBR(br);
    if (j >= 1 && !downstream_continuation(br) && branch_in_waterbody(j, w)) {
      const int js = DNJUNCSEG(br);
      const int kbj = KBOT(js);
      for (int k = kt; k <= KBOT(id + 1); ++k) QCELL(std::min(k, kbj), js) += QDNJOIN(k, br) / DLT;
    }
    if (downstream_waterbody_connection(br, w)) {
      set_branch_indices(w, br);
      downstream_connection_flows();
    }
  }
}

}  // namespace

void sources_and_sinks() {
  update_junction_segments();
  clear_connection_flows();
  for (int w = 1; w <= NWBOD; ++w) {
    LWB = w;
    const int kt = KTSURF(w);
    KT = kt;
    for (int br = BRFIRST(w); br <= BRLAST(w); ++br) {
      LBR = br;
      const int iu = CUS(br);
      const int id = DSEG(br);
      SEGUP = iu;
      SEGDN = id;
      if (EVAPON(w)) evaporation(w, br, kt, iu, id);
      if (PRECIPON(w)) precipitation(br, kt, iu, id);
      if (NTRTOT > 0) tributaries(br, kt, iu);
      if (DTRON(br)) distributed_tributary(br, kt, iu, id);
      if (NWDRAW > 0) withdrawals(br, kt);
      head_boundary_transfers(w, br, kt, iu, id);
      // Restore the indices the withdrawal zone may have used.
      LWB = w;
      LBR = br;
      KT = kt;
      SEGUP = iu;
      SEGDN = id;
    }
  }
}

}  // namespace veldra
