// The start of every pass of the hydrodynamic step (also the re-entry point
// of a repeated step): per-step accumulators, densities, the outflow of the
// outlet structures with its routing to other branches and the transfer
// between two branches.
#include <algorithm>

#include "state/branch_loops.hpp"
#include "main/setup/initial_state.hpp"
#include "main/step/releases.hpp"
#include "main/step/time_step.hpp"
#include "physics/density.hpp"
#include "state/model_state.hpp"
#include "structures/withdrawal_zone.hpp"

namespace veldra {

namespace {

// Density of every cell of branch LBR, its boundary segments included, from
// the old temperature and the dissolved and suspended content.
void branch_densities() {
  for (int i = SEGUP - 1; i <= SEGDN + 1; ++i) {
    for (int k = KT; k <= KBOT(i); ++k) {
      double solids = 0.0;
      for (int c = CIXSS1; c <= CIXSSN; ++c) solids += CONC(k, i, c);
      DQTISS(k, i) = solids;
      RHOCELL(k, i) = water_density(TOLD(k, i), std::max(0.0, CONC(k, i, 1)), std::max(0.0, solids));
    }
  }
}

// Water pumped back (a negative flow Q of an outlet structure of the
// transfer's source branch LBR) from the receiving zone of the transfer's
// other branch into the source zone of LBR. The pumped water has the mean
// temperature and concentrations of the receiving zone at the active first
// segment of that branch. Only the active layers of both zones count; when
// either zone holds no layer, nothing is pumped.
void pump_back(double q) {
  const int src = LBR;
  const int dst = TRFBRDST;
  if (src != TRFBRSRC || dst < 1 || dst > NBRAN) return;
  const int wdst = TRFWBDST >= 1 && TRFWBDST <= NWBOD ? TRFWBDST : waterbody_holding_branch(dst);
  if (wdst < 1) return;

  const int ka = std::max(TRFKTSRC, KT);
  const int kb = std::min(TRFKBSRC, KBOT(SEGDN));
  const int n = kb - ka + 1;
  const int i0 = CUS(dst);
  const int ktq = std::max(TRFKTDST, KTSURF(wdst));
  const int kbq = std::min(TRFKBDST, KBOT(i0));
  const int n2 = kbq - ktq + 1;
  if (n <= 0 || n2 <= 0) return;

  PBACKSRC(dst) = true;
  PBACKON(src) = true;
  TRFINON(dst) = false;
  for (int k = ka; k <= kb; ++k) QOUTLAY(k, src) += q / n;
  KTQIN(dst) = ktq;
  KBQIN(dst) = kbq;

  // Sums of their own: the outflow totals of the branch stay apart.
  double t = 0.0;
  for (int k = ktq; k <= kbq; ++k) t += TOLD(k, i0);
  t /= n2;
  PBACKT(src) = t;
  BRSINKAUX(src) = t;
  TIN(dst) = t;
  for (int j = 1; j <= NACTIVE; ++j) {
    const int c = CNLIST(j);
    double s = 0.0;
    for (int k = ktq; k <= kbq; ++k) s += CONC(k, i0, c);
    PBACKC(c, src) = s / n2;
    CBRWORK2(c, src) = PBACKC(c, src);
  }
}

// Water released by the transfer's source branch LBR into the upstream end
// of the other branch: it carries the outflow temperature and concentrations
// of the source branch as the previous pass left them.
void release_transfer() {
  const int dst = TRFBRDST;
  if (dst < 1 || dst > NBRAN) return;
  PBACKSRC(dst) = false;
  PBACKON(LBR) = false;
  TRFINON(dst) = true;
  TIN(dst) = BRSINKAUX(LBR);
  for (int j = 1; j <= NACTIVE; ++j) {
    const int c = CNLIST(j);
    CIN(c, dst) = CBRWORK2(c, LBR);
  }
}

// Outflow of the outlet structures of branch LBR: per-layer flows, totals,
// flow-weighted temperature and concentrations, routing to STRTOBR.
void branch_outflow() {
  const int b = LBR;
  QOUT(b) = 0.0;
  for (int k = 1; k <= NLAY; ++k) QOUTLAY(k, b) = 0.0;

  for (int j = 1; j <= NSTRBR(b); ++j) {
    const double q = QSTR(j, b);
    if (q < 0.0) {
      pump_back(q);
    } else if (q > 0.0) {
      int jj = j;
      structure_outflow_profile(jj);
      if (b == TRFBRSRC) release_transfer();
    }
  }

  const double qout = refresh_outflow_totals(b, SEGDN);
  if (qout == 0.0) return;  // the outflow values of the previous pass stay
  const int m = STRTOBR(b);
  if (m >= 1 && m <= NBRAN) mix_into_upstream_inflow(m, qout, SUMQT);
}

}  // namespace

void step_start() {
  QSTRIN.fill(0.0);
  TSTRIN.fill(0.0);
  CBRWORK1.fill(0.0);
  JUNCMOMX.fill(0.0);
  JUNCQCROSS.fill(0.0);
  for_each_branch([] {
    branch_densities();
    branch_outflow();
  });
}

double refresh_outflow_totals(int b, int id) {
  SUMQT = 0.0;
  CONWORK1.fill(0.0);
  double qout = 0.0;
  for (int k = KT; k <= KBOT(id); ++k) {
    const double q = QOUTLAY(k, b);
    qout += q;
    SUMQT += q * TOLD(k, id);
    for (int j = 1; j <= NACTIVE; ++j) {
      const int c = CNLIST(j);
      CONWORK1(c) += q * CONC(k, id, c);
    }
  }
  QOUT(b) = qout;
  if (qout == 0.0) return qout;
  BRSINKAUX(b) = SUMQT / qout;
  for (int j = 1; j <= NACTIVE; ++j) {
    const int c = CNLIST(j);
    CBRWORK2(c, b) = CONWORK1(c) / qout;
  }
  return qout;
}

void mix_into_upstream_inflow(int b, double q, double qt) {
  const double q0 = QSTRIN(b);
  const double q1 = q0 + q;
  if (q1 != 0.0) {
    TSTRIN(b) = (q0 * TSTRIN(b) + qt) / q1;
    for (int j = 1; j <= NACTIVE; ++j) {
      const int c = CNLIST(j);
      CBRWORK1(c, b) = (q0 * CBRWORK1(c, b) + CONWORK1(c)) / q1;
    }
  }
  QSTRIN(b) = q1;
}

}  // namespace veldra
