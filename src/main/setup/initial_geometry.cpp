// The initial grid: elevations of every layer interface, the surface layer
// and water-surface deviation, the bottom layers, the active upstream
// segments, the widths of the boundary columns, and every area, volume and
// depth the first step starts from.
//
// Z(I) is the depth of the water surface below the top of the surface layer
// KT of the waterbody, along the slope and positive downwards (negative when
// the water stands above the top of KT); the surface cell of segment I runs
// from the water surface down to the bottom of layer KT.
//
// On a restart KTSURF, KTSEG, Z and IZLOW are the restored ones; everything
// else is rebuilt from them.
#include <algorithm>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "state/branch_loops.hpp"
#include "main/input/control_cards.hpp"
#include "main/input/control_input.hpp"
#include "main/setup/initial_setup.hpp"
#include "main/setup/initial_state.hpp"
#include "main/step/pressure_wind.hpp"
#include "state/model_state.hpp"
#include "transport/transport.hpp"

namespace veldra {

namespace {

[[noreturn]] void refuse_segment(int w, int i, const std::string& what) {
  fatal_input("Fatal error: file \"" + std::string(GEOFILE(w).trimmed()) + "\", waterbody " +
              std::to_string(w) + ", segment " + std::to_string(i) + ": " + what);
}

// Top elevation of the bottom layer of segment i; a column without an
// active layer (KBOT below 1) is read at layer 1.
double bottom_layer_top(int i) { return ELTOP(std::max(KBOT(i), 1), i); }

// ---- step 2: layer elevations

void layer_elevations() {
  ELEVDONE.fill(0);
  for (LWB = 1; LWB <= NWBOD; ++LWB) {
    const int w = LWB;
    if (FLATWB(w)) {
      for (int i = USEG(BRFIRST(w)) - 1; i <= DSEG(BRLAST(w)) + 1; ++i) {
        ELTOP(NLAY, i) = WBELBOT(w);
        for (int k = NLAY - 1; k >= 1; --k) ELTOP(k, i) = ELTOP(k + 1, i) + HLAY(k, w);
      }
    } else {
      sloped_elevation_walk();
    }
  }
}

// ---- step 4: surface and bottom layers

// Fresh run: the first layer from 2 down whose top lies at or below the
// water surface.
int surface_search_layer(int w, int i) {
  for (int k = 2; k <= NLAY; ++k)
    if (ELTOP(k, i) <= ELWS(i)) return k;
  refuse_segment(w, i,
                 "the initial water surface ELWS = " + cards::show(ELWS(i)) +
                     " lies below the top of the grid's bottom layer NLAY = " +
                     std::to_string(NLAY) + " at " + cards::show(ELTOP(NLAY, i)));
}

// The last layer of the unbroken run of wet layers from layer 2; a column
// whose layer 2 is dry keeps its bottom layer.
void find_bottom_layer(int w, int i) {
  if (BWIDTH(NLAY, i) > 0.0)
    refuse_segment(w, i,
                   "the width BWIDTH = " + cards::show(BWIDTH(NLAY, i)) + " of layer NLAY = " +
                       std::to_string(NLAY) +
                       " is above 0 (the bottom layer of the grid holds no water)");
  if (!(BWIDTH(2, i) > 0.0)) return;
  int kb = 2;
  while (kb + 1 <= NLAY - 1 && BWIDTH(kb + 1, i) > 0.0) ++kb;
  KBOT(i) = kb;
}

void surface_and_bottom_layers(std::vector<int>& k0) {
  for (int w = 1; w <= NWBOD; ++w) {
    LWB = w;
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      for (int i = USEG(b) - 1; i <= DSEG(b) + 1; ++i) {
        if (!RSTREAD) {
          const int top = surface_search_layer(w, i);
          k0[static_cast<std::size_t>(i)] = top;
          Z(i) = (ELTOP(top, i) - ELWS(i)) / BRCOS(b);
          if (ZLOW(w) < Z(i)) IZLOW(w) = i;
          ZLOW(w) = std::max(ZLOW(w), Z(i));
          KTSURF(w) = std::max({KTSURF(w), 2, top});
          KTSEG(i) = std::max(2, top - 1);
        }
        find_bottom_layer(w, i);
        KBMAX(w) = std::max(KBMAX(w), KBOT(i));
      }
      KBOT(USEG(b) - 1) = KBOT(USEG(b));
      KBOT(DSEG(b) + 1) = KBOT(DSEG(b));
    }
  }
  for (int i = 1; i <= NSEG; ++i) KBOTORIG(i) = KBOT(i);

