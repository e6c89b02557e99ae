// Adding and removing surface layers and upstream segments as the water rises
// and falls, once per accepted step, after the constituents are transported.
//
// For every waterbody: the lowest water surface (largest Z) of its active
// segments decides. When the water stands high enough above the top of the
// surface layer, a layer is added (KT moves up by one; the former surface cell
// becomes an ordinary cell under a thin new surface cell) and upstream segments
// that now hold enough layers return to the grid; this repeats while the water
// still stands high. When the water has fallen far enough into the surface
// layer, the layer is given up (KT moves down by one; what is left of the old
// surface cell merges into the cell below) and upstream segments that keep too
// few layers leave the grid; this repeats while the water still lies low.
//
// Guards of this implementation:
//  - the add block only ever moves the active upstream segment CUS upstream,
//    and never past the branch's last segment; the subtract block only ever
//    moves it downstream, so CUS never moves upstream over cleared cells;
//  - a division by the surface-cell thickness or by an area or width that is
//    not positive (a boundary column without water) keeps the old value;
//  - newly activated cells below the bottom layer of the old upstream segment
//    take the temperature and concentrations of that segment's bottom cell;
//  - a surface cell rebuilt over the whole width of layer KT (its column's
//    bottom lies at or above KT) does not count the layers above KT twice;
//  - the surface faces are rebuilt from the surface cells as the water-surface
//    stage builds them: a head-boundary segment whose imposed level lies below
//    the bottom of layer KT enters them with its limited cell, not with its
//    negative area.
//
// Balance accounts: the reference volume VOLREFB, heat HEATREFB and mass CMBRT
// of a branch follow the water that enters or leaves its active cells here.
// Segments returning to the grid bring their water, heat and mass in, segments
// leaving take theirs out. A one-layer column whose only cell is given up
// leaves on a flat branch (its water, heat and mass go at the merge); on a
// sloping branch it is lowered by one layer instead and keeps its water, so
// nothing goes at the merge, and what the lowering adds through the narrow
// width below its old bottom comes in. Raising a lowered bottom layer back
// drops that cell again, with its water, heat and mass, and its faces keep no
// flow.
#include <algorithm>
#include <string>

#include "core/edited_write.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "kinetics/kinetics.hpp"
#include "state/branch_loops.hpp"
#include "main/input/control_input.hpp"
#include "main/step/pressure_wind.hpp"
#include "main/step/time_step.hpp"
#include "physics/density.hpp"
#include "physics/shade.hpp"
#include "state/model_state.hpp"

