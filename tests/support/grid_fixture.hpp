// Grid fixture: a model of one waterbody with one branch, allocated through the model
// storage with small counts and with its grid filled by hand the way the initial grid
// geometry builds it (flat branch, boundary segments copying their neighbours).
//
//   BranchGrid g;
//   g.seglen = {100, 120, 90};         // three active segments, 2..4
//   g.hlay = {1, 1, 1, 1, 1, 1};       // NLAY = 6, surface layer 2, bottom layer 5
//   build_branch_grid(g);
//
// Segments: 1 is the upstream boundary segment, 2..N+1 the active ones (USEG, DSEG), N+2
// the downstream boundary segment. Layers: 1 above the grid, KT = g.kt the surface layer,
// bottom layers from g.kbot (default NLAY-1). Header-only so that the benchmarks use it too.
#pragma once

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "state/model_state.hpp"
#include "support/model_storage.hpp"

namespace veldra::test {

struct BranchGrid {
  std::vector<double> seglen;  // length of every active segment, m
  std::vector<double> hlay;    // thickness of every layer 1..NLAY, m
  std::vector<int> kbot;       // bottom layer of every active segment (empty: NLAY-1)
  std::vector<double> zdrop;   // Z of every active segment, m (empty: 0)
  std::function<double(int k, int i)> width;  // width of active cell (k, i), m (empty: 10)
  int kt = 2;                                 // surface layer
};

inline int first_segment() { return USEG(1); }
inline int last_segment() { return DSEG(1); }

// Area of cell (k, i) across the flow at the current level (surface cell: BHKT1).
inline double cell_area(int k, int i) { return k == KTSURF(1) ? BHKT1(i) : BH(k, i); }

// The same at the start of the step (surface cell: BHKT1OLD).
inline double cell_area_old(int k, int i) { return k == KTSURF(1) ? BHKT1OLD(i) : BH(k, i); }

// Area of the right-hand face of cell (k, i) at the current level.
inline double face_area(int k, int i) { return k == KTSURF(1) ? BHRKT1(i) : BHFACE(k, i); }

// Recomputes the face bottoms and one-layer flags after bottom layers have changed.
inline void update_bottom_faces() {
  const int iu = USEG(1), id = DSEG(1);
  KBOT(iu - 1) = KBOT(iu);
  KBOT(id + 1) = KBOT(id);
  for (int i = iu - 1; i <= id; ++i) KBFACE(i) = std::min(KBOT(i), KBOT(i + 1));
  KBFACE(id + 1) = KBFACE(id);
  for (int i = iu; i <= id; ++i) ONELAYER(i) = KBOT(i) == KTSURF(1);
}

// Makes `kt` the surface layer of the branch and sets the surface-cell values of every
// segment from Z (the old and current levels alike), as the grid set-up does.
inline void set_surface_layer(int kt) {
  const int iu = USEG(1), id = DSEG(1);
  KTSURF(1) = kt;
  KT = kt;
  for (int i = iu - 1; i <= id + 1; ++i) {
    const double h = HLAY(kt, 1) - Z(i);
    HKTSEG(i) = h;
    HKTSEG2(i) = h;
    DZKTSEG(i) = (h + HLAY(kt + 1, 1)) / 2.0;
    KTSEG(i) = kt;
    BHKT1OLD(i) = h * BWIDTH(kt, i);
    BHKT1(i) = BHKT1OLD(i);
    BKTSEG(i) = BWIDTH(kt, i);
    VOLKTSEG(i) = BHKT1OLD(i) * SEGLEN(i);
  }
  for (int i = iu - 1; i <= id; ++i) {
    HKTFACE(i) = (HKTSEG(i) + HKTSEG(i + 1)) / 2.0;
    BHRKT1OLD(i) = (BHKT1OLD(i) + BHKT1OLD(i + 1)) / 2.0;
  }
  HKTFACE(id + 1) = HKTSEG(id + 1);
  BHRKT1OLD(id + 1) = BHKT1OLD(id + 1);
  for (int i = iu - 1; i <= id + 1; ++i) BHRKT1(i) = BHRKT1OLD(i);
  for (int i = iu; i <= id; ++i) ONELAYER(i) = KBOT(i) == kt;
}

// Allocates the model storage for the branch and fills its grid.
inline void build_branch_grid(const BranchGrid& g) {
  const int n = static_cast<int>(g.seglen.size());
  const int nlay = static_cast<int>(g.hlay.size());
  if (n < 1 || nlay < g.kt + 2 || g.kt < 2) throw std::invalid_argument("grid too small");

  allocate_model({.NWBOD = 1, .NBRAN = 1, .NSEG = n + 2, .NLAY = nlay, .MXBSTR = 1, .NGENC = 1});

  const int iu = 2, id = n + 1, kt = g.kt;
  BRFIRST(1) = 1;
  BRLAST(1) = 1;
  USEG(1) = iu;
  DSEG(1) = id;
  CUS(1) = iu;
  BRCOS(1) = 1.0;
  NLAYMIN(1) = 1;
  KTSURF(1) = kt;

  for (int k = 1; k <= nlay; ++k) HLAY(k, 1) = g.hlay[k - 1];
  for (int k = 1; k <= nlay - 1; ++k) HLAYAVG(k, 1) = (HLAY(k, 1) + HLAY(k + 1, 1)) / 2.0;

  for (int i = iu; i <= id; ++i) {
    SEGLEN(i) = g.seglen[i - iu];
    KBOT(i) = g.kbot.empty() ? nlay - 1 : g.kbot[i - iu];
    Z(i) = g.zdrop.empty() ? 0.0 : g.zdrop[i - iu];
  }
  SEGLEN(iu - 1) = SEGLEN(iu);
  SEGLEN(id + 1) = SEGLEN(id);
  Z(iu - 1) = Z(iu);
  Z(id + 1) = Z(id);
  update_bottom_faces();
  for (int i = iu - 1; i <= id; ++i) SEGDIST(i) = (SEGLEN(i) + SEGLEN(i + 1)) / 2.0;
  SEGDIST(id + 1) = SEGLEN(id);

  // Widths: the given ones down to the bottom, the bottom width below it (flat branch),
  // layer 1 as layer 2; the boundary segments copy their neighbours.
  for (int i = iu; i <= id; ++i) {
    for (int k = 2; k <= KBOT(i); ++k) BWIDTH(k, i) = g.width ? g.width(k, i) : 10.0;
    for (int k = KBOT(i) + 1; k <= nlay; ++k) BWIDTH(k, i) = BWIDTH(KBOT(i), i);
    BWIDTH(1, i) = BWIDTH(2, i);
  }
  for (int k = 1; k <= nlay; ++k) {
    BWIDTH(k, iu - 1) = BWIDTH(k, iu);
    BWIDTH(k, id + 1) = BWIDTH(k, id);
  }

  for (int i = iu - 1; i <= id + 1; ++i) {
    for (int k = 1; k <= nlay - 1; ++k) {
      BH(k, i) = BWIDTH(k, i) * HLAY(k, 1);
      BFACEV(k, i) = (BWIDTH(k, i) + BWIDTH(k + 1, i)) / 2.0;
      VOLCELL(k, i) = BH(k, i) * SEGLEN(i);
    }
    BH(nlay, i) = BH(nlay - 1, i);
  }
  for (int i = iu - 1; i <= id; ++i) {
    for (int k = 1; k <= nlay; ++k) {
      BWFACE(k, i) = (BWIDTH(k, i) + BWIDTH(k, i + 1)) / 2.0;
      BHFACE(k, i) = (BH(k, i) + BH(k, i + 1)) / 2.0;
    }
  }
  for (int k = 1; k <= nlay - 1; ++k) {
    BWFACE(k, id + 1) = BWIDTH(k, id + 1);
    BHFACE(k, id + 1) = BH(k, id + 1);
  }
  set_surface_layer(kt);

  UPWINDON(1) = false;
  ULTIMATEON(1) = false;
  WBR20B(1) = 0.0;
  LWB = 1;
  LBR = 1;
  KT = kt;
  SEGUP = CUS(1);
  SEGDN = DSEG(1);
}

// Sets the vertical velocities of the active columns from the horizontal velocities U and
// the cell sources QCELL so that every cell below the surface keeps its volume, and the new
// surface-cell areas BHKT1 from what the surface cell gains in a step of `dlt`. Faces beyond
// the active ends and rows below KBFACE count as closed whatever U holds there.
inline void close_continuity(double dlt) {
  const int kt = KTSURF(1), iu = CUS(1), id = DSEG(1);
  for (int i = iu; i <= id; ++i) {
    const double len = SEGLEN(i);
    auto net_inflow = [&](int k) {
      double q = QCELL(k, i);
      if (i > iu && k <= KBFACE(i - 1)) q += U(k, i - 1) * face_area(k, i - 1);
      if (i < id && k <= KBFACE(i)) q -= U(k, i) * face_area(k, i);
      return q;
    };
    const int kb = KBOT(i);
    for (int k = kb; k <= NLAY; ++k) WVEL(k, i) = 0.0;
    for (int k = kb; k > kt; --k)
      WVEL(k - 1, i) = (WVEL(k, i) * BFACEV(k, i) * len - net_inflow(k)) / (BFACEV(k - 1, i) * len);
    BHKT1(i) = BHKT1OLD(i) + dlt * (net_inflow(kt) - WVEL(kt, i) * BFACEV(kt, i) * len) / len;
  }
}

}  // namespace veldra::test