  for (int w = 1; w <= NWBOD; ++w) {
    LWB = w;
    KT = KTSURF(w);
    if (!RSTREAD) {
      // Z measured from the top of KT: the layers K0 .. KT-1 lie between.
      for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
        for (int i = USEG(b) - 1; i <= DSEG(b) + 1; ++i)
          for (int k = k0[static_cast<std::size_t>(i)]; k <= KT - 1; ++k) Z(i) -= HLAY(k, w);
      // Water standing high above the top of KT: the surface layer starts
      // one layer up (once; later rises add layers during the run).
      if (!VPRFWB(w) && KT > 2 && ZLOW(w) < -0.8 * HLAY(KT - 1, w)) {
        KTSURF(w) = KT - 1;
        for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
          for (int i = USEG(b) - 1; i <= DSEG(b) + 1; ++i) Z(i) += HLAY(KTSURF(w), w);
      }
    }
    const int d = DSEG(BRLAST(w));
    ELKT(w) = ELTOP(KTSURF(w), d) - Z(d) * BRCOS(BRLAST(w));
  }
}

// A width that grows with depth (an overhanging bank) is kept as read but
// warned of, once per segment: what settles or sinks in such a column meets
// a cell wider than the one it leaves.
void warn_of_widths_growing_with_depth() {
  for (int w = 1; w <= NWBOD; ++w)
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
      for (int i = USEG(b); i <= DSEG(b); ++i)
        for (int k = 2; k < KBOT(i); ++k) {
          if (!(BWIDTH(k + 1, i) > BWIDTH(k, i))) continue;
          write_startup_warning(
              "Warning: file \"" + std::string(GEOFILE(w).trimmed()) + "\", waterbody " +
              std::to_string(w) + ", segment " + std::to_string(i) +
              ": the width grows with depth, from " + cards::show(BWIDTH(k, i)) +
              " m in layer " + std::to_string(k) + " to " + cards::show(BWIDTH(k + 1, i)) +
              " m in layer " + std::to_string(k + 1));
          break;
        }
}

// ---- step 6: active upstream segments, junctions, faces

// The bottom layer of a boundary column joined to segment j of a branch of
// another waterbody: as deep as the joined column's bottom layer reaches
// at segment ic.
int joined_bottom_layer(int j, int ic) {
  const double e = bottom_layer_top(j);
  if (bottom_layer_top(ic) >= e) return KBOT(ic);
  for (int k = KT; k <= KBOT(ic); ++k)
    if (ELTOP(k, ic) <= e) return k;
  return -1;  // none: unchanged
}

int junction_branch(int b, const char* field, int s) {
  const int j = branch_holding_segment(s);
  if (j == 0)
    cards::refuse_control_input(
        "card 12, branch " + std::to_string(b),
        std::string(field) + " = " + std::to_string(s) + " lies in no branch");
  return j;
}

void active_segments_and_faces() {
  for (int w = 1; w <= NWBOD; ++w) {
    LWB = w;
    KT = KTSURF(w);
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      LBR = b;
      SEGUP = USEG(b);
      SEGDN = DSEG(b);
      CUS(b) = USEG(b);
      for (int i = USEG(b); i <= DSEG(b); ++i) {
        ONELAYER(i) = KBOT(i) == KT;
        if (KBOT(i) - KT < NLAYMIN(b) - 1) CUS(b) = i + 1;
      }
      // Fewer than two active segments (or a surface layer with no water
      // layer below it) leave nothing to compute.
      if (CUS(b) > DSEG(b) - 1 || KT >= NLAY) insufficient_segments_stop();

      if (UHEADEXT(b)) KBOT(CUS(b) - 1) = KBOT(CUS(b));
      if (DHEADEXT(b)) KBOT(DSEG(b) + 1) = KBOT(DSEG(b));

      if (ANYTRIB)
        for (int t = 1; t <= NTRIB; ++t)
          if (USEG(b) <= ITR(t) && ITR(t) <= DSEG(b)) TRBR(t) = b;
      if (ANYWDRAW)
        for (int v = 1; v <= NWDRAW; ++v)
          if (USEG(b) <= IWD(v) && IWD(v) <= DSEG(b)) WDBR(v) = b;

      if (UHEAD(b) || (UPINTERNAL(b) && UPFLOWJOIN(b)))
        UPJOINBR(b) = junction_branch(b, "BRCARD3", BRCARD3(b));
      if (DHEAD(b)) DNJOINBR(b) = junction_branch(b, "BRCARD4", BRCARD4(b));

      if (UHEAD(b)) {
        const int j = BRCARD3(b), ic = CUS(b);
        if (branch_in_waterbody(UPJOINBR(b), w)) {
          KBOT(ic - 1) = std::min(KBOT(j), KBOT(ic));
        } else {
          const int k = joined_bottom_layer(j, ic);
          if (k >= 0) KBOT(ic - 1) = k;
        }
      }
      if (DHEAD(b)) {
        const int j = BRCARD4(b), d = DSEG(b);
        if (branch_in_waterbody(DNJOINBR(b), w)) {
          KBOT(d + 1) = std::min(KBOT(j), KBOT(d));
        } else {
          const int k = joined_bottom_layer(j, d);
          if (k >= 0) KBOT(d + 1) = k;
        }
      }

      SEGLEN(USEG(b) - 1) = SEGLEN(USEG(b));
      SEGLEN(DSEG(b) + 1) = SEGLEN(DSEG(b));
      for (int i = USEG(b) - 1; i <= DSEG(b); ++i) {
        SEGDIST(i) = (SEGLEN(i) + SEGLEN(i + 1)) / 2.0;
        KBFACE(i) = std::min(KBOT(i), KBOT(i + 1));
      }
      KBFACE(DSEG(b) + 1) = KBFACE(DSEG(b));
      SEGDIST(DSEG(b) + 1) = SEGLEN(DSEG(b));

      for (int i = USEG(b); i <= DSEG(b); ++i) {
        SEGLENMIN = std::min(SEGLENMIN, SEGLEN(i));
        SEGLENMAX = std::max(SEGLENMAX, SEGLEN(i));
      }
    }
  }
}

