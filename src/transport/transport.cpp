#include "transport/transport.hpp"

#include <algorithm>
#include <cmath>

#include "state/branches.hpp"
#include "state/constituents.hpp"
#include "state/dimensions.hpp"
#include "state/grid.hpp"
#include "state/heat.hpp"
#include "state/hydro.hpp"
#include "state/loop_indices.hpp"
#include "state/schedules.hpp"
#include "state/waterbodies.hpp"
#include "transport/transport_arrays.hpp"

namespace veldra {
namespace {

// Interpolation coefficients of one face for one flow direction. The three cells of the
// stencil are stored left, middle, right (increasing index): far-upwind, upwind, downwind
// for positive flow; downwind, upwind, far-upwind for negative flow.
struct FaceCoefficients {
  double dzface = 0.0;  // distance between the centres of the upwind and downwind cells
  double linuw = 0.0;   // linear weight of the upwind cell
  double lindn = 0.0;   // linear weight of the downwind cell
  double dxcsq = 0.0;   // upwind cell length squared
  double den[3] = {0.0, 0.0, 0.0};  // quadratic-interpolation denominators
  double grd[3] = {0.0, 0.0, 0.0};  // face-slope numerators (slope weight times min(DXC, DXD))
};

// Coefficients from the lengths of the far-upwind, upwind and downwind cells; `positive`
// selects the flow direction. Lengths that are not all positive give zeros: such a stencil
// belongs to no active cell.
FaceCoefficients face_coefficients(double dxu, double dxc, double dxd, bool positive) {
  FaceCoefficients f;
  if (!(dxu > 0.0 && dxc > 0.0 && dxd > 0.0)) return f;
  const double s = dxu + 2.0 * dxc + dxd;
  const double m = std::min(dxc, dxd);
  const double sg = positive ? 1.0 : -1.0;
  const double den_u = (dxu + dxc) * s / 4.0;
  const double den_c = -(dxu + dxc) * (dxc + dxd) / 4.0;
  const double den_d = (dxc + dxd) * s / 4.0;
  const double grd_u = sg * (dxc - dxd) * m / 2.0;
  const double grd_c = sg * (dxu + 2.0 * dxc - dxd) * m / 2.0;
  const double grd_d = sg * (dxu + 3.0 * dxc) * m / 2.0;
  f.dzface = (dxc + dxd) / 2.0;
  f.linuw = dxd / (dxc + dxd);
  f.lindn = dxc / (dxc + dxd);
  f.dxcsq = dxc * dxc;
  if (positive) {
    f.den[0] = den_u, f.den[1] = den_c, f.den[2] = den_d;
    f.grd[0] = grd_u, f.grd[1] = grd_c, f.grd[2] = grd_d;
  } else {
    f.den[0] = den_d, f.den[1] = den_c, f.den[2] = den_u;
    f.grd[0] = grd_d, f.grd[1] = grd_c, f.grd[2] = grd_u;
  }
  return f;
}

// The coefficients of one face as the passes use them: divided once, so that the
// face-value weight of cell j is qcurv[j] x (C^2/6 + diffusion number - 1/6) - C x qslope[j]
// plus its linear weight.
struct FaceFactors {
  double rdz = 0.0;  // 1 / dzface
  double linuw = 0.0, lindn = 0.0;
  double qcurv[3] = {0.0, 0.0, 0.0};   // 2 DXC^2 / den
  double qslope[3] = {0.0, 0.0, 0.0};  // grd / (2 den)
};

FaceFactors face_factors(const FaceCoefficients& f) {
  FaceFactors q;
  if (f.dzface > 0.0) q.rdz = 1.0 / f.dzface;
  q.linuw = f.linuw;
  q.lindn = f.lindn;
  for (int j = 0; j < 3; ++j) {
    if (f.den[j] == 0.0) continue;
    q.qcurv[j] = 2.0 * f.dxcsq / f.den[j];
    q.qslope[j] = f.grd[j] / (2.0 * f.den[j]);
  }
  return q;
}

// Face-value weights of the left, middle and right cells.
struct FaceWeights {
  double wl, wm, wr;
};

inline FaceWeights face_weights(double curvature, double c, bool positive, double linuw,
                                double lindn, const double qcurv[3], const double qslope[3]) {
  FaceWeights w{qcurv[0] * curvature - c * qslope[0], qcurv[1] * curvature - c * qslope[1],
                qcurv[2] * curvature - c * qslope[2]};
  if (positive) {
    w.wm += linuw;
    w.wr += lindn;
  } else {
    w.wl += lindn;
    w.wm += linuw;
  }
  return w;
}

// Limiter weights of an upwind cell: gradient ratio and curvature weights from the centre
// distances to its left (hl) and right (hr) neighbours and its own length dx.
struct LimiterWeights {
  double r = 1.0, cl = 1.0, cm = -2.0, cr = 1.0;
};

LimiterWeights limiter_weights(double hl, double hr, double dx) {
  LimiterWeights w;
  if (!(hl > 0.0 && hr > 0.0)) return w;
  const double dx2 = dx * dx;
  w.r = hl / hr;
  w.cl = 2.0 * dx2 / ((hr + hl) * hl);
  w.cm = -2.0 * dx2 / (hr * hl);
  w.cr = 2.0 * dx2 / ((hr + hl) * hr);
  return w;
}

// ULTIMATE limiter: turns the face value qf into a bounded face value. vl, vm, vr are the
// stencil values (vm upwind), vup and vdn the far-upwind and downwind values, v the face
// velocity and c the Courant number of the upwind cell (the flow of the step over that
// cell's own length: the bound REF keeps the cell from giving up more than it holds).
//
// A local extremum of vup, vm, vdn takes the upwind value before any other test: the
// weighted gradient and curvature of an unequal spacing can call it smooth or moderate
// (where the far-upwind cell is farther than the cell is long: below a surface cell that
// is thicker than a layer, or next to a longer segment), and its face value would then
// drain it below its own value and grow it. A smooth profile keeps qf only within the
// bounds of the universal limiter; outside them it is limited like any other profile.
inline double limited_face_value(double vl, double vm, double vr, double vup, double vdn,
                                 double v, double c, double qf, const LimiterWeights& lw) {
  const double sgn = v >= 0.0 ? 1.0 : -1.0;
  const double ir = 1.0 / lw.r;
  const double del = sgn * (lw.r * vr + (ir - lw.r) * vm - vl * ir);
  const double curv = lw.cl * vl + lw.cm * vm + lw.cr * vr;
  const double adel = std::fabs(del);
  const double acurv = std::fabs(curv);
  if ((vm - vup) * (vdn - vm) < 0.0) return vm;
  const bool smooth = 0.6 * adel >= acurv;
  if (!smooth && acurv >= adel) return vm;
  const double ac = std::fabs(c);
  if (ac == 0.0) return 0.0;
  // The bound REF = vup + (vm - vup) / ac, compared as (x - vup) ac against vm - vup so
  // that the division is made only where the face value is replaced.
  const double rise = vm - vup;
  const double qa = (qf - vup) * ac;
  if (del > 0.0) {
    const bool ref_below_vm = rise * ac > rise;  // vm > REF
    if (vm <= qf && qf <= vdn && (ref_below_vm || qa <= rise)) return qf;
    const double ub = ref_below_vm ? vdn : std::min(vdn, vup + rise / ac);
    return (vm + ub) / 2.0;
  }
  const bool ref_above_vm = rise * ac < rise;  // vm < REF
  if (vdn <= qf && qf <= vm && (ref_above_vm || qa >= rise)) return qf;
  const double lb = ref_above_vm ? vdn : std::max(vdn, vup + rise / ac);
  return qf <= 0.0 ? 0.0 : (vm + lb) / 2.0;
}

// One column of layers, indexed by the layer number.
template <class T>
struct Col {
  T* p;
  T& operator[](int k) const { return p[k - 1]; }
};

// Column i of a layer-by-segment array.
template <class T>
inline Col<T> column(const Array<T, 2>& a, int i) {
  return {&a(1, i)};
}

// Column (j2, j3) of a rank-3 table.
inline Col<double> column(const Array<double, 3>& a, int j2, int j3) { return {&a(1, j2, j3)}; }

// The pre-divided tables of one column (face I and direction d, or direction d and
// waterbody w).
struct FactorColumns {
  Col<double> linuw, lindn, qcl, qcm, qcr, qsl, qsm, qsr;
};

// The coefficient tables of one kind of face, indexed (k, j2, j3): the horizontal
// ones H*(k, i, d) and the vertical ones V*(k, d, w).
struct FaceTables {
  Array<double, 3>* linuw;
  Array<double, 3>* lindn;
  Array<double, 3>* dxcsq;
  Array<double, 3>* den[3];
  Array<double, 3>* grd[3];
  Array<double, 3>* qcurv[3];
  Array<double, 3>* qslope[3];
};

const FaceTables kHorizontalTables{
    &HLINUW, &HLINDN, &HDXCSQ, {&HDENL, &HDENM, &HDENR}, {&HGRDL, &HGRDM, &HGRDR},
    {&HQCURVL, &HQCURVM, &HQCURVR}, {&HQSLOPEL, &HQSLOPEM, &HQSLOPER}};
const FaceTables kVerticalTables{
    &VLINUW, &VLINDN, &VDZCSQ, {&VDENL, &VDENM, &VDENR}, {&VGRDL, &VGRDM, &VGRDR},
    {&VQCURVL, &VQCURVM, &VQCURVR}, {&VQSLOPEL, &VQSLOPEM, &VQSLOPER}};

FactorColumns factor_columns(const FaceTables& t, int j2, int j3) {
  return {column(*t.linuw, j2, j3),     column(*t.lindn, j2, j3),
          column(*t.qcurv[0], j2, j3),  column(*t.qcurv[1], j2, j3),
          column(*t.qcurv[2], j2, j3),  column(*t.qslope[0], j2, j3),
          column(*t.qslope[1], j2, j3), column(*t.qslope[2], j2, j3)};
}

FactorColumns horizontal_factors(int i, int d) { return factor_columns(kHorizontalTables, i, d); }

FactorColumns vertical_factors(int d, int w) { return factor_columns(kVerticalTables, d, w); }

// The coefficients of face (k, j2, j3) and their pre-divided forms into the tables.
void store_face(const FaceTables& t, int k, int j2, int j3, const FaceCoefficients& f) {
  (*t.linuw)(k, j2, j3) = f.linuw;
  (*t.lindn)(k, j2, j3) = f.lindn;
  (*t.dxcsq)(k, j2, j3) = f.dxcsq;
  const FaceFactors q = face_factors(f);
  for (int c = 0; c < 3; ++c) {
    (*t.den[c])(k, j2, j3) = f.den[c];
    (*t.grd[c])(k, j2, j3) = f.grd[c];
    (*t.qcurv[c])(k, j2, j3) = q.qcurv[c];
    (*t.qslope[c])(k, j2, j3) = q.qslope[c];
  }
}

void store_horizontal(int k, int i, int d, const FaceCoefficients& f) {
  store_face(kHorizontalTables, k, i, d, f);
  // Diffusive gradient weights: the slope at the face per unit DXCELL.
  const double dx = f.dzface;
  HDIFL(k, i, d) = f.den[0] != 0.0 && dx > 0.0 ? f.grd[0] / (f.den[0] * dx) : 0.0;
  HDIFM(k, i, d) = f.den[1] != 0.0 && dx > 0.0 ? f.grd[1] / (f.den[1] * dx) : 0.0;
  HDIFR(k, i, d) = f.den[2] != 0.0 && dx > 0.0 ? f.grd[2] / (f.den[2] * dx) : 0.0;
}

void store_vertical(int k, int d, int w, const FaceCoefficients& f) {
  store_face(kVerticalTables, k, d, w, f);
}

}  // namespace

void transport_interpolation_coefficients() {
  // Horizontal tables, every face row 2..NLAY-1 whatever branch the segment belongs to.
  for (int i = 2; i <= NSEG - 1; ++i) {
    for (int k = 2; k <= NLAY - 1; ++k) {
      const double dxc = SEGLEN(i), dxd = SEGLEN(i + 1);
      const double dxu = (k > KBOT(i - 1) || CELLBLOCK(k, i)) ? dxc : SEGLEN(i - 1);
      const FaceCoefficients f = face_coefficients(dxu, dxc, dxd, true);
      HDXFACE(k, i) = f.dzface;
      HRDXSQ(k, i) = f.dzface > 0.0 ? 1.0 / (f.dzface * f.dzface) : 0.0;
      store_horizontal(k, i, 1, f);
    }
  }
  for (int i = 2; i <= NSEG - 2; ++i) {
    for (int k = 2; k <= NLAY - 1; ++k) {
      const double dxc = SEGLEN(i + 1), dxd = SEGLEN(i);
      const double dxu = k > KBOT(i + 2) ? dxc : SEGLEN(i + 2);
      store_horizontal(k, i, 2, face_coefficients(dxu, dxc, dxd, false));
    }
  }

  // Vertical tables of each waterbody.
  for (int w = 1; w <= NWBOD; ++w) {
    for (int k = 2; k <= NLAY - 1; ++k) {
      const FaceCoefficients f =
          face_coefficients(HLAY(k - 1, w), HLAY(k, w), HLAY(k + 1, w), true);
      VDZFACE(k, w) = f.dzface;
      VRDZFACE(k, w) = f.dzface > 0.0 ? 1.0 / f.dzface : 0.0;
      store_vertical(k, 1, w, f);
    }
    for (int k = 2; k <= NLAY - 2; ++k)
      store_vertical(k, 2, w, face_coefficients(HLAY(k + 2, w), HLAY(k + 1, w), HLAY(k, w), false));
  }

  // Limiter tables of the waterbodies that use the limiter.
  for (int w = 1; w <= NWBOD; ++w) {
    if (!ULTIMATEON(w)) continue;
    for (int b = std::max(1, BRFIRST(w)); b <= std::min(NBRAN, BRLAST(w)); ++b) {
      for (int i = std::max(2, USEG(b)); i <= std::min(NSEG - 1, DSEG(b)); ++i) {
        const LimiterWeights lw = limiter_weights(SEGDIST(i - 1), SEGDIST(i), SEGLEN(i));
        HULTRAT(i) = lw.r;
        HCURVL(i) = lw.cl;
        HCURVM(i) = lw.cm;
        HCURVR(i) = lw.cr;
      }
    }
    for (int k = 2; k <= NLAY - 1; ++k) {
      const LimiterWeights lw = limiter_weights(HLAYAVG(k - 1, w), HLAYAVG(k, w), HLAY(k, w));
      VULTRAT(k, w) = lw.r;
      VCURVL(k, w) = lw.cl;
      VCURVM(k, w) = lw.cm;
      VCURVR(k, w) = lw.cr;
    }
  }
}

void horizontal_advection_terms(bool form_weights) {
  const int kt = KT, iu = SEGUP, id = SEGDN, lwb = LWB;
  const bool upwind = UPWINDON(lwb);
  const bool ultimate = !upwind && ULTIMATEON(lwb);
  const double dlt = DLT;

  // The faces beyond the active ends of the branch carry nothing.
  for (int face : {iu - 1, id}) {
    const Col<double> hf = column(HFACEFLUX, face);
    for (int k = kt; k <= NLAY; ++k) hf[k] = 0.0;
  }

  for (int i = iu; i < id; ++i) {
    LSG = i;
    // Rows below the shallower column of the face are closed.
    const int kbf = std::min({KBFACE(i), KBOT(i), KBOT(i + 1)});
    const int kbz = std::max(KBOT(i), KBOT(i + 1));
    const Col<double> hf = column(HFACEFLUX, i);
    for (int k = std::max(kt, kbf + 1); k <= kbz; ++k) hf[k] = 0.0;

    const Col<double> v0 = column(TRQOLD, i);
    const Col<double> v1 = column(TRQOLD, i + 1);
    const Col<double> uc = column(U, i);
    const Col<double> dxcell = column(DXCELL, i);

    if (upwind) {
      const Col<double> hdx = column(HDXFACE, i);
      for (int k = kt; k <= kbf; ++k) {
        const double u = uc[k];
        const double dh = dxcell[k] / hdx[k];
        hf[k] = dh * (v1[k] - v0[k]) - u * (u >= 0.0 ? v0[k] : v1[k]);
      }
      continue;
    }

    const Col<double> vm1 = column(TRQOLD, i - 1);
    const Col<double> v2 = column(TRQOLD, i + 2);
    const Col<double> um1 = column(U, i - 1);
    const Col<double> up1 = column(U, i + 1);
    const Col<bool> blkm1 = column(CELLBLOCK, i - 1);
    const Col<bool> blk0 = column(CELLBLOCK, i);
    const Col<bool> blk1 = column(CELLBLOCK, i + 1);
    const Col<double> awl = column(HAWL, i), awm = column(HAWM, i), awr = column(HAWR, i);
    const int kbotm1 = KBOT(i - 1);
    const int kbotp2 = KBOT(i + 2);
    const bool last_face = i == id - 1;
    const double cfac = dlt / SEGDIST(i);  // Courant number per unit velocity
    // The limiter bounds what the upwind cell can give up in one step by that cell's own
    // Courant number, from its own length.
    const double cell_cfac[2] = {dlt / SEGLEN(i), dlt / SEGLEN(i + 1)};
    FactorColumns fac[2]{};
    if (form_weights) fac[0] = horizontal_factors(i, 1), fac[1] = horizontal_factors(i, 2);
    const Col<double> rdxsq = column(HRDXSQ, i);
    const Col<double> dif[2][3] = {
        {column(HDIFL, i, 1), column(HDIFM, i, 1), column(HDIFR, i, 1)},
        {column(HDIFL, i, 2), column(HDIFM, i, 2), column(HDIFR, i, 2)}};
    LimiterWeights lim[2];
    if (ultimate) {
      lim[0] = {HULTRAT(i), HCURVL(i), HCURVM(i), HCURVR(i)};
      lim[1] = {HULTRAT(i + 1), HCURVL(i + 1), HCURVM(i + 1), HCURVR(i + 1)};
    }

    for (int k = kt; k <= kbf; ++k) {
      const double u = uc[k];
      const double c = cfac * u;
      const bool positive = u >= 0.0;
      double vl, vm, vr, vup, vdn;
      if (positive) {
        vm = v0[k];
        // The far-upwind cell counts only when it exists, is no barrier cell and feeds the
        // upwind cell through its right-hand face.
        vl = (blkm1[k] || k > kbotm1 || um1[k] <= 0.0) ? vm : vm1[k];
        vr = blk0[k] ? vm : v1[k];
        vup = vl;
        vdn = vr;
      } else {
        vl = v0[k];
        vm = v1[k];
        // Mirror of the positive direction: the far-upwind cell feeds the upwind cell
        // through the face between them.
        vr = (!last_face && !blk1[k] && k <= kbotp2 && up1[k] < 0.0) ? v2[k] : vm;
        if (blk0[k]) {
          vm = vl;
          vr = vl;
        }
        vup = vr;
        vdn = vl;
      }
      const int d = positive ? 0 : 1;
      const double dx = dxcell[k];
      if (form_weights) {
        const FactorColumns& t = fac[d];
        const double curvature = c * c / 6.0 + dlt * dx * rdxsq[k] - 1.0 / 6.0;
        const double qcurv[3] = {t.qcl[k], t.qcm[k], t.qcr[k]};
        const double qslope[3] = {t.qsl[k], t.qsm[k], t.qsr[k]};
        const FaceWeights fw =
            face_weights(curvature, c, positive, t.linuw[k], t.lindn[k], qcurv, qslope);
        awl[k] = fw.wl;
        awm[k] = fw.wm;
        awr[k] = fw.wr;
      }
      const FaceWeights w{awl[k], awm[k], awr[k]};
      const double diffusive = dx * (dif[d][0][k] * vl + dif[d][1][k] * vm + dif[d][2][k] * vr);
      double f = w.wl * vl + w.wm * vm + w.wr * vr;
      if (ultimate) f = limited_face_value(vl, vm, vr, vup, vdn, u, cell_cfac[d] * u, f, lim[d]);
      hf[k] = diffusive - u * f;
    }
  }
  LSG = id;
}

void vertical_advection_terms(bool form_weights) {
  const int kt = KT, iu = SEGUP, id = SEGDN, lwb = LWB;
  const bool upwind = UPWINDON(lwb);
  const bool ultimate = !upwind && ULTIMATEON(lwb);
  const double dlt = DLT;

  const Col<double> hlay = column(HLAY, lwb);
  const Col<double> hlayavg = column(HLAYAVG, lwb);
  const Col<double> rdzface = column(VRDZFACE, lwb);
  FactorColumns fac[2]{};
  if (form_weights) fac[0] = vertical_factors(1, lwb), fac[1] = vertical_factors(2, lwb);
  const Col<double> vultrat = column(VULTRAT, lwb);
  const Col<double> vcurvl = column(VCURVL, lwb);
  const Col<double> vcurvm = column(VCURVM, lwb);
  const Col<double> vcurvr = column(VCURVR, lwb);

  for (int i = iu; i <= id; ++i) {
    LSG = i;
    const int kb = KBOT(i);
    const Col<double> vf = column(VFACEFLUX, i);
    const Col<double> v = column(TRQOLD, i);
    const Col<double> wv = column(WVEL, i);
    // The bed face of the bottom cell carries nothing.
    vf[std::max(kb, kt)] = 0.0;

    if (upwind) {
      for (int k = kt; k < kb; ++k) {
        const double w = wv[k];
        vf[k] = -w * (w >= 0.0 ? v[k] : v[k + 1]);
      }
      continue;
    }

    const double h = HKTSEG2(i);
    const Col<double> ddiff = column(EDDYDIFFLIM, i);
    const Col<double> awl = column(VAWL, i), awm = column(VAWM, i), awr = column(VAWR, i);
    for (int k = kt; k < kb; ++k) {
      const double w = wv[k];
      const bool positive = w >= 0.0;
      if (form_weights) {
        // Coefficients: the rows at and just below the surface use the actual thickness of
        // the surface cell; every other row comes from the tables.
        FaceFactors q;
        if (positive && k <= kt + 1) {
          q = face_factors(k == kt ? face_coefficients(h, h, hlay[kt + 1], true)
                                   : face_coefficients(h, hlay[kt + 1], hlay[kt + 2], true));
        } else if (!positive && k == kt) {
          q = face_factors(face_coefficients(hlay[kt + 2], hlay[kt + 1], h, false));
        } else {
          const FactorColumns& t = fac[positive ? 0 : 1];
          q.rdz = rdzface[k];
          q.linuw = t.linuw[k];
          q.lindn = t.lindn[k];
          q.qcurv[0] = t.qcl[k], q.qcurv[1] = t.qcm[k], q.qcurv[2] = t.qcr[k];
          q.qslope[0] = t.qsl[k], q.qslope[1] = t.qsm[k], q.qslope[2] = t.qsr[k];
        }
        const double c = dlt * w * q.rdz;
        const double curvature = c * c / 6.0 + dlt * ddiff[k] * q.rdz * q.rdz - 1.0 / 6.0;
        const FaceWeights fw =
            face_weights(curvature, c, positive, q.linuw, q.lindn, q.qcurv, q.qslope);
        awl[k] = fw.wl;
        awm[k] = fw.wm;
        awr[k] = fw.wr;
      }

      double vl, vm, vr, vup, vdn;
      if (positive) {
        vl = k == kt ? v[kt] : v[k - 1];
        vm = v[k];
        vr = v[k + 1];
        vup = vl;
        vdn = vr;
      } else {
        vl = v[k];
        vm = v[k + 1];
        vr = k == kb - 1 ? v[k + 1] : v[k + 2];
        vup = vr;
        vdn = vl;
      }
      double f = awl[k] * vl + awm[k] * vm + awr[k] * vr;
      if (ultimate) {
        const int ku = positive ? k : k + 1;
        LimiterWeights lw;  // the surface cell: no cell above, equal spacing
        if (ku == kt + 1)
          lw = limiter_weights(DZKTSEG(i), hlayavg[kt + 1], hlay[kt + 1]);
        else if (ku != kt)
          lw = {vultrat[ku], vcurvl[ku], vcurvm[ku], vcurvr[ku]};
        const double dz_upwind = ku == kt ? h : hlay[ku];
        f = limited_face_value(vl, vm, vr, vup, vdn, w, dlt * w / dz_upwind, f, lw);
      }
      vf[k] = -w * f;
    }
  }
  LSG = id + 1;
}

void explicit_transport_update() {
  const int kt = KT, iu = SEGUP, id = SEGDN, lwb = LWB;
  const double dlt = DLT;
  const double ex = 1.0 - WBR20B(lwb);
  const bool kinetic = WQON && !TRQKIN.empty();

  for (int i = iu; i <= id; ++i) {
    LSG = i;
    const int kb = KBOT(i);
    const double len = SEGLEN(i);
    // Face transports count positive toward smaller I: what the right-hand face carries
    // enters the cell, what the left-hand face carries leaves it. The faces beyond the
    // branch ends carry nothing.
    const bool left_open = i > iu;
    const bool right_open = i < id;
    const Col<double> hfl = column(HFACEFLUX, i - 1);
    const Col<double> hfr = column(HFACEFLUX, i);
    const Col<double> bhfl = column(BHFACE, i - 1);
    const Col<double> bhfr = column(BHFACE, i);
    const Col<double> vf = column(VFACEFLUX, i);
    const Col<double> bfv = column(BFACEV, i);
    const Col<double> bh = column(BH, i);
    const Col<double> v = column(TRQOLD, i);
    const Col<double> ext = column(TRQEXT, i);
    const Col<double> vn = column(TRQNEW, i);

    // Surface cell: its volume changes over the step; nothing crosses the water surface.
    {
      const double left = left_open ? hfl[kt] * BHRKT1(i - 1) : 0.0;
      const double right = right_open ? hfr[kt] * BHRKT1(i) : 0.0;
      const double zb = kb > kt ? ex * vf[kt] * bfv[kt] : 0.0;
      vn[kt] = (v[kt] * BHKT1OLD(i) + dlt * ((right - left + ext[kt]) / len + zb)) / BHKT1(i);
    }
    for (int k = kt + 1; k <= kb; ++k) {
      const double left = left_open ? hfl[k] * bhfl[k] : 0.0;
      const double right = right_open ? hfr[k] * bhfr[k] : 0.0;
      const double zb = k < kb ? vf[k] * bfv[k] : 0.0;
      const double z = ex * (zb - vf[k - 1] * bfv[k - 1]);
      vn[k] = v[k] + dlt * ((right - left + ext[k]) / len + z) / bh[k];
    }
    if (kinetic) {
      const Col<double> kin = column(TRQKIN, i);
      for (int k = kt; k <= kb; ++k) vn[k] += dlt * kin[k];
    }
  }
  LSG = id + 1;
}

void vertical_implicit_coefficients() {
  const int kt = KT, iu = SEGUP, id = SEGDN, lwb = LWB;
  const double dlt = DLT;
  const double theta = WBR20B(lwb);
  const Col<double> hlayavg = column(HLAYAVG, lwb);

  for (int i = iu; i <= id; ++i) {
    LSG = i;
    const int kb = KBOT(i);
    const Col<double> a = column(TRIA, i);
    const Col<double> b = column(TRIB, i);
    const Col<double> c = column(TRIC, i);
    const Col<double> s = column(TRIADV, i);
    if (kb <= kt) {
      // One active cell: nothing crosses its bed face; the column is not solved.
      a[kt] = 0.0;
      b[kt] = 1.0;
      c[kt] = 0.0;
      s[kt] = 0.0;
      continue;
    }
    const Col<double> ed = column(EDDYDIFF, i);
    const Col<double> wv = column(WVEL, i);
    const Col<double> fv = column(BFACEV, i);
    const Col<double> bh = column(BH, i);

    // Face terms of the bottom face of cell k: diffusive conductance, the implicit velocity
    // split into its downward (wp >= 0) and upward (wn <= 0) parts, and width. A face
    // carries its upwind cell's value: downward flow takes the cell above, upward flow the
    // cell below, so that every neighbour coefficient is <= 0 and the diagonal positive, and
    // no value leaves the range of the explicit values however long the step. The row sum
    // a + b + c - 1 is the net implicit advection out of the cell; it is kept apart (TRIADV),
    // formed from the face flows themselves, so that the solve never has to recover it from
    // the much larger diffusive coefficients.
    double e = ed[kt] / DZKTSEG(i);
    double wp = theta * std::max(wv[kt], 0.0);
    double wn = theta * std::min(wv[kt], 0.0);
    double f = fv[kt];
    double r = dlt / BHKT1(i);
    a[kt] = 0.0;
    c[kt] = (wn - e) * f * r;
    b[kt] = 1.0 + (e + wp) * f * r;
    s[kt] = (wp + wn) * f * r;
    for (int k = kt + 1; k <= kb; ++k) {
      const double eu = e, wpu = wp, wnu = wn, fu = f;
      r = dlt / bh[k];
      a[k] = -(eu + wpu) * fu * r;
      if (k < kb) {
        e = ed[k] / hlayavg[k];
        wp = theta * std::max(wv[k], 0.0);
        wn = theta * std::min(wv[k], 0.0);
        f = fv[k];
        c[k] = (wn - e) * f * r;
        b[k] = 1.0 + ((e + wp) * f + (eu - wnu) * fu) * r;
        s[k] = ((wp + wn) * f - (wpu + wnu) * fu) * r;
      } else {
        c[k] = 0.0;
        b[k] = 1.0 + (eu - wnu) * fu * r;
        s[k] = -(wpu + wnu) * fu * r;
      }
    }
  }
  LSG = id + 1;
}

namespace {

// One column of the Thomas sweep. The system is solved for the change that the implicit
// step makes to the explicit result, not for the new value itself: with diffusivities of
// convective mixing the coefficients exceed 1 by six orders of magnitude, and a solve for
// the full value would lose that many digits of it, so that a column uniform to roundoff
// came out with differences a million times larger. The right-hand side of the change,
// -(A - I) x, is formed from the differences of the explicit values between neighbouring
// cells and the net implicit advection of the cell (TRIADV), so that a uniform column
// without vertical flow has no change at all. TRIRHS holds the eliminated right-hand side
// and then the change; TRQNEW the explicit result and then the solution.
struct ColumnSweep {
  Col<double> a, b, c, beta, g, x;
  int kb;
};

ColumnSweep column_sweep(int i, int kt) {
  ColumnSweep s{column(TRIA, i),    column(TRIB, i),   column(TRIC, i),
                column(TRIBETA, i), column(TRIRHS, i), column(TRQNEW, i),
                KBOT(i)};
  const Col<double> adv = column(TRIADV, i);
  const Col<double>& x = s.x;
  s.g[kt] = -(s.c[kt] * (x[kt + 1] - x[kt]) + adv[kt] * x[kt]);
  for (int k = kt + 1; k < s.kb; ++k)
    s.g[k] = -(s.a[k] * (x[k - 1] - x[k]) + s.c[k] * (x[k + 1] - x[k]) + adv[k] * x[k]);
  s.g[s.kb] = -(s.a[s.kb] * (x[s.kb - 1] - x[s.kb]) + adv[s.kb] * x[s.kb]);
  s.beta[kt] = s.b[kt];
  return s;
}

inline void eliminate(const ColumnSweep& s, int k) {
  const double m = s.a[k] / s.beta[k - 1];
  s.beta[k] = s.b[k] - m * s.c[k - 1];
  s.g[k] = s.g[k] - m * s.g[k - 1];
}

// Back substitution of the change of cell k (the change of cell k+1 is in g[k+1]).
inline void substitute(const ColumnSweep& s, int k) {
  s.g[k] = (s.g[k] - s.c[k] * s.g[k + 1]) / s.beta[k];
}

inline void add_change(const ColumnSweep& s, int kt) {
  for (int k = kt; k <= s.kb; ++k) s.x[k] += s.g[k];
}

// Solves two columns together: their sweeps are independent chains of divisions, and
// interleaving them lets the processor overlap the two.
void solve_columns(int i1, int i2, int kt) {
  const ColumnSweep s1 = column_sweep(i1, kt);
  const ColumnSweep s2 = column_sweep(i2, kt);
  const int kb = std::max(s1.kb, s2.kb);
  for (int k = kt + 1; k <= kb; ++k) {
    if (k <= s1.kb) eliminate(s1, k);
    if (k <= s2.kb) eliminate(s2, k);
  }
  s1.g[s1.kb] = s1.g[s1.kb] / s1.beta[s1.kb];
  s2.g[s2.kb] = s2.g[s2.kb] / s2.beta[s2.kb];
  for (int k = kb - 1; k >= kt; --k) {
    if (k < s1.kb) substitute(s1, k);
    if (k < s2.kb) substitute(s2, k);
  }
  add_change(s1, kt);
  add_change(s2, kt);
}

void solve_column(int i, int kt) {
  const ColumnSweep s = column_sweep(i, kt);
  for (int k = kt + 1; k <= s.kb; ++k) eliminate(s, k);
  s.g[s.kb] = s.g[s.kb] / s.beta[s.kb];
  for (int k = s.kb - 1; k >= kt; --k) substitute(s, k);
  add_change(s, kt);
}

}  // namespace

void tridiagonal_solve() {
  const int kt = KT, iu = SEGUP, id = SEGDN;
  // Columns of one active cell keep the explicit result; the others are solved in pairs.
  int pending = 0;
  for (int i = iu; i <= id; ++i) {
    if (KBOT(i) <= kt) continue;
    if (pending == 0) {
      pending = i;
    } else {
      solve_columns(pending, i, kt);
      pending = 0;
    }
  }
  if (pending != 0) solve_column(pending, kt);
  LSG = id + 1;
}

void bind_transport_views(const Array<double, 2>& old_level, const Array<double, 2>& new_level,
                          const Array<double, 2>& external, const Array<double, 2>& kinetic) {
  TRQOLD = old_level.view();
  TRQNEW = new_level.view();
  TRQEXT = external.view();
  TRQKIN = kinetic.view();
}

void bind_heat_transport_views() {
  TRQOLD = TOLD.view();
  TRQNEW = T2.view();
  TRQEXT = TSSHEAT.view();
  TRQKIN.release();  // heat has no kinetic source
}

void bind_constituent_transport_views(int jc) {
  TRQOLD = CONCOLD.slice(jc);
  TRQNEW = CONCNEW.slice(jc);
  TRQEXT = CEXTSRC.slice(jc);
  TRQKIN = CKINSRC.slice(jc);
}

void transport_branch(bool heat_pass) {
  horizontal_advection_terms(heat_pass);
  vertical_advection_terms(heat_pass);
  explicit_transport_update();
  if (heat_pass) vertical_implicit_coefficients();
  tridiagonal_solve();
}

}  // namespace veldra
