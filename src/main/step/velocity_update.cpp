// Velocity update of one branch, right after its new water surface: the placement of the
// branch inflow over the layers of its first segment, the velocities of the two boundary
// faces, the new interior velocities from the momentum terms, the optional implicit
// vertical viscosity, the continuity correction of every face column, the flows through
// head-boundary faces and the vertical velocity.
#include <algorithm>

#include "state/branch_loops.hpp"
#include "main/step/surface_stages.hpp"
#include "main/step/time_step.hpp"
#include "physics/density.hpp"
#include "state/model_state.hpp"
#include "transport/branch_connections.hpp"

namespace veldra {

namespace {

// Flow over an area that may have dried out: no velocity through a face without area.
inline double per_area(double q, double a) { return a > 0.0 ? q / a : 0.0; }

// Area of layer k of segment i at the new level (surface cell: BHKT1).
inline double layer_area(int k, int i, int kt) { return k == kt ? BHKT1(i) : BH(k, i); }

// Area of face k of column i at the new level (surface face: BHRKT1).
inline double face_area(int k, int i, int kt) { return k == kt ? BHRKT1(i) : BHFACE(k, i); }

// Fractions of the branch inflow by layer area over layers kt..kb of segment i.
void fractions_by_area(int lbr, int i, int kt, int kb) {
  double sum = 0.0;
  for (int k = kt; k <= kb; ++k) sum += layer_area(k, i, KT);
  for (int k = kt; k <= kb; ++k) QINFRAC(k, lbr) = per_area(layer_area(k, i, KT), sum);
}

// Density placement: from the layer where the inflow is no lighter than the water, each
// cell takes at most half its volume of the step's inflow, filling upwards to the surface
// and then downwards below the density layer; what is left when the bottom is passed goes
// to the surface cell.
void fractions_by_density(int lbr, int lwb, int iu, int kt) {
  const int kb = KBOT(iu);
  double solids = 0.0;
  for (int j = 0; j < NSSG; ++j) solids += CIN(CIXSS1 + j, lbr);
  LWB = lwb;
  RHOIN = water_density(TIN(lbr), std::max(0.0, CIN(1, lbr)), std::max(0.0, solids));
  int kq = kt;
  while (RHOCELL(kq, iu) < RHOIN && kq < kb) ++kq;
  KTQIN(lbr) = kq;
  KBQIN(lbr) = kq;
  const double vq = DLT * QIN(lbr);
  double vr = vq;
  double rest = 1.0;
  bool up = true;
  int k = kq;
  while (rest > 0.0) {
    if (k > kb) {
      QINFRAC(kt, lbr) += rest;
      rest = 0.0;
    } else {
      const double half = std::max(0.0, (k == kt ? VOLKTSEG(iu) : VOLCELL(k, iu)) * 0.5);
      if (vr <= half || vq <= 0.0) {
        QINFRAC(k, lbr) = rest;
        rest = 0.0;
      } else {
        const double f = half / vq;
        QINFRAC(k, lbr) = f;
        rest -= f;
        vr -= vq * f;
        if (k == kt) {
          // The surface cell is full: go on below the density layer. The zone's top is
          // the surface layer, which has just taken its share.
          KTQIN(lbr) = kt;
          k = KBQIN(lbr);
          up = false;
        }
      }
    }
    if (up) {
      KTQIN(lbr) = k;
      --k;
    } else {
      KBQIN(lbr) = std::min(k, kb);
      ++k;
    }
  }
}

// The branch inflow over the upstream face.
void place_branch_inflow(int lwb, int lbr, int kt, int iu) {
  const int kb = KBOT(iu);
  if (!UPFLOWJOIN(lbr)) {
    for (int k = 1; k <= NLAY; ++k) QINFRAC(k, lbr) = 0.0;
    if (INFLOWDENS(lwb)) {
      fractions_by_density(lbr, lwb, iu, kt);
    } else if (PBACKSRC(lbr) || TRFINON(lbr)) {
      // Transfer water enters its zone, limited to the layers that hold water, so that
      // none of it leaves the budget.
      transfer_zone_layers(TRFKTDST, TRFKBDST, kt, kb, KTQIN(lbr), KBQIN(lbr));
      fractions_by_area(lbr, iu, KTQIN(lbr), KBQIN(lbr));
    } else {
      KTQIN(lbr) = kt;
      KBQIN(lbr) = kb;
      fractions_by_area(lbr, iu, kt, kb);
    }
    const double q = QIN(lbr);
    U(kt, iu - 1) = per_area(QINFRAC(kt, lbr) * q, BHRKT1(iu - 1));
    for (int k = kt + 1; k <= kb; ++k) U(k, iu - 1) = per_area(QINFRAC(k, lbr) * q, BHFACE(k, iu - 1));
    return;
  }
  KTQIN(lbr) = kt;
  KBQIN(lbr) = kb;
  const int jb = UPJOINBR(lbr);
  if (!branch_in_waterbody(jb, lwb)) {
    // A continued branch of another waterbody: its flows reach the upstream face through
    // the branch connections, which match the layers of the two faces by elevation.
    upstream_connection_interpolation();
    return;
  }
  const int su = BRCARD3(lbr);
  U(kt, iu - 1) = per_area(U(kt, su) * BHRKT1(su), BHRKT1(iu - 1));
  for (int k = kt + 1; k <= kb; ++k)
    U(k, iu - 1) = per_area(U(k, su) * BHFACE(k, su), BHFACE(k, iu - 1));
}

// Step 18/19: a head-boundary face from its momentum terms.
void head_face_velocity(int i, int kt, int kb) {
  const double dlt = DLT;
  U(kt, i) = per_area(BHRKT1OLD(i) * U(kt, i) +
                          (HYDQ08(kt, i) - HYDQ09(kt, i) - HYDQ14(kt, i) + HYDQ15(kt, i)) * dlt,
                      BHRKT1(i));
  for (int k = kt + 1; k <= kb; ++k)
    U(k, i) = per_area(BHFACE(k, i) * U(k, i) +
                           (HYDQ08(k, i) - HYDQ09(k, i) - HYDQ14(k, i) + HYDQ15(k, i)) * dlt,
                       BHFACE(k, i));
}

// Step 20: the interior faces from every momentum term. The junction momentum is a force
// per unit length like the other terms (m^3/s^2): it changes the face flow by DLT times
// itself, whatever the thickness of the layer.
void interior_velocities(int kt, int iu, int id) {
  const double dlt = DLT;
  for (int i = iu; i <= id - 1; ++i) {
    if (CELLBLOCK(kt, i)) {
      U(kt, i) = 0.0;
    } else {
      const double force = HYDQ08(kt, i) - HYDQ09(kt, i) - HYDQ13(kt, i) + HYDQ11(kt, i) -
                           HYDQ10(kt, i) - HYDQ14(kt, i) + HYDQ15(kt, i) + JUNCMOMX(kt, i);
      U(kt, i) = per_area(BHRKT1OLD(i) * U(kt, i) + force * dlt, BHRKT1(i));
    }
    for (int k = kt + 1; k <= KBFACE(i); ++k) {
      if (CELLBLOCK(k, i)) {
        U(k, i) = 0.0;
        continue;
      }
      const double force = HYDQ08(k, i) - HYDQ09(k, i) - HYDQ13(k, i) + HYDQ13(k - 1, i) -
                           HYDQ10(k, i) + HYDQ11(k, i) - HYDQ14(k, i) + HYDQ15(k, i) +
                           JUNCMOMX(k, i);
      U(k, i) += per_area(dlt * force, BHFACE(k, i));
    }
  }
}

// Step 21: the implicit vertical viscosity of face column i (layers KT .. KBFACE(i)) as a
// tridiagonal system: sub- and super-diagonal in VTRIOFF and VTRIOFF2, the diagonal in
// VTRIAUX (which the sweep turns into the pivots); the right-hand side is the column's U
// itself. False for a face of one cell, which has nothing to couple.
bool viscosity_system(int lwb, int kt, int i) {
  const double dlt = DLT;
  const int kb = KBFACE(i);
  if (kb <= kt) return false;
  const double bs = BHRKT1(i) / HKTFACE(i);
  const double c = 1.0 / (DZKTSEG(i) + DZKTSEG(i + 1));
  VTRIOFF(kt, i) = 0.0;
  VTRIOFF2(kt, i) = -(dlt / BHRKT1(i)) * (bs + BWFACE(kt + 1, i)) * EDDYVISC(kt, i) * c;
  VTRIAUX(kt, i) = 1.0 - VTRIOFF2(kt, i);
  for (int k = kt + 1; k <= kb - 1; ++k) {
    const double r = dlt / BHFACE(k, i);
    if (k == kt + 1)
      VTRIOFF(k, i) = -(bs + BWFACE(kt + 1, i)) * r * EDDYVISC(kt, i) * c;
    else
      VTRIOFF(k, i) = -(BWFACE(k - 1, i) + BWFACE(k, i)) * r * EDDYVISC(k - 1, i) /
                      (2.0 * HLAYAVG(k - 1, lwb));
    VTRIOFF2(k, i) =
        -(BWFACE(k, i) + BWFACE(k + 1, i)) * r * EDDYVISC(k, i) / (2.0 * HLAYAVG(k, lwb));
    VTRIAUX(k, i) = 1.0 - (VTRIOFF(k, i) + VTRIOFF2(k, i));
  }
  {
    const double r = dlt / BHFACE(kb, i);
    const double wsum = BWFACE(kb - 1, i) + BWFACE(kb, i);
    VTRIOFF(kb, i) = kb - kt < 2 ? -r * wsum * EDDYVISC(kb - 1, i) * c
                                 : -r * wsum * EDDYVISC(kb - 1, i) / (2.0 * HLAYAVG(kb - 1, lwb));
    VTRIOFF2(kb, i) = 0.0;
    VTRIAUX(kb, i) = 1.0 - VTRIOFF(kb, i);
  }
  return true;
}

// The Thomas sweep of face column i, in place in U: elimination of row k (the row above is
// done), then the substitution of row k (the row below is done).
inline void eliminate_row(int i, int k) {
  VTRIAUX(k, i) = VTRIAUX(k, i) - (VTRIOFF(k, i) / VTRIAUX(k - 1, i)) * VTRIOFF2(k - 1, i);
  U(k, i) = (U(k, i) - VTRIOFF(k, i) * U(k - 1, i)) / VTRIAUX(k, i);
}
inline void substitute_row(int i, int k) {
  U(k, i) = U(k, i) - VTRIOFF2(k, i) * U(k + 1, i) / VTRIAUX(k, i);
}

// Sweeps of face columns a and b (a == b: one column) together: their chains of divisions
// are independent, and interleaving them lets the processor overlap the two.
void sweep_faces(int a, int b, int kt) {
  const int ka = KBFACE(a), kb = KBFACE(b);
  U(kt, a) = U(kt, a) / VTRIAUX(kt, a);
  if (b != a) U(kt, b) = U(kt, b) / VTRIAUX(kt, b);
  const int kmax = std::max(ka, kb);
  for (int k = kt + 1; k <= kmax; ++k) {
    if (k <= ka) eliminate_row(a, k);
    if (b != a && k <= kb) eliminate_row(b, k);
  }
  for (int k = kmax - 1; k >= kt; --k) {
    if (k < ka) substitute_row(a, k);
    if (b != a && k < kb) substitute_row(b, k);
  }
}

// The implicit viscosity of every face of the branch with more than one cell: the interior
// faces and the faces to imposed levels alike, whose layers would otherwise not be coupled
// at all (the explicit shear is left out under implicit viscosity). The faces are
// independent; they are swept in pairs.
void implicit_viscosity(int lwb, int lbr, int kt, int iu, int id) {
  int pending = 0;
  const auto solve = [&](int i) {
    if (!viscosity_system(lwb, kt, i)) return;
    if (pending == 0) {
      pending = i;
    } else {
      sweep_faces(pending, i, kt);
      pending = 0;
    }
  };
  if (UPHEADANY(lbr)) solve(iu - 1);
  for (int i = iu; i <= id - 1; ++i)
    if (!ONELAYER(i)) solve(i);
  if (DNHEADANY(lbr)) solve(id);
  if (pending != 0) sweep_faces(pending, pending, kt);
}

// Sum of the cell sources of column i.
inline double column_sources(int i, int kt) {
  double q = 0.0;
  for (int k = kt; k <= KBOT(i); ++k) q += QCELL(k, i);
  return q;
}

// Raises the open face velocities of column i so that its flow is QC(i); blocked faces
// carry nothing, and a column without open area is left as it is.
void correct_column(int i, int kt) {
  double q = 0.0, a = 0.0;
  for (int k = kt; k <= KBFACE(i); ++k) {
    if (CELLBLOCK(k, i)) continue;
    const double fa = face_area(k, i, kt);
    q += U(k, i) * fa;
    a += fa;
  }
  QAREACOL(i) = q;
  const double du = a > 0.0 ? (QC(i) - q) / a : 0.0;
  for (int k = kt; k <= KBFACE(i); ++k) U(k, i) = CELLBLOCK(k, i) ? 0.0 : U(k, i) + du;
}

// Step 22: continuity of the face flows with the new surface.
void continuity_correction(int lbr, int kt, int iu, int id) {
  const double rdlt = 1.0 / DLT;
  if (!UPHEADANY(lbr)) {
    const int i0 = iu - 1;
    const int last = STRON(lbr) ? id - 1 : id;
    double q = U(kt, i0) * BHRKT1(i0);
    for (int k = kt + 1; k <= KBOT(iu); ++k) q += U(k, i0) * BHFACE(k, i0);
    QAREACOL(i0) = q;
    QC(i0) = q;
    for (int i = i0 + 1; i <= last; ++i) {
      QSRCCOL(i) = column_sources(i, kt);
      QC(i) = QC(i - 1) - (BHKT1(i) - BHKT1OLD(i)) * SEGLEN(i) * rdlt + QSRCCOL(i);
      correct_column(i, kt);
    }
  } else {
    const int i0 = id;
    double q = U(kt, i0) * BHRKT1(i0);
    for (int k = kt + 1; k <= KBOT(id); ++k) q += U(k, i0) * BHFACE(k, i0);
    QAREACOL(i0) = q;
    QSRCCOL(id) = column_sources(id, kt);
    QC(i0) = q;
    for (int i = i0 - 1; i >= iu - 1; --i) {
      QSRCCOL(i) = column_sources(i, kt);
      QC(i) = (BHKT1(i + 1) - BHKT1OLD(i + 1)) * SEGLEN(i + 1) * rdlt + QC(i + 1) - QSRCCOL(i + 1);
      correct_column(i, kt);
    }
  }
}

}  // namespace

void transfer_zone_layers(int ztop, int zbot, int kt, int kb, int& ktop, int& kbot) {
  const int hi = std::max(kt, kb);
  ktop = std::clamp(ztop, kt, hi);
  kbot = std::clamp(zbot, ktop, hi);
}

void velocity_update() {
  const int lwb = LWB, lbr = LBR, kt = KT;
  const int iu = SEGUP, id = SEGDN;

  if (QINON(lbr)) place_branch_inflow(lwb, lbr, kt, iu);

  // Outlet-structure end: the structures' layer flows through the last face.
  if (STRON(lbr))
    for (int k = kt; k <= KBOT(id); ++k) U(k, id) = per_area(QOUTLAY(k, lbr), face_area(k, id, kt));

  if (UPHEADANY(lbr)) head_face_velocity(iu - 1, kt, KBOT(iu - 1));
  if (DNHEADANY(lbr)) head_face_velocity(id, kt, KBOT(id + 1));

  interior_velocities(kt, iu, id);
  if (VISCIMPL(lwb)) implicit_viscosity(lwb, lbr, kt, iu, id);
  continuity_correction(lbr, kt, iu, id);

  // Flows through the head-boundary faces.
  if (UPHEADANY(lbr)) {
    const int i = iu - 1;
    QUPFACE(kt, lbr) = U(kt, i) * BHRKT1(i);
    for (int k = kt + 1; k <= KBOT(i); ++k) QUPFACE(k, lbr) = U(k, i) * BHFACE(k, i);
  }
  if (DNHEADANY(lbr)) {
    QDNFACE(kt, lbr) = U(kt, id) * BHRKT1(id);
    for (int k = kt + 1; k <= KBOT(id + 1); ++k) QDNFACE(k, lbr) = U(k, id) * BHFACE(k, id);
  }

  // Vertical velocity from continuity, upwards from the bottom cell of each column.
  for (int i = iu; i <= id; ++i) {
    const double rlen = 1.0 / SEGLEN(i);
    for (int k = KBOT(i) - 1; k >= kt; --k)
      WVEL(k, i) = ((BHFACE(k + 1, i) * U(k + 1, i) - BHFACE(k + 1, i - 1) * U(k + 1, i - 1) -
                     QCELL(k + 1, i)) * rlen +
                    WVEL(k + 1, i) * BFACEV(k + 1, i)) /
                   BFACEV(k, i);
  }
}

}  // namespace veldra