// ---- step 7: widths outside the water column

void widths_below_bottom() {
  for (int w = 1; w <= NWBOD; ++w) {
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      for (int i = USEG(b) - 1; i <= DSEG(b) + 1; ++i) {
        // A column without an active layer keeps its widths as read.
        if (KBOT(i) < 2) continue;
        BWIDTH(1, i) = BWIDTH(2, i);
        const double width = BRSLOPE(b) == 0.0 ? BWIDTH(KBOT(i), i) : 0.01;
        for (int k = KBOT(i) + 1; k <= NLAY; ++k) BWIDTH(k, i) = width;
      }
    }
  }
}

// ---- step 8: boundary widths, areas, volumes and depths

// One boundary column joined to segment j of another waterbody's branch jb.
// `up`: the upstream boundary column u next to segment s (else the
// downstream one). Sets the widths of layers 1 .. NLAY-1 of u that overlap
// the joined column, and ends the column where the joined one has no water.
void joined_boundary_widths(bool up, int w, int b, int u, int s, int j, int jb) {
  const double a = 0.5 * SEGLEN(s) * BRSIN(b);
  const double c = 0.5 * SEGLEN(j) * BRSIN(jb);
  const double shift = up ? a : -a;
  auto e = [&](int m) { return up ? ELTOP(m, j) - c : ELTOP(m, j) + c; };
  for (int k = 1; k <= NLAY - 1; ++k) {
    BWIDTH(k, u) = BWIDTH(k, s);
    const double t = ELTOP(k, s) + shift;
    const double bot = ELTOP(k + 1, s) + shift;
    if (t >= e(2)) {
      BWIDTH(k, u) = BWIDTH(2, j);
      continue;
    }
    int m = 0;
    for (int mm = 2; mm <= NLAY - 1 && m == 0; ++mm) {
      const bool in = up ? (e(mm + 1) <= t && t < e(mm)) : (e(mm + 1) < t && t <= e(mm));
      if (in) m = mm;
    }
    bool ends = false;
    if (m > 0) {
      if (m > KBOT(j)) {
        // The joined column has no water at this depth.
        KBOT(u) = k - 1;
        if (up)
          KBFACE(u) = std::min(KBOT(s), k - 1);
        else
          KBFACE(s) = std::min(KBOT(s), k - 1);
        ends = true;
      } else if (bot >= e(m + 1)) {
        BWIDTH(k, u) = BWIDTH(m, j);
      } else {
        // Overlap-weighted mean over the joined layers the layer spans.
        double top = t, sum = 0.0;
        for (int l = m; l <= NLAY - 1; ++l) {
          const bool last = bot >= e(l + 1);
          const double lb = last ? bot : e(l + 1);
          sum += (top - lb) * BWIDTH(l, j);
          top = lb;
          if (last) break;
        }
        BWIDTH(k, u) = sum / HLAY(k, w);
      }
    }
    // Layer 1 has no layer above it and keeps the width found.
    if (k > 1) {
      if (ELTOP(NLAY, j) > ELTOP(k, s)) BWIDTH(k, u) = BWIDTH(k - 1, u);
      if (BWIDTH(k, u) == 0.0) BWIDTH(k, u) = BWIDTH(k - 1, u);
    }
    if (ends) break;
  }
}