namespace veldra {
namespace {

constexpr double kNewLayerViscosity = 1.4e-06;  // eddy viscosity of a new layer, m^2/s
constexpr double kNewEpiphyton = 0.01;          // epiphyton per volume of a new cell

// The message formats, compiled before the run starts.
const Format& kAddSegmentsFormat = Format::get("(/17X,2(A,I0))");
const Format& kAddLayerFormat = Format::get("(/1X,13('*'),A,I0,A,F0.3,A,I0,13('*'))");
const Format& kSubtractSegmentsFormat = Format::get("(/17X,A,I0,A,I0)");
const Format& kSubtractLayerFormat = Format::get("(/1X,13('*'),2(A,I0,A,F0.3),1X,13('*'))");
const Format& kBottomChangeFormat = Format::get("(2(A,I8),A,F0.3)");
const Format& kLowWaterFormat = Format::get("(A,I0,2(A,F0.3))");

// A grid-change line of the waterbody's snapshot listing: written only when the
// waterbody's snapshot output is on and its unit is open.
template <class... Items>
void write_grid_change(int w, const Format& format, const Items&... items) {
  if (!SNAPON(w)) return;
  const int u = SNAPUNIT(w);
  if (!unit_open(u)) return;
  write_edited(unit(u), format, items...);
}

// A line of the warning file; every warning sets WARNED.
template <class... Items>
void write_warning(const Format& format, const Items&... items) {
  if (unit_open(WRNUNIT)) write_edited(unit(WRNUNIT), format, items...);
  WARNED = true;
}

// num / den when den is positive, else the old value.
inline double divide_or_keep(double num, double den, double old) {
  return den > 0.0 ? num / den : old;
}

// Surface-cell area, width and thickness of column i whose water surface lies
// Z(i) below the top of layer kt, within layer KTSEG(i): the water of layer
// KTSEG(i) plus the whole layers KTSEG(i)+1 to kt. A column whose bottom layer
// lies at or above the surface layer (the test is on kt or on KTSEG(i), as the
// caller says) takes the width of layer kt over the whole surface-cell
// thickness instead, which already holds every layer down to the bottom of kt.
void set_surface_cell_from_level(int i, int b, int kt, bool full_width_test_on_kt) {
  const int w = LWB;
  HKTSEG2(i) = HLAY(kt, w) - Z(i);
  const int ks = KTSEG(i);
  const bool full = full_width_test_on_kt ? kt >= KBOT(i) : ks >= KBOT(i);
  double area;
  if (full) {
    area = BWIDTH(kt, i) * HKTSEG2(i);
  } else {
    const double cosine = BRCOS(b);
    const double bottom = ks + 1 <= NLAY ? ELTOP(ks + 1, i) : ELTOP(NLAY, i);
    area = (ELTOP(kt, i) - Z(i) * cosine - bottom) * BWIDTH(ks, i) / cosine;
    for (int k = ks + 1; k <= kt; ++k) area += BH(k, i);
  }
  BHKT1(i) = area;
  BKTSEG(i) = divide_or_keep(area, HKTSEG2(i), BKTSEG(i));
}

// Layer of column i that holds the water-surface elevation `level`: the layer
// above the first layer top at or below it, never above layer 2.
int layer_holding_level(int i, double level) {
  int k = 2;
  while (k <= NLAY && level < ELTOP(k, i)) ++k;
  return std::max(k - 1, 2);
}

// Water-surface elevation of column i of branch b with the surface in layer kt.
inline double surface_elevation(int i, int b, int kt) { return ELTOP(kt, i) - Z(i) * BRCOS(b); }

// Whether column i of a sloping branch, lowered below its original bottom
// layer KBOTORIG, would hold water at elevation `level` only below the bottom
// of that layer, in the cells that the lowering added (they are only the
// padded width wide). Such a column neither stays on the grid nor returns to
// it: with NLAYMIN = 1 the lowering would otherwise follow the water down
// however far it falls.
bool dry_above_lowered_bottom(int i, double level) {
  return KBOT(i) > KBOTORIG(i) && level < ELTOP(std::min(KBOTORIG(i) + 1, NLAY), i);
}

// Largest Z over the active segments of waterbody w.
double lowest_surface(int w) {
  double zlow = -1000.0;
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
    for (int i = CUS(b); i <= DSEG(b); ++i) zlow = std::max(zlow, Z(i));
  return zlow;
}

// Bottom layer of the new upstream boundary segment iu-1 of branch b after CUS
// has moved to iu.
void set_upstream_boundary_bottom(int w, int b, int iu) {
  if (UHEADEXT(b)) KBOT(iu - 1) = KBOT(iu);
  if (!UHEAD(b)) return;
  const int j = BRCARD3(b);
  if (j < 1 || j > NSEG) return;
  const int jb = UPJOINBR(b);
  if (branch_in_waterbody(jb, w)) {
    KBOT(iu - 1) = std::min(KBOT(j), KBOT(iu));
    return;
  }
  const double e = ELTOP(std::clamp(KBOT(j), 1, NLAY), j);
  int k0 = NLAY + 1;
  for (int k = std::max(KT, 1); k <= NLAY; ++k) {
    if (ELTOP(k, iu) <= e) {
      k0 = k;
      break;
    }
  }
  KBOT(iu - 1) = std::min(k0, KBOT(iu));
}

// Constituent mass of cell (k, i) of volume v that leaves the active grid,
// less what the step's sources added to it (the balances add the sources of
// active cells only).
inline double leaving_mass(int k, int i, int c, double v) {
  return CONCNEW(k, i, c) * v - (CKINSRC(k, i, c) * v + CEXTSRC(k, i, c)) * DLT;
}

void run_kinetic_rates() {
  thermal_rate_factors();
  process_rates();
}

// ---------------------------------------------------------------- adding

// Segments iu to CUS(b)-1 of branch b return to the grid, with the state of
// the old upstream segment. Their water surface, and that of the new boundary
// segment iu-1, stands at the elevation of that of the old upstream segment:
// on a sloping branch the tops of the layers rise upstream, and a copy of its
// Z would set the returning water higher by the slope times the distance, to
// drain at once and leave the grid again.
void activate_segments(int w, int b, int iu) {
  const int s = CUS(b);
  const int kt = KT;
  write_grid_change(w, kAddSegmentsFormat, " Add segments ", iu, " through ", s - 1);

  const double cosine = BRCOS(b);
  const double level = surface_elevation(s, b, kt);
  for (int i = iu - 1; i <= s - 1; ++i) {
    Z(i) = (ELTOP(kt, i) - level) / cosine;
    KTSEG(i) = layer_holding_level(i, level);
    set_surface_cell_from_level(i, b, kt, false);
    VOLKTSEG(i) = BHKT1(i) * SEGLEN(i);
    column_layer_depths(i, w, kt);
  }

  const int ks_bottom = KBOT(s);
  for (int i = iu; i <= s - 1; ++i) {
    LSG = i;
    ICEON(i) = ICEON(s);
    ICETH(i) = ICETH(s);
    if (SHADEDYN(i)) segment_shade_factor();
    const double len = SEGLEN(i);
    for (int k = kt; k <= KBOT(i); ++k) {
      const double area = k == kt ? BHKT1(i) : BH(k, i);
      const int ks = std::min(k, ks_bottom);  // source cell of the scalars
      DXCELL(k, i) = CELLBLOCK(k, i) ? 0.0 : WBR21B(w);
      T2(k, i) = T2(ks, s);
      TOLD(k, i) = T2(ks, s);
      U(k, i) = U(k, s);
      USAVE(k, i) = U(k, s);
      for (int j = 1; j <= NACTIVE; ++j) {
        const int c = CNLIST(j);
        const double cs = CONCNEW(ks, s, c);
        CONCNEW(k, i, c) = cs;
        CONC(k, i, c) = cs;
        CMBRT(c, b) += cs * len * area;
      }
      if (WQON)
        for (int d = 1; d <= NDERIV; ++d) DRVQTY(k, i, d) = DRVQTY(ks, s, d);
      for (int g = 1; g <= NEPIM; ++g) EPICONC(k, i, g) = kNewEpiphyton;
      HEATREFB(b) += T2(ks, s) * len * area;
      VOLREFB(b) += len * area;
    }
    for (int k = kt; k <= KBOT(i); ++k) {
      const double v = CELLBLOCK(k, i) ? 0.0 : EDDYVISC(k, s);
      EDDYVISC(k, i) = v;
      EDDYVSAVE(k, i) = v;
    }
  }

  for (int k = KBOT(iu); k <= KBOT(s); ++k) {
    U(k, s - 1) = 0.0;
    USAVE(k, s - 1) = 0.0;
    TRANSCELL(k, s) = 0.0;
  }

  CUS(b) = iu;
  SEGUP = iu;
  // Faces of the returned segments, with iu-1 as the branch's upstream boundary segment.
  for (int i = iu - 1; i <= s - 1; ++i) BHRKT1(i) = surface_face_area(i, SurfaceLevel::new_level);
  set_upstream_boundary_bottom(w, b, iu);

  if (UPHEADANY(b)) {
    for (int k = kt; k <= KBOT(iu - 1) - 1; ++k) {
      EDDYVISC(k, iu - 1) = kNewLayerViscosity;
      EDDYVSAVE(k, iu - 1) = kNewLayerViscosity;
    }
  }
}

// Splits a boundary-face flux of layer kt+1 between layers kt and kt+1 in
// proportion to the face areas at and ab.
inline void split_face_flux(double& top, double& below, double at, double ab) {
  const double total = at + ab;
  if (!(total > 0.0)) return;
  top = below * at / total;
  below = below * ab / total;
}

void split_boundary_faces(int b, int kt) {
  if (UPHEADANY(b)) {
    const double at = BHRKT1(SEGUP - 1), ab = BHFACE(kt + 1, SEGUP - 1);
    split_face_flux(QUPFACE(kt, b), QUPFACE(kt + 1, b), at, ab);
    split_face_flux(TQUPFACE(kt, b), TQUPFACE(kt + 1, b), at, ab);
    for (int j = 1; j <= NACTIVE; ++j) {
      const int c = CNLIST(j);
      split_face_flux(CQUPFACE(kt, c, b), CQUPFACE(kt + 1, c, b), at, ab);
    }
  }
  if (DNHEADANY(b)) {
    const double at = BHRKT1(SEGDN), ab = BHFACE(kt + 1, SEGDN);
    split_face_flux(QDNFACE(kt, b), QDNFACE(kt + 1, b), at, ab);
    split_face_flux(TQDNFACE(kt, b), TQDNFACE(kt + 1, b), at, ab);
    for (int j = 1; j <= NACTIVE; ++j) {
      const int c = CNLIST(j);
      split_face_flux(CQDNFACE(kt, c, b), CQDNFACE(kt + 1, c, b), at, ab);
    }
  }
}

// The former surface cell of every column of branch b becomes cell kt+1 under
// a new surface cell kt.
void split_surface_cells(int w, int kt) {
  for (int i = SEGUP - 1; i <= SEGDN + 1; ++i) {
    Z(i) += HLAY(kt, w);
    HKTSEG2(i) = HLAY(kt, w) - Z(i);
    column_layer_depths(i, w, kt);

    BHKT1(i) -= BH(kt + 1, i);
    VOLKTSEG(i) = BHKT1(i) * SEGLEN(i);
    BKTSEG(i) = divide_or_keep(BHKT1(i), HKTSEG2(i), BKTSEG(i));

    T2(kt, i) = T2(kt + 1, i);
    for (int j = 1; j <= NACTIVE; ++j) {
      const int c = CNLIST(j);
      CONCNEW(kt, i, c) = CONCNEW(kt + 1, i, c);
      CKINSRC(kt, i, c) = CKINSRC(kt + 1, i, c);
    }
    // The derived quantities of the water it holds (the pH and the carbonate
    // species are computed only in kinetics updates, and start from it).
    if (WQON)
      for (int d = 1; d <= NDERIV; ++d) DRVQTY(kt, i, d) = DRVQTY(kt + 1, i, d);
    const double solids = NCONST >= 1 ? std::max(0.0, CONC(kt, i, 1)) : 0.0;
    RHOCELL(kt, i) = water_density(T2(kt, i), solids, std::max(0.0, DQTISS(kt, i)));

    if (NEPIG > 0) {
      const double h = HKTSEG2(i), a = BHKT1(i), a1 = BH(kt + 1, i);
      // Wetted perimeters: the walls and the bed each cell touches (never
      // negative: a cell narrower than the one below touches no bed).
      const double pk = 2.0 * h + std::max(0.0, BWIDTH(KTSEG(i), i) - BWIDTH(kt + 1, i));
      const double b2 = (kt + 1 == KBOT(i) || kt + 2 > NLAY) ? 0.0 : BWIDTH(kt + 2, i);
      const double p1 = 2.0 * HLAY(kt + 1, w) + std::max(0.0, BWIDTH(kt + 1, i) - b2);
      for (int g = 1; g <= NEPIG; ++g) {
        const double mass = EPICONC(kt + 1, i, g) * (a + a1);
        const double bio = divide_or_keep(mass, pk + p1, EPIBIO(kt + 1, i, g));
        EPIBIO(kt, i, g) = bio;
        EPIBIO(kt + 1, i, g) = bio;
        EPICONC(kt, i, g) = divide_or_keep(bio * pk, a, EPICONC(kt, i, g));
        EPICONC(kt + 1, i, g) = divide_or_keep(bio * p1, a1, EPICONC(kt + 1, i, g));
      }
    }
  }
}

// The bottom cell of active column i of branch b, below its original bottom,
// leaves the grid as the bottom layer is raised back.
void drop_raised_cell(int b, int i) {
  const int kb = KBOT(i);
  const double v = BH(kb, i) * SEGLEN(i);
  HEATREFB(b) -= T2(kb, i) * v;
  VOLREFB(b) -= v;
  for (int j = 1; j <= NACTIVE; ++j) {
    const int c = CNLIST(j);
    CMBRT(c, b) -= leaving_mass(kb, i, c, v);
    CEXTSRC(kb, i, c) = 0.0;
    CKINSRC(kb, i, c) = 0.0;
  }
}

// One added layer for every branch of waterbody w.
void add_layer(int w) {
  write_grid_change(w, kAddLayerFormat, "   Add layer ", KT - 1,
                    " at Julian day = ", JDAY, "    NIT = ", NIT);
  KTSURF(w) -= 1;
  KT = KTSURF(w);
  const int kt = KT;

  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
    set_branch_indices(w, b);

    split_surface_cells(w, kt);

    for (int i = SEGUP - 1; i <= SEGDN; ++i) {
      BHRKT1(i) = surface_face_area(i, SurfaceLevel::new_level);
      U(kt, i) = U(kt + 1, i);
    }

    // Vertical velocity at the bottom of the new surface cell from the
    // continuity of the former surface cell (ONELAYER still as before).
    for (int i = SEGUP; i <= SEGDN; ++i) {
      if (ONELAYER(i)) {
        WVEL(kt, i) = 0.0;
        continue;
      }
      const double below = BH(kt + 1, i);
      const double share = divide_or_keep(QCELL(kt + 1, i) * below, below + BHKT1(i), 0.0);
      const double net = U(kt + 1, i) * BHFACE(kt + 1, i) -
                         U(kt + 1, i - 1) * BHFACE(kt + 1, i - 1) - share;
      const double flux = WVEL(kt + 1, i) * BFACEV(kt + 1, i) + net / SEGLEN(i);
      WVEL(kt, i) = divide_or_keep(flux, BFACEV(kt, i), WVEL(kt, i));
    }

    split_boundary_faces(b, kt);

    for (int i = SEGUP; i <= SEGDN - 1; ++i) DXCELL(kt, i) = CELLBLOCK(kt, i) ? 0.0 : WBR21B(w);

    const int first = UPHEADANY(b) ? SEGUP - 1 : SEGUP;
    const int last = DNHEADANY(b) ? SEGDN : SEGDN - 1;
    for (int i = first; i <= last; ++i) {
      const double v = CELLBLOCK(kt, i) ? 0.0 : kNewLayerViscosity;
      EDDYVISC(kt, i) = v;
      EDDYVSAVE(kt, i) = v;
    }

    if (WQON) run_kinetic_rates();

    // Candidate upstream segment; on a sloping branch the lowered bottom
    // layers are raised back by one layer first, and a segment upstream of CUS
    // that is still lowered returns only where the water of CUS, whose level
    // it would take, reaches above its original bottom.
    int iu = USEG(b);
    const int need = NLAYMIN(b) - 1;
    if (BRSLOPE(b) == 0.0) {
      for (int i = USEG(b); i <= DSEG(b); ++i)
        if (KBOT(i) - kt < need) iu = i + 1;
    } else {
      const double return_level = surface_elevation(CUS(b), b, kt);
      for (int i = USEG(b) - 1; i <= DSEG(b) + 1; ++i) {
        if (KBOT(i) > KBOTORIG(i)) {
          if (i >= CUS(b) && i <= DSEG(b) && KBOT(i) > kt) drop_raised_cell(b, i);
          DXCELL(KBOT(i), i) = 0.0;
          // The faces of the dropped cell close: no flow is left in them.
          const int kd = KBOT(i);
          if (i != DSEG(b) + 1) U(kd, i) = USAVE(kd, i) = 0.0;
          if (i != USEG(b) - 1) U(kd, i - 1) = USAVE(kd, i - 1) = 0.0;
          KBOT(i) -= 1;
          if (i != DSEG(b) + 1) KBFACE(i) = std::min(KBOT(i), KBOT(i + 1));
          if (i != USEG(b) - 1) KBFACE(i - 1) = std::min(KBOT(i - 1), KBOT(i));
          write_warning(kBottomChangeFormat, "Raising bottom layer at segment ", i,
                        " on iteration ", NIT, " at Julian day ", JDAY);
        }
        const bool dry = i < CUS(b) && dry_above_lowered_bottom(i, return_level);
        if (KBOT(i) - kt < need || dry) iu = i + 1;
      }
    }
    iu = std::min(iu, CUS(b));  // adding never removes segments
    if (iu < CUS(b)) activate_segments(w, b, iu);

    if (WQON) {
      SEGUP = CUS(b);
      run_kinetic_rates();
    }

    for (int i = SEGUP; i <= SEGDN; ++i) {
      ONELAYER(i) = KBOT(i) == KTSURF(w);
      ++NCELLACT;
    }
    NCELLMAX = std::max(NCELLMAX, NCELLACT);
  }
}

// ---------------------------------------------------------------- subtracting

// Segments CUS(b) to iu-1 of branch b leave the grid: their heat and mass
// leave the branch's accounts, their cells are cleared, and iu-1 becomes the
// upstream boundary segment at the level of iu.
void remove_segments(int w, int b, int iu) {
  const int s0 = CUS(b);
  const int kt = KT;
  write_grid_change(w, kSubtractSegmentsFormat, " Subtract segments ", s0, " through ", iu - 1);

  for (int i = s0; i <= iu - 1; ++i) {
    double heat = 0.0, water = 0.0;
    for (int k = kt; k <= KBOT(i); ++k) {
      const double v = k == kt ? VOLKTSEG(i) : VOLCELL(k, i);
      heat += T2(k, i) * v;
      water += v;
    }
    HEATREFB(b) -= heat;
    VOLREFB(b) -= water;
    for (int j = 1; j <= NACTIVE; ++j) {
      const int c = CNLIST(j);
      double mass = 0.0;
      for (int k = kt; k <= KBOT(i); ++k)
        mass += leaving_mass(k, i, c, k == kt ? VOLKTSEG(i) : VOLCELL(k, i));
      CMBRT(c, b) -= mass;
    }
  }

  const int kclear = KBOT(iu);
  for (int i = s0 - 1; i <= iu - 1; ++i) {
    QFORCE(i) = 0.0;
    Z(i) = 0.0;
    ICETH(i) = 0.0;
    AREARHOF(i) = 0.0;
    ICEON(i) = false;
    for (int k = kt; k <= kclear; ++k) {
      DXCELL(k, i) = 0.0;
      EDDYVSAVE(k, i) = 0.0;
      USAVE(k, i) = 0.0;
      T2(k, i) = 0.0;
      TSSHEAT(k, i) = 0.0;
      TRANSCELL(k, i) = 0.0;
      EDDYVISC(k, i) = 0.0;
      U(k, i) = 0.0;
      QCELL(k, i) = 0.0;
      for (int j = 1; j <= NACTIVE; ++j) {
        const int c = CNLIST(j);
        CONCNEW(k, i, c) = 0.0;
        CONC(k, i, c) = 0.0;
        CONCOLD(k, i, c) = 0.0;
        CEXTSRC(k, i, c) = 0.0;
        CKINSRC(k, i, c) = 0.0;
      }
    }
  }

  CUS(b) = iu;
  SEGUP = iu;

  // The new boundary segment takes the water-surface elevation of iu.
  const int ib = iu - 1;
  const double cosine = BRCOS(b);
  Z(ib) = (ELTOP(kt, ib) - surface_elevation(iu, b, kt)) / cosine;
  ZSAVE(ib) = Z(iu);
  KTSEG(ib) = KTSEG(iu);
  set_surface_cell_from_level(ib, b, kt, true);
  BHRKT1(ib) = surface_face_area(ib, SurfaceLevel::new_level);

  set_upstream_boundary_bottom(w, b, iu);
}

// What is left of the old surface cell kt-1 of every column of branch b merges
// into cell kt, the new surface cell.
void merge_surface_cells(int w, int b, int kt) {
  for (int i = SEGUP - 1; i <= SEGDN + 1; ++i) {
    const double bk = BH(kt, i);
    Z(i) -= HLAY(kt - 1, w);
    HKTSEG2(i) = HLAY(kt, w) - Z(i);
    const double a = BHKT1(i) + bk;
    const double a_old = a - bk;
    BHKT1(i) = a;
    BKTSEG(i) = divide_or_keep(a, HKTSEG2(i), BKTSEG(i));

    if (!ONELAYER(i)) {
      U(kt, i) = divide_or_keep(U(kt, i) * BHFACE(kt, i) + U(kt - 1, i) * BHRKT1(i),
                                BHRKT1(i) + BHFACE(kt, i), U(kt, i));
      T2(kt, i) = divide_or_keep(T2(kt - 1, i) * a_old + T2(kt, i) * bk, a, T2(kt, i));
    } else if (BRSLOPE(b) == 0.0 && i >= SEGUP && i <= SEGDN) {
      // The column's only cell is given up: it leaves the grid with its water.
      HEATREFB(b) -= T2(kt - 1, i) * VOLKTSEG(i);
      VOLREFB(b) -= VOLKTSEG(i);
      for (int j = 1; j <= NACTIVE; ++j) {
        const int c = CNLIST(j);
        CMBRT(c, b) -= leaving_mass(kt - 1, i, c, VOLKTSEG(i));
      }
    }
    VOLKTSEG(i) = a * SEGLEN(i);

    for (int j = 1; j <= NACTIVE; ++j) {
      const int c = CNLIST(j);
      CONCNEW(kt, i, c) = divide_or_keep(CONCNEW(kt - 1, i, c) * a_old + CONCNEW(kt, i, c) * bk,
                                         a, CONCNEW(kt, i, c));
      CKINSRC(kt, i, c) = divide_or_keep(CKINSRC(kt - 1, i, c) * a_old + CKINSRC(kt, i, c) * bk,
                                         a, CKINSRC(kt, i, c));
      CEXTSRC(kt, i, c) += CEXTSRC(kt - 1, i, c);
      CEXTSRC(kt - 1, i, c) = 0.0;
      CKINSRC(kt - 1, i, c) = 0.0;
    }

    if (NEPIG > 0) {
      const double h = HKTSEG2(i);
      double bed = BWIDTH(KTSEG(i), i);
      if (kt != KBOT(i) && kt + 1 <= NLAY) bed = std::max(0.0, bed - BWIDTH(kt + 1, i));
      const double p = 2.0 * h + bed;
      for (int g = 1; g <= NEPIG; ++g) {
        const double bio = divide_or_keep(EPICONC(kt - 1, i, g) * a_old + EPICONC(kt, i, g) * bk,
                                          p, EPIBIO(kt, i, g));
        EPIBIO(kt, i, g) = bio;
        EPICONC(kt, i, g) = divide_or_keep(bio * p, a, EPICONC(kt, i, g));
      }
    }
  }
}

// One subtracted layer for every branch of waterbody w.
void subtract_layer(int w) {
  write_grid_change(w, kSubtractLayerFormat, "Subtract layer ", KT,
                    " at Julian day = ", JDAY, " NIT = ", NIT);
  KTSURF(w) += 1;
  KT = KTSURF(w);
  const int kt = KT;

  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
    set_branch_indices(w, b);

    if (WQON)
      for (int i = SEGUP - 1; i <= SEGDN + 1; ++i) KINCELL1(kt - 1, i) = 0.0;

    merge_surface_cells(w, b, kt);

    for (int i = SEGUP - 1; i <= SEGDN; ++i) BHRKT1(i) = surface_face_area(i, SurfaceLevel::new_level);

    if (UPHEADANY(b)) {
      QUPFACE(kt, b) += QUPFACE(kt - 1, b);
      TQUPFACE(kt, b) += TQUPFACE(kt - 1, b);
      for (int j = 1; j <= NACTIVE; ++j) {
        const int c = CNLIST(j);
        CQUPFACE(kt, c, b) += CQUPFACE(kt - 1, c, b);
      }
    }
    if (DNHEADANY(b)) {
      QDNFACE(kt, b) += QDNFACE(kt - 1, b);
      TQDNFACE(kt, b) += TQDNFACE(kt - 1, b);
      for (int j = 1; j <= NACTIVE; ++j) {
        const int c = CNLIST(j);
        CQDNFACE(kt, c, b) += CQDNFACE(kt - 1, c, b);
      }
    }

    // A sloping branch lowers every column whose bottom now lies above the
    // surface layer by one layer.
    if (BRSLOPE(b) != 0.0) {
      for (int i = USEG(b) - 1; i <= DSEG(b) + 1; ++i) {
        if (KBOT(i) >= kt) continue;
        KBOT(i) = kt;
        T2(kt, i) = T2(kt - 1, i);
        // The surface cell of an active column now reaches through layer kt:
        // the water of its narrow width there comes in with the column's
        // temperature and concentrations.
        const bool active = i >= CUS(b) && i <= DSEG(b);
        const double added = active ? BH(kt, i) * SEGLEN(i) : 0.0;
        HEATREFB(b) += T2(kt, i) * added;
        VOLREFB(b) += added;
        for (int j = 1; j <= NACTIVE; ++j) {
          const int c = CNLIST(j);
          CONCNEW(kt, i, c) = CONCNEW(kt - 1, i, c);
          CMBRT(c, b) += CONCNEW(kt, i, c) * added;
        }
        DXCELL(kt, i) = WBR21B(w);
        if (i != DSEG(b) + 1) KBFACE(i) = std::min(kt, KBOT(i + 1));
        if (i != USEG(b) - 1) KBFACE(i - 1) = std::min(KBOT(i - 1), kt);
        write_warning(kBottomChangeFormat, "Lowering segment ", i, " on iteration ", NIT,
                      " at Julian day ", JDAY);
      }
    }

    // A column leaves with too few layers, and on a sloping branch also once it
    // has been lowered and its water has fallen below its original bottom.
    int iu = USEG(b);
    const int need = NLAYMIN(b) - 1;
    for (int i = USEG(b); i <= DSEG(b); ++i) {
      ONELAYER(i) = KBOT(i) == KTSURF(w);
      if (KBOT(i) - kt < need || dry_above_lowered_bottom(i, surface_elevation(i, b, kt)))
        iu = i + 1;
    }
    iu = std::max(iu, CUS(b));  // subtracting never brings segments back
    if (iu > DSEG(b) - 1) insufficient_segments_stop();
    if (iu > CUS(b)) remove_segments(w, b, iu);

    NCELLACT -= SEGDN - SEGUP + 1;
    NCELLMIN = std::min(NCELLMIN, NCELLACT);
  }
}

}  // namespace

