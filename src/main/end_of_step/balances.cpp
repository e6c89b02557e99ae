// Volume, heat and mass accounts of every branch, once per accepted step,
// after the layer and segment adjustment and before the time-level shift.
//
// Volume: the spatial change of a branch against the temporal change (the
// sum of the volumes that crossed its boundaries, kept by the heat source
// terms); the first branch whose two differ by more than 1000 m^3 is reported
// once per run in the warning file. The spatial change is the water held in
// the branch's active cells less its reference volume, which the layer and
// segment adjustment keeps as it keeps the reference heat: cells that return
// to the grid bring their water into it, cells that leave take theirs out.
// So the volume error is that of the water actually held, also when segments
// come and go (the surface solutions' own volume changes see only the surface
// cells of the segments active in the step).
// Heat: the heat in the cells (temperature times volume) against the
// reference heat plus every heat term that crossed the branch's boundaries or
// surface. Mass: the mass of every active constituent in the cells, and its
// account raised by the step's kinetic and external sources.
#include <cmath>

#include "core/edited_write.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "main/heat_layers/heat_stages.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// The warning formats, compiled before the run starts.
const Format& kVolumeWarningFormat = Format::get("(A,F0.3,3(:/A,E15.8,A))");

// Volume difference of a branch above which the warning is written, m^3.
constexpr double kVolumeWarningLimit = 1000.0;

void volume_warning(int b) {
  if (unit_open(WRNUNIT)) {
    write_edited(unit(WRNUNIT), kVolumeWarningFormat,
                 "Computational warning at Julian day = ", JDAY, "spatial change  =", VOLSBR(b),
                 " m^3", "temporal change =", VOLTBR(b), " m^3",
                 "volume error    =", VOLSBR(b) - VOLTBR(b), " m^3");
  }
  WARNED = true;
  VBALONCE = false;
}

// Water held in the active cells of branch b with the surface in layer kt, m^3.
double branch_water(int b, int kt) {
  double water = 0.0;
  for (int i = CUS(b); i <= DSEG(b); ++i) {
    double column = BHKT1(i);
    for (int k = kt + 1; k <= KBOT(i); ++k) column += BH(k, i);
    water += column * SEGLEN(i);
  }
  return water;
}

void volume_balance(int w, int kt) {
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
    if (VOLBALON(w)) {
      VOLSBR(b) = branch_water(b, kt) - VOLREFB(b);
      VOLTBR(b) = VOLOUTB(b) + VOLINB(b) + VOLEV(b) + VOLPRB(b) + VOLTRB(b) + VOLDTB(b) +
                  VOLWDB(b) + VOLUHB(b) + VOLDHB(b);
      VOLSR(w) += VOLSBR(b);
      VOLTR(w) += VOLTBR(b);
      if (VBALONCE && std::abs(VOLSBR(b) - VOLTBR(b)) > kVolumeWarningLimit) volume_warning(b);
    }
    // With the sums so far: the value after the waterbody's last branch stands.
    if (VOLSR(w) != 0.0) VOLPCTERR(w) = (VOLTR(w) - VOLSR(w)) / VOLSR(w) * 100.0;
  }
}

void heat_balance(int w, int kt) {
  ESR(w) = 0.0;
  ETR(w) = 0.0;
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
    ETBR(b) = HEATEVB(b) + HEATPRB(b) + HEATTRB(b) + HEATDTB(b) + HEATWDB(b) + HEATINB(b) +
              HEATOUTB(b) + HEATUHB(b) + HEATDHB(b) + HEATSEB(b) + HEATSWB(b) + HEATICEB(b) +
              HEATREFB(b);
    double heat = 0.0;
    for (int i = CUS(b); i <= DSEG(b); ++i) {
      double column = T2(kt, i) * BHKT1(i);
      for (int k = kt + 1; k <= KBOT(i); ++k) column += T2(k, i) * BH(k, i);
      heat += SEGLEN(i) * column;
    }
    ESBR(b) = heat;
    ETR(w) += ETBR(b);
    ESR(w) += ESBR(b);
  }
}

void mass_balance(int w, int kt) {
  const double dlt = DLT;
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
    for (int j = 1; j <= NACTIVE; ++j) {
      const int c = CNLIST(j);
      double present = 0.0, sources = 0.0;
      for (int i = CUS(b); i <= DSEG(b); ++i) {
        const double len = SEGLEN(i);
        present += CONCNEW(kt, i, c) * len * BHKT1(i);
        sources += (CKINSRC(kt, i, c) * BHKT1(i) * len + CEXTSRC(kt, i, c)) * dlt;
        for (int k = kt + 1; k <= KBOT(i); ++k) {
          present += CONCNEW(k, i, c) * len * BH(k, i);
          sources += (CKINSRC(k, i, c) * BH(k, i) * len + CEXTSRC(k, i, c)) * dlt;
        }
      }
      CMBRS(c, b) = present;
      CMBRT(c, b) += sources;
    }
  }
}

}  // namespace

void balances() {
  // Junctions follow the branches they join: a downstream junction whose
  // segment has left the joined branch moves to its current upstream segment.
  update_junction_segments();

  for (int w = 1; w <= NWBOD; ++w) {
    VOLSR(w) = 0.0;
    VOLTR(w) = 0.0;
  }
  for (int w = 1; w <= NWBOD; ++w) {
    LWB = w;
    KT = KTSURF(w);
    volume_balance(w, KT);
  }
  for (int w = 1; w <= NWBOD; ++w) {
    if (!HEATBALON(w)) continue;
    LWB = w;
    KT = KTSURF(w);
    heat_balance(w, KT);
  }
  for (int w = 1; w <= NWBOD; ++w) {
    if (!MASSBALON(w)) continue;
    LWB = w;
    KT = KTSURF(w);
    mass_balance(w, KT);
  }
}

}  // namespace veldra