void boundary_widths(bool up, int w, int b) {
  const int u = up ? USEG(b) - 1 : DSEG(b) + 1;
  const int s = up ? USEG(b) : DSEG(b);
  const bool joined = up ? (UHEAD(b) || UPFLOWJOIN(b)) : DHEAD(b);
  if (!joined) {
    for (int k = 1; k <= NLAY - 1; ++k) BWIDTH(k, u) = BWIDTH(k, s);
    return;
  }
  const int j = up ? BRCARD3(b) : BRCARD4(b);
  const int jb = up ? UPJOINBR(b) : DNJOINBR(b);
  if (branch_in_waterbody(jb, w)) {
    for (int k = 1; k <= NLAY - 1; ++k) BWIDTH(k, u) = BWIDTH(k, j);
    return;
  }
  joined_boundary_widths(up, w, b, u, s, j, jb);
}

void areas_volumes_depths() {
  for (int w = 1; w <= NWBOD; ++w) {
    LWB = w;
    KT = KTSURF(w);
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      LBR = b;
      // The active range as the time step sees it: its boundary segments are CUS-1 and
      // DSEG+1 (the head-boundary surface cell below reads it).
      SEGUP = CUS(b);
      SEGDN = DSEG(b);
      boundary_widths(true, w, b);
      boundary_widths(false, w, b);

      const int first = USEG(b) - 1, last = DSEG(b) + 1;
      for (int i = first; i <= last; ++i) {
        for (int k = 1; k <= NLAY - 1; ++k) {
          BH(k, i) = BWIDTH(k, i) * HLAY(k, w);
          BFACEV(k, i) = (BWIDTH(k, i) + BWIDTH(k + 1, i)) / 2.0;
        }
        BH(NLAY, i) = BH(NLAY - 1, i);
      }

      for (int i = first; i <= last; ++i) {
        const double h = HLAY(KT, w) - Z(i);
        HKTSEG(i) = h;
        if (KTSEG(i) == KT) {
          BHKT1OLD(i) = h * BWIDTH(KT, i);
        } else {
          // The part of layer KTSEG below the water surface, then the
          // whole layers KTSEG+1 .. KT.
          double area = (ELTOP(KT, i) - Z(i) * BRCOS(b) - ELTOP(KTSEG(i) + 1, i)) / BRCOS(b) *
                        BWIDTH(KTSEG(i), i);
          for (int k = KTSEG(i) + 1; k <= KT; ++k) area += BH(k, i);
          BHKT1OLD(i) = area;
        }
        BHKT1(i) = BHKT1OLD(i);
        BKTSEG(i) = BHKT1OLD(i) / h;
        // A head-boundary segment whose level lies below the bottom of layer KT: from its
        // limited cell, as in every step.
        DZKTSEG(i) = surface_centre_distance(i, SurfaceLevel::step_start);
      }

      for (int i = first; i <= DSEG(b); ++i) {
        HKTFACE(i) = surface_face_thickness(i, SurfaceLevel::step_start);
        BHRKT1OLD(i) = surface_face_area(i, SurfaceLevel::step_start);
        for (int k = 1; k <= NLAY; ++k) {
          BWFACE(k, i) = (BWIDTH(k, i) + BWIDTH(k, i + 1)) / 2.0;
          BHFACE(k, i) = (BH(k, i) + BH(k, i + 1)) / 2.0;
        }
      }
      HKTFACE(last) = surface_face_thickness(last, SurfaceLevel::step_start);
      BHRKT1OLD(last) = surface_face_area(last, SurfaceLevel::step_start);
      for (int k = 1; k <= NLAY - 1; ++k) {
        BWFACE(k, last) = BWIDTH(k, last);
        BHFACE(k, last) = BH(k, last);
        HLAYAVG(k, w) = (HLAY(k, w) + HLAY(k + 1, w)) / 2.0;
      }

      for (int i = UPHEADANY(b) ? first : USEG(b); i <= DSEG(b); ++i) {
        VOLKTSEG(i) = BHKT1OLD(i) * SEGLEN(i);
        for (int k = 1; k <= NLAY - 1; ++k) VOLCELL(k, i) = BH(k, i) * SEGLEN(i);
        const double h = HKTSEG(i);
        DEPTHBOT(KT, i) = h;
        DEPTHMID(KT, i) = h / 2.0;
        DEPTHBOT(KT + 1, i) = h + HLAY(KT + 1, w);
        DEPTHMID(KT + 1, i) = h / 2.0 + (h + HLAY(KT + 1, w)) / 2.0;
        for (int k = KT + 2; k <= NLAY; ++k) {
          DEPTHBOT(k, i) = DEPTHBOT(k - 1, i) + HLAY(k, w);
          DEPTHMID(k, i) = DEPTHMID(k - 1, i) + (HLAY(k - 1, w) + HLAY(k, w)) / 2.0;
        }
      }
    }
  }
  for (int i = 1; i <= NSEG; ++i) {
    HKTSEG2(i) = HKTSEG(i);
    BHKT1(i) = BHKT1OLD(i);
    BHRKT1(i) = BHRKT1OLD(i);
  }
}

