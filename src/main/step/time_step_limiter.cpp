// Time-step limiter: judges a computed hydrodynamic pass before any heat or constituent
// moves. A surface cell without thickness, or a step longer than the smallest stable step
// of any active cell, throws the pass away: the state of the start of the step is
// restored, the step shortened and the pass computed again. The stable step of a cell
// counts its volume fluxes, diffusion and internal waves, and the explicit friction of its
// face.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/edited_write.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "main/end_of_step/run_end.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"
#include "structures/culvert_arrays.hpp"

namespace veldra {

namespace {

// The warning formats, compiled before the run starts.
const Format& kThinCellFormat = Format::get("(A,F0.3,A,I0/4(A,F0.3))");
const Format& kStepReducedFormat = Format::get("(A,I0/2(A,F0.3),A,I0)");
const Format& kUnstableAcceptedFormat = Format::get("(A,F0.3,A,F0.3,A,F0.3,A,I0,A,I0)");
const Format& kStepFloorFormat = Format::get("(A,F0.3/A,F0.3,A)");

// Restores the state of the start of the step for a repetition with the shorter DLT.
void restore_step_start() {
  const index_t ncell = Z.size();
  for (index_t n = 1; n <= ncell; ++n) Z(n) = ZSAVE(n);
  // Whole layer-by-segment fields, element by element in storage order.
  const index_t nk = U.size();
  double* u = U.data();
  double* w = WVEL.data();
  double* e = EDDYVISC.data();
  double* q = QCELL.data();
  double* f = HYDQ09.data();
  const double* us = USAVE.data();
  const double* ws = WVELSAVE.data();
  const double* es = EDDYVSAVE.data();
  for (index_t n = 0; n < nk; ++n) {
    u[n] = us[n];
    w[n] = ws[n];
    e[n] = es[n];
    q[n] = 0.0;
    f[n] = 0.0;
  }
  for (index_t i = 1; i <= ncell; ++i) {
    KTSEG(i) = KTSEGSAVE(i);
    BKTSEG(i) = BKTSAVE(i);
  }
  DLTLAST = DLT;
  for (index_t i = 1; i <= ncell; ++i) {
    VOLKTSEG(i) = BHKT1OLD(i) * SEGLEN(i);
    DZKTSEG(i) = DZKTSAVE(i);
    HKTFACE(i) = SEGSAVE9(i);
  }
  DLTNEXT = DLTMAXSTEP / DLTFRACSTEP;
  if (ANYPIPE) restore_culvert_state();
}

// Explicit bed and wall friction F P U|U| of the face cell (k, i) (area a) decays the face
// velocity at the rate 2 F P |U| / a: beyond the step a / (2 F P |U|) the velocity
// overshoots and the flow swings from step to step, growing past twice that step. A face
// without friction imposes no step.
inline double friction_step(int k, int i, double a) {
  const double rate = 2.0 * FRICPERIM(k, i) * std::fabs(U(k, i));
  return rate > 0.0 ? a / rate : std::numeric_limits<double>::infinity();
}

// The smallest friction step of the faces of layer k that the cell (k, i) limits: its own
// face i where the momentum stage computed friction (the interior faces, the face to an
// imposed downstream level), and for the first segment the face to an imposed upstream
// level.
inline double cell_friction_step(int lbr, int k, int i) {
  const bool surface = k == KT;
  double step = std::numeric_limits<double>::infinity();
  if (i < DSEG(lbr) || DNHEADANY(lbr))
    if (k <= KBFACE(i)) step = friction_step(k, i, surface ? BHRKT1(i) : BHFACE(k, i));
  if (i == CUS(lbr) && UPHEADANY(lbr) && k <= KBFACE(i - 1))
    step = std::min(step, friction_step(k, i - 1, surface ? BHRKT1(i - 1) : BHFACE(k, i - 1)));
  return step;
}

// Stable step of every active cell of branch LBR; keeps the smallest in DLTNEXT.
void scan_branch_cells(int lwb, int lbr) {
  const int kt = KT;
  const bool diff = DIFFLIMON(lwb), wave = WAVELIMON(lwb), impl = VISCIMPL(lwb);
  const double rdlt = 1.0 / DLT;
  const double frac = DLTFRACSTEP;
  const auto keep = [&](double cell, int k, int i) {
    if (cell < DLTNEXT) {
      DLTNEXT = cell;
      KLOC = k;
      ILOC = i;
      if (cell * frac < MINDLT) {
        KMIN = k;
        IMIN = i;
      }
    }
  };
  for (int i = CUS(lbr); i <= DSEG(lbr); ++i) {
    const double len = SEGLEN(i);
    TAUHDIF = 0.0;
    TAUVDIF = 0.0;
    if (diff) {
      TAUHDIF = 2.0 * std::max(WBR21A(lwb), WBR21B(lwb)) / (len * len);
      if (!impl) TAUVDIF = 2.0 * EDDYVISC(kt, i) / (HKTSEG2(i) * HKTSEG2(i));
    }
    TAUWAVE = 0.0;
    if (wave) {
      const int kb = KBOT(i);
      TAUWAVE = std::sqrt(std::fabs(RHOCELL(kb, i) - RHOCELL(kt, i)) * GRAV * DEPTHBOT(kb, i) * 0.0005);
    }
    const double f = std::fabs(QCELL(kt, i)) + std::fabs(BHKT1OLD(i) - BHKT1(i)) * len * rdlt +
                     std::fabs(WVEL(kt, i)) * BFACEV(kt, i) * len +
                     std::fabs(U(kt, i)) * BHRKT1(i) + std::fabs(U(kt, i - 1)) * BHRKT1(i - 1);
    DLTCELL = 1.0 / ((f * 0.5 / BHKT1(i) + TAUWAVE) / len + TAUHDIF + TAUVDIF + 1e-20);
    DLTCELL = std::min(DLTCELL, cell_friction_step(lbr, kt, i));
    keep(DLTCELL, kt, i);
    for (int k = kt + 1; k <= KBOT(i); ++k) {
      if (diff && !impl) TAUVDIF = 2.0 * EDDYVISC(k, i) / (HLAY(k, lwb) * HLAY(k, lwb));
      const double fk = std::fabs(QCELL(k, i)) + std::fabs(U(k, i)) * BHFACE(k, i) +
                        std::fabs(U(k, i - 1)) * BHFACE(k, i - 1) +
                        (std::fabs(WVEL(k, i)) * BFACEV(k, i) +
                         std::fabs(WVEL(k - 1, i)) * BFACEV(k - 1, i)) * len;
      DLTCELL = 1.0 / ((fk * 0.5 / BH(k, i) + TAUWAVE) / len + TAUHDIF + TAUVDIF + 1e-20);
      DLTCELL = std::min(DLTCELL, cell_friction_step(lbr, k, i));
      keep(DLTCELL, k, i);
    }
  }
}

// Counts the cell holding the smallest limit so far, once per branch.
void count_limiting_cell(int lwb, int lbr) {
  if (!LIMSTEPON(lwb)) return;
  if (KLOC < 1 || ILOC < 1) return;
  LIMCOUNT(KLOC, ILOC) += 1.0;
  if (DSEG(lbr) < CUS(lbr)) return;
  const int n = static_cast<int>(std::lround(LIMCOUNT(KLOC, ILOC)));
  if (n > LIMMAX) {
    KLIM = KLOC;
    ILIM = ILOC;
    LIMMAX = n;
  }
}

// A surface cell of segment i has no thickness left.
void thin_surface_cell(int i) {
  write_edited(unit(WRNUNIT), kThinCellFormat, "Computational warning at Julian day = ", JDAY,
               " at segment ", i, "timestep = ", DLT, " water surface deviation [Z] = ", Z(i),
               " m  layer thickness = ", HKTSEG2(i), " m");
  if (DLT <= DLTFLOOR) report_unstable_surface();
  write_edited(unit(WRNUNIT), kStepReducedFormat, "Negative surface layer thickness in segment ", i,
               "  time step reduced 90% to ", DLT * 0.1, " s on day ", JDAY, " at iteration ", NIT);
  WARNED = true;
  LIMCOUNT(KT, i) += 1.0;
  DLTNEXT = DLT * 0.1;
}

// An unstable step taken at the minimum step: counted, the first one also warned.
void count_unstable_minimum_step() {
  ++NDLTMINACCEPT;
  if (NDLTMINACCEPT > 1) return;
  write_edited(unit(WRNUNIT), kUnstableAcceptedFormat,
               "Unstable time step accepted at the minimum time step on day ", JDAY,
               ": time step = ", DLT, " s, stable time step = ", DLTNEXT, " s at segment ", ILOC,
               ", layer ", KLOC);
  WARNED = true;
}

}  // namespace

bool time_step_limiter() {
  bool thin = false;
  for (int w = 1; w <= NWBOD && !thin; ++w) {
    LWB = w;
    KT = KTSURF(w);
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      LBR = b;
      // A surface cell of no thickness (or no number) ends the scan of every branch.
      int ithin = 0;
      for (int i = CUS(b); i <= DSEG(b); ++i) {
        if (!(HKTSEG2(i) > 0.0)) {
          ithin = i;
          break;
        }
      }
      if (ithin != 0) {
        thin_surface_cell(ithin);
        thin = true;
        break;
      }
      scan_branch_cells(w, b);
      count_limiting_cell(w, b);
    }
  }

  if (DLT <= DLTNEXT || DLT <= DLTFLOOR) {
    if (!(DLT <= DLTNEXT)) count_unstable_minimum_step();
    return true;
  }

  DLT = DLTNEXT * DLTFRACSTEP;
  if (DLT <= DLTFLOOR) {
    write_edited(unit(WRNUNIT), kStepFloorFormat, "Computational warning at Julian day = ", JDAY,
                 " timestep = ", DLT, " sec");
    DLT = DLTFLOOR;
    WARNED = true;
  }
  restore_step_start();
  ++NV;
  return false;
}

}  // namespace veldra
