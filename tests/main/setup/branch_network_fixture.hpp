// Branch-network fixture: one waterbody of one or more flat branches of uniform layers,
// allocated through the model storage and filled by hand the way the initial grid set-up
// does, for the tests of the sources and sinks, the branch boundary values and the
// withdrawal zone.
//
//   Network n;
//   n.branches = {{4}, {3}};      // branch 1: 4 active segments, branch 2: 3
//   n.ntrib = 2;
//   build_network(n);
//
// Each branch b has its upstream boundary segment, its active segments USEG(b)..DSEG(b)
// and its downstream boundary segment, numbered on from the previous branch. Layers: 1
// above the grid, the surface layer kt, bottom layers NLAY-1 (or the branch's own kbot).
// The grid bottom (bottom of layer NLAY) lies at elevation 0. Junction switches are left
// off; a test sets those it needs.
#pragma once

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "main/setup/initial_setup.hpp"
#include "physics/density.hpp"
#include "state/model_state.hpp"
#include "support/model_storage.hpp"

namespace veldra::test {

struct NetworkBranch {
  int segments = 3;      // active segments
  double seglen = 100.0;  // segment length, m
  int kbot = 0;          // bottom layer of every active segment (0: NLAY-1)
};

struct Network {
  std::vector<NetworkBranch> branches{NetworkBranch{}};
  std::vector<double> hlay{1, 1, 1, 1, 1, 1, 1};  // NLAY thicknesses, m
  int kt = 2;                                     // surface layer
  double z = 0.0;                                 // Z of every segment, m
  // Width of cell (k, i) of branch b (empty: 10 m).
  std::function<double(int b, int k, int i)> width;
  int ntrib = 0;
  int nwdraw = 0;
  int mxbstr = 1;
  int ngenc = 1;
  int nssg = 0;
  double temperature = 10.0;  // uniform TOLD and T2, degC
};

// Surface-cell values of every segment of branch b from Z (old and current alike).
inline void set_network_surface(int b) {
  const int kt = KTSURF(1);
  for (int i = USEG(b) - 1; i <= DSEG(b) + 1; ++i) {
    const double h = HLAY(kt, 1) - Z(i);
    HKTSEG(i) = h;
    HKTSEG2(i) = h;
    KTSEG(i) = kt;
    BHKT1OLD(i) = h * BWIDTH(kt, i);
    BHKT1(i) = BHKT1OLD(i);
    BKTSEG(i) = BWIDTH(kt, i);
    VOLKTSEG(i) = BHKT1OLD(i) * SEGLEN(i);
    ELWS(i) = ELTOP(kt, i) - Z(i);
  }
  for (int i = USEG(b) - 1; i <= DSEG(b); ++i) BHRKT1OLD(i) = (BHKT1OLD(i) + BHKT1OLD(i + 1)) / 2.0;
  BHRKT1OLD(DSEG(b) + 1) = BHKT1OLD(DSEG(b) + 1);
  for (int i = USEG(b) - 1; i <= DSEG(b) + 1; ++i) BHRKT1(i) = BHRKT1OLD(i);
}

// Densities of every cell of branch b from its old temperature and contents.
inline void set_network_density(int b) {
  for (int i = USEG(b) - 1; i <= DSEG(b) + 1; ++i)
    for (int k = 1; k <= NLAY; ++k) RHOCELL(k, i) = water_density(TOLD(k, i), CONC(k, i, 1), 0.0);
}

inline void build_network(const Network& n) {
  const int nb = static_cast<int>(n.branches.size());
  const int nlay = static_cast<int>(n.hlay.size());
  if (nb < 1 || nlay < n.kt + 2 || n.kt < 2) throw std::invalid_argument("network too small");
  int nseg = 0;
  for (const auto& b : n.branches) nseg += b.segments + 2;

  allocate_model({.NWBOD = 1, .NBRAN = nb, .NSEG = nseg, .NLAY = nlay, .NTRIB = n.ntrib,
                  .MXBSTR = n.mxbstr, .NWDRAW = n.nwdraw, .NGENC = n.ngenc, .NSSG = n.nssg});
  create_outlet_structures();  // none listed: every slot empty

  LWB = 1;
  BRFIRST(1) = 1;
  BRLAST(1) = nb;
  KTSURF(1) = n.kt;
  FRESHWB(1) = true;
  for (int k = 1; k <= nlay; ++k) HLAY(k, 1) = n.hlay[k - 1];

  int next = 1;
  for (int b = 1; b <= nb; ++b) {
    const NetworkBranch& nbr = n.branches[b - 1];
    const int iu = next + 1;
    const int id = iu + nbr.segments - 1;
    next = id + 2;
    USEG(b) = iu;
    DSEG(b) = id;
    CUS(b) = iu;
    BRCOS(b) = 1.0;
    BRSIN(b) = 0.0;
    NLAYMIN(b) = 1;
    QINON(b) = true;
    STRON(b) = true;
    for (int i = iu - 1; i <= id + 1; ++i) {
      SEGLEN(i) = nbr.seglen;
      KBOT(i) = nbr.kbot > 0 ? nbr.kbot : nlay - 1;
      Z(i) = n.z;
      double top = 0.0;
      for (int k = nlay; k >= 1; --k) {
        top += HLAY(k, 1);
        ELTOP(k, i) = top;
      }
      for (int k = 1; k <= nlay; ++k) {
        const int ic = i < iu ? iu : i > id ? id : i;  // boundary columns copy their neighbours
        const int kw = k < 2 ? 2 : k > KBOT(i) ? KBOT(i) : k;
        BWIDTH(k, i) = n.width ? n.width(b, kw, ic) : 10.0;
        BH(k, i) = BWIDTH(k, i) * HLAY(k, 1);
        VOLCELL(k, i) = BH(k, i) * SEGLEN(i);
        TOLD(k, i) = n.temperature;
        T2(k, i) = n.temperature;
      }
    }
    for (int i = iu - 1; i <= id; ++i) {
      KBFACE(i) = std::min(KBOT(i), KBOT(i + 1));
      for (int k = 1; k <= nlay; ++k) BHFACE(k, i) = (BH(k, i) + BH(k, i + 1)) / 2.0;
    }
    KBFACE(id + 1) = KBOT(id + 1);
    for (int k = 1; k <= nlay; ++k) BHFACE(k, id + 1) = BH(k, id + 1);
    set_network_surface(b);
    set_network_density(b);
  }

  // Constituents 1 (dissolved solids) and 2 (a generic one) are active.
  NACTIVE = 2;
  CNLIST(1) = 1;
  CNLIST(2) = 2;
  NTRTOT = NTRIB;
  NWDTOT = NWDRAW;
  DLT = 60.0;
  LWB = 1;
  LBR = 1;
  KT = n.kt;
  SEGUP = CUS(1);
  SEGDN = DSEG(1);
}

}  // namespace veldra::test