// ---- steps 10 to 14

void junctions_counts_and_factors() {
  for (int b = 1; b <= NBRAN; ++b) {
    if (BRCARD4(b) <= 0) continue;
    const int j = junction_branch(b, "BRCARD4", BRCARD4(b));
    if (CUS(j) > BRCARD4(b)) DNJOINSEG(b) = CUS(j);
  }

  int cells = 0;
  for (int w = 1; w <= NWBOD; ++w) {
    KT = KTSURF(w);
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      for (int i = CUS(b); i <= DSEG(b); ++i) {
        const int n = KBOT(i) - KT + 1;
        if (n > 0) cells += n;
      }
      NCELLACT = cells;
      NCELLMAX = cells;
      NCELLMIN = cells;
      for (int i = USEG(b); i <= DSEG(b); ++i) DISTUP(i, b) = DISTUP(i - 1, b) + SEGLEN(i);
      for (int i = DSEG(b); i >= USEG(b); --i) DISTDN(i, b) = DISTDN(i + 1, b) + SEGLEN(i);
    }
  }

  for (int w = 1; w <= NWBOD; ++w)
    for (int i = 1; i <= SNAPNSEG(w); ++i) {
      const int s = SNAPSEG(i, w);
      if (s >= 1 && s <= NSEG) SNAPKBOTMAX(w) = std::max(SNAPKBOTMAX(w), KBOT(s));
    }

  for (int w = 1; w <= NWBOD; ++w)
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      for (int i = USEG(b); i <= DSEG(b); ++i) PGRADFAC(i) = 0.5 / (SEGDIST(i) * 1000.0);
      if (UPHEADANY(b)) PGRADFAC(USEG(b) - 1) = 0.5 / (SEGDIST(USEG(b)) * 1000.0);
    }
}

}  // namespace

void initialise_grid_geometry() {
  if (NWBOD > 0 && NLAY < 3)
    cards::refuse_control_input("card 2", "NLAY = " + std::to_string(NLAY) +
                                              ": the grid needs at least 3 layers (the top "
                                              "layer, a layer that holds water and the bottom "
                                              "layer)");

  layer_elevations();

  for (int w = 1; w <= NWBOD; ++w)
    for (int k = 1; k <= NLAY - 1; ++k) {
      LAYHMIN = std::min(LAYHMIN, HLAY(k, w));
      LAYHMAX = std::max(LAYHMAX, HLAY(k, w));
    }
  LAYHMAXSQ = LAYHMAX * LAYHMAX;

  std::vector<int> k0(static_cast<std::size_t>(NSEG) + 1, 0);
  surface_and_bottom_layers(k0);
  warn_of_widths_growing_with_depth();

  if (TRFBRDST > 0) TRFKBDST = std::min(TRFKBDST, KBOT(USEG(TRFBRDST)));

  active_segments_and_faces();
  widths_below_bottom();
  areas_volumes_depths();
  junctions_counts_and_factors();

  transport_interpolation_coefficients();
}

}  // namespace veldra
