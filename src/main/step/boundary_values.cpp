// Branch boundary values: the temperature, concentrations and (for imposed
// levels) densities of the two boundary columns of a branch, the effective
// inflow of a flow boundary, and the segment range of the branch's
// hydrodynamic stages. Also the current junction segments of the branch ends
// that join a segment of another branch. A boundary column joined to a
// segment of another waterbody is filled by the branch connections.
#include <algorithm>

#include "state/branch_loops.hpp"
#include "main/step/time_step.hpp"
#include "physics/density.hpp"
#include "state/model_state.hpp"
#include "transport/branch_connections.hpp"

namespace veldra {

namespace {

// Boundary column i at layers kt..kb takes the temperature t at both time
// levels and, for every active constituent, the concentration conc(c) at the
// old level.
template <class Conc>
void fill_inflow_column(int i, int kt, int kb, double t, Conc conc) {
  for (int k = kt; k <= kb; ++k) {
    T2(k, i) = t;
    TOLD(k, i) = t;
    for (int n = 1; n <= NACTIVE; ++n) {
      const int c = CNLIST(n);
      CONCOLD(k, i, c) = conc(c);
    }
  }
}

// Layer k of boundary column i takes the concentrations `value` at all three
// levels (old, new, current).
void set_all_levels(int k, int i, int c, double value) {
  CONCOLD(k, i, c) = value;
  CONCNEW(k, i, c) = value;
  CONC(k, i, c) = value;
}

// Boundary column i copies the junction column js of a branch of the same
// waterbody over layers kt..kb (density, old temperature into both levels,
// old concentrations into all three). Layers below the junction column's
// bottom repeat its bottom cell.
void copy_junction_column(int i, int js, int kt, int kb) {
  const int kbj = KBOT(js);
  for (int k = kt; k <= kb; ++k) {
    const int ks = std::min(k, kbj);
    RHOCELL(k, i) = RHOCELL(ks, js);
    T2(k, i) = TOLD(ks, js);
    TOLD(k, i) = TOLD(ks, js);
    for (int n = 1; n <= NACTIVE; ++n) {
      const int c = CNLIST(n);
      set_all_levels(k, i, c, CONCOLD(ks, js, c));
    }
  }
}

// Density of layer k of boundary column i at temperature t, with the
// dissolved and suspended solids the cell holds.
void boundary_cell_density(int k, int i, double t) {
  RHOCELL(k, i) = water_density(t, std::max(0.0, CDSOL(k, i)), std::max(0.0, DQTISS(k, i)));
}

// Boundary column i has been filled from a column of another waterbody by the
// branch connections: the densities of its layers kt..kb from what it holds.
void connected_column_densities(int i, int kt, int kb) {
  for (int k = kt; k <= kb; ++k) boundary_cell_density(k, i, TOLD(k, i));
}

// Boundary column i takes a head file's temperature and concentration
// profiles over layers kt..kb; its density comes from the file temperature
// and the dissolved and suspended solids the column holds before the refill.
void fill_head_file_column(int i, int br, int kt, int kb, const Array<double, 2>& tprof,
                           const Array<double, 3>& cprof) {
  for (int k = kt; k <= kb; ++k) {
    const double t = tprof(k, br);
    boundary_cell_density(k, i, t);
    T2(k, i) = t;
    TOLD(k, i) = t;
    for (int n = 1; n <= NACTIVE; ++n) {
      const int c = CNLIST(n);
      set_all_levels(k, i, c, cprof(k, c, br));
    }
  }
}

void upstream_flow_boundary(int w, int br, int kt, int iu) {
  const int i0 = iu - 1;
  const int kb = KBOT(iu);
  if (!UPINTERNAL(br)) {
    if (PBACKSRC(br)) {
      // Water is pumped back out of this branch: the boundary repeats the first segment.
      for (int k = kt; k <= kb; ++k) {
        T2(k, i0) = T2(k, iu);
        TOLD(k, i0) = TOLD(k, iu);
        for (int n = 1; n <= NACTIVE; ++n) {
          const int c = CNLIST(n);
          CONCOLD(k, i0, c) = CONCOLD(k, iu, c);
        }
      }
      return;
    }
    const double qf = QINREAD(br);
    const double qs = QSTRIN(br);
    const double q = qf + qs;
    if (q > 0.0) {
      QIN(br) = q;
      TIN(br) = (TINREAD(br) * qf + TSTRIN(br) * qs) / q;
      for (int n = 1; n <= NACTIVE; ++n) {
        const int c = CNLIST(n);
        CIN(c, br) = (CINREAD(c, br) * qf + CBRWORK1(c, br) * qs) / q;
      }
      fill_inflow_column(i0, kt, kb, TIN(br), [br](int c) { return CIN(c, br); });
    } else {
      QIN(br) = 0.0;
      TIN(br) = TINREAD(br);
      fill_inflow_column(i0, kt, kb, TINREAD(br), [br](int c) { return CINREAD(c, br); });
    }
  } else if (UPINTFLAG2(br)) {
    // The inflow is the outlet outflow of the branches routed into this one.
    TIN(br) = TSTRIN(br);
    QIN(br) = QSTRIN(br);
    for (int n = 1; n <= NACTIVE; ++n) {
      const int c = CNLIST(n);
      CIN(c, br) = CBRWORK1(c, br);
    }
    fill_inflow_column(i0, kt, kb, TIN(br), [br](int c) { return CIN(c, br); });
  } else {
    // The branch continues another: its boundary column repeats the other's
    // current last segment.
    const int j = UPJOINBR(br);
    if (j >= 1 && branch_in_waterbody(j, w)) {
      const int js = UPJUNCSEG(br);
      const int kbj = KBOT(js);
      TIN(br) = T2(kt, js);
      for (int n = 1; n <= NACTIVE; ++n) {
        const int c = CNLIST(n);
        CIN(c, br) = CONCOLD(kt, js, c);
      }
      for (int k = kt; k <= kb; ++k) {
        const int ks = std::min(k, kbj);
        T2(k, i0) = T2(ks, js);
        TOLD(k, i0) = T2(ks, js);
        for (int n = 1; n <= NACTIVE; ++n) {
          const int c = CNLIST(n);
          set_all_levels(k, i0, c, CONCOLD(ks, js, c));
        }
      }
    } else if (branch_of_other_waterbody(j, w)) {
      // A continued branch of another waterbody: the column from the layers of its
      // last segment that overlap the branch's own.
      upstream_connection_head();
      TIN(br) = T2(kt, i0);
      for (int n = 1; n <= NACTIVE; ++n) {
        const int c = CNLIST(n);
        CIN(c, br) = CONCNEW(kt, i0, c);
      }
    }
  }
}

void outlet_boundary(int br, int kt, int id) {
  const int i1 = id + 1;
  const int kb = KBOT(id);
  if (PBACKON(br)) {
    fill_inflow_column(i1, kt, kb, PBACKT(br), [br](int c) { return PBACKC(c, br); });
    return;
  }
  for (int k = kt; k <= kb; ++k) {
    T2(k, i1) = TOLD(k, id);
    TOLD(k, i1) = TOLD(k, id);
    for (int n = 1; n <= NACTIVE; ++n) {
      const int c = CNLIST(n);
      CONCOLD(k, i1, c) = CONCOLD(k, id, c);
    }
  }
}

void upstream_head(int w, int br, int kt, int iu) {
  const int i0 = iu - 1;
  const int kb = KBOT(i0);
  if (UHEAD(br)) {
    const int j = UPJOINBR(br);
    if (j >= 1 && branch_in_waterbody(j, w)) {
      copy_junction_column(i0, UPJUNCSEG(br), kt, kb);
    } else if (branch_of_other_waterbody(j, w)) {
      // A level from another waterbody: the column from the overlapping layers.
      upstream_connection_head();
      connected_column_densities(i0, kt, kb);
    }
  } else if (UHEADEXT(br)) {
    fill_head_file_column(i0, br, kt, kb, UHTPROF, UHCPROF);
  }
}

void downstream_head(int w, int br, int kt, int id) {
  const int i1 = id + 1;
  const int kb = KBOT(i1);
  if (DHEAD(br)) {
    const int j = DNJOINBR(br);
    if (j >= 1 && branch_in_waterbody(j, w)) {
      copy_junction_column(i1, DNJUNCSEG(br), kt, kb);
    } else if (branch_of_other_waterbody(j, w)) {
      downstream_connection_head();
      // Over the layers of the last segment, which the connected column was written over.
      connected_column_densities(i1, kt, KBOT(id));
    }
  } else if (DHEADEXT(br)) {
    fill_head_file_column(i1, br, kt, kb, DHTPROF, DHCPROF);
  }
}

}  // namespace

void update_junction_segments(int b) {
  const int ju = UPJOINBR(b);
  const int jd = DNJOINBR(b);
  const int c3 = BRCARD3(b);
  const int c4 = BRCARD4(b);
  UPJUNCSEG(b) = c3 > 0 && ju >= 1 && ju <= NBRAN ? std::max(c3, CUS(ju)) : std::max(c3, 0);
  DNJUNCSEG(b) = c4 > 0 && jd >= 1 && jd <= NBRAN ? std::max(c4, CUS(jd)) : c4;
}

void update_junction_segments() {
  for (int b = 1; b <= NBRAN; ++b) update_junction_segments(b);
}

void branch_boundary_values() {
  const int w = LWB;
  const int br = LBR;
  const int kt = KT;
  update_junction_segments(br);
  const int iu = CUS(br);
  const int id = DSEG(br);
  SEGUP = iu;
  SEGDN = id;
  HYDSEGUP = iu;
  HYDSEGDN = id;

  if (QINON(br)) upstream_flow_boundary(w, br, kt, iu);
  if (STRON(br)) outlet_boundary(br, kt, id);
  if (UPHEADANY(br)) {
    HYDSEGUP = iu - 1;
    upstream_head(w, br, kt, iu);
  }
  if (DNHEADANY(br)) {
    HYDSEGDN = id + 1;
    downstream_head(w, br, kt, id);
  }
}

}  // namespace veldra