void adjust_layers_and_segments() {
  for (int w = 1; w <= NWBOD; ++w) {
    LWB = w;
    KT = KTSURF(w);
    ZLOW(w) = -1000.0;
    KBLOW = 2;
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      for (int i = CUS(b); i <= DSEG(b); ++i) {
        KBLOW = std::max(KBLOW, KBOT(i));
        if (Z(i) > ZLOW(w)) {
          IZLOW(w) = i;
          IZLOWBR = b;
        }
        ZLOW(w) = std::max(ZLOW(w), Z(i));
      }
    }

    LAYADDPEND = KT != 2 && ZLOW(w) < -0.85 * HLAY(KT - 1, w);
    LAYSUBPEND = ZLOW(w) > 0.6 * HLAY(KT, w) && KT < KBLOW;

    // Low-water guard: the lowest water surface lies in a one-layer column of
    // a sloping branch whose surface layer is the last layer but one.
    if (LAYSUBPEND && IZLOWBR >= 1 && BRSLOPE(IZLOWBR) > 0.0 && KT == NLAY - 1 &&
        ONELAYER(IZLOW(w))) {
      if (ZLOW(w) > 0.99 * HLAY(KT, w)) {
        write_warning(kLowWaterFormat, "Low water in segment ", IZLOW(w),
                      " water surface deviation = ", ZLOW(w), " at day ", JDAY);
      }
      WARNED = true;
      LAYSUBPEND = false;
    }

    while (LAYADDPEND) {
      add_layer(w);
      ZLOW(w) = lowest_surface(w);
      LAYADDPEND = KT != 2 && ZLOW(w) < -0.8 * HLAY(KT - 1, w);
    }

    while (LAYSUBPEND) {
      subtract_layer(w);
      ZLOW(w) = lowest_surface(w);
      LAYSUBPEND = ZLOW(w) > 0.6 * HLAY(KT, w) && KT < KBLOW;
    }
  }
}

}  // namespace veldra
