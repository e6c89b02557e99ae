// The two stages that close every accepted step: the time-level shift (the
// new level becomes the old one and the saved copies of the start of the next
// step are refreshed) and the time advance (clock, end-of-run switch, next
// time step, calendar and kinetics-update switch).
#include <algorithm>
#include <climits>
#include <cmath>

#include "main/step/pressure_wind.hpp"
#include "main/step/time_step.hpp"
#include "output/calendar.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// 1/86400 as the nearest 64-bit real.
constexpr double kDayPerSecond = 1.1574074074074073E-05;
constexpr double kDaySeconds = 86400.0;
// Growth limit of the next step over the last unshortened one.
constexpr double kStepGrowth = 1.1;

template <class T, int R>
void copy_array(const Array<T, R>& to, const Array<T, R>& from) {
  const auto n = std::min(to.size(), from.size());
  std::copy(from.data(), from.data() + n, to.data());
}

// Shift of one branch of waterbody LWB (KT, SEGUP, SEGDN set). A head-boundary segment
// without surface-cell thickness enters the spacing and face thickness with its limited
// cell, as in the water-surface stage.
void shift_branch() {
  const int b = LBR;
  const double cosine = BRCOS(b);
  for (int i = SEGUP - 1; i <= SEGDN + 1; ++i) {
    ELWS(i) = ELTOP(KT, i) - Z(i) * cosine;
    DZKTSEG(i) = surface_centre_distance(i, SurfaceLevel::new_level);
    HKTFACE(i) = surface_face_thickness(i, SurfaceLevel::new_level);
  }
}

// Volumes and heat that crossed the head boundaries of branch LBR in the step.
void head_boundary_volumes() {
  const int b = LBR;
  if (UHEAD(b)) {
    for (int k = KT; k <= KBOT(SEGUP - 1); ++k) {
      QUPJOIN(k, b) = QUPFACE(k, b) * DLT;
      TQUPJOIN(k, b) = TQUPFACE(k, b) * DLT;
    }
  }
  if (DHEAD(b)) {
    for (int k = KT; k <= KBOT(SEGDN + 1); ++k) {
      QDNJOIN(k, b) = QDNFACE(k, b) * DLT;
      TQDNJOIN(k, b) = TQDNFACE(k, b) * DLT;
    }
  }
}

// Constituent levels of the cells of branch LBR: the transport result becomes
// the old level, and, clipped at 0, the concentration seen by the rest of the
// model; the zooplankton position is floored in every cell (after the clip of
// an active zooplankton). Constituent by constituent, down each column.
void shift_constituents() {
  const int b = LBR;
  for (int n = 1; n <= NACTIVE; ++n) {
    const int c = CNLIST(n);
    for (int i = SEGUP - 1; i <= SEGDN + 1; ++i) {
      for (int k = KT; k <= KBOT(i); ++k) {
        CONCOLD(k, i, c) = CONCNEW(k, i, c);
        CONC(k, i, c) = std::max(0.0, CONCNEW(k, i, c));
        CEXTSRC(k, i, c) = 0.0;
      }
    }
  }
  for (int i = SEGUP - 1; i <= SEGDN + 1; ++i)
    for (int k = KT; k <= KBOT(i); ++k)
      CONC(k, i, CIXZOO) = std::max(ZOOFLOOR, CONCNEW(k, i, CIXZOO));
  if (UHEAD(b)) {
    for (int k = KT; k <= KBOT(SEGUP - 1); ++k)
      for (int n = 1; n <= NACTIVE; ++n) {
        const int c = CNLIST(n);
        CQUPJOIN(k, c, b) = CQUPFACE(k, c, b) * DLT;
      }
  }
  if (DHEAD(b)) {
    for (int k = KT; k <= KBOT(SEGDN + 1); ++k)
      for (int n = 1; n <= NACTIVE; ++n) {
        const int c = CNLIST(n);
        CQDNJOIN(k, c, b) = CQDNFACE(k, c, b) * DLT;
      }
  }
}

// The day of the month in three columns, right-justified (asterisks when it
// does not fit).
void set_day_text() {
  const int d = DAYOFMON;
  char t[3] = {' ', ' ', ' '};
  if (d < -99 || d > 999) {
    t[0] = t[1] = t[2] = '*';
  } else {
    int v = d < 0 ? -d : d;
    int p = 2;
    do {
      t[p--] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0 && p >= 0);
    if (d < 0) t[p] = '-';
  }
  DAYTEXT.assign(std::string_view(t, 3));
}

}  // namespace

void time_level_shift() {
  QCELL.fill(0.0);
  TSSHEAT.fill(0.0);
  copy_array(ZSAVE, Z);
  copy_array(USAVE, U);
  copy_array(WVELSAVE, WVEL);
  copy_array(TOLD, T2);
  copy_array(EDDYVSAVE, EDDYVISC);
  copy_array(KTSEGSAVE, KTSEG);
  copy_array(BKTSAVE, BKTSEG);
  copy_array(HKTSEG, HKTSEG2);
  copy_array(BHKT1OLD, BHKT1);
  copy_array(BHRKT1OLD, BHRKT1);

  for (LWB = 1; LWB <= NWBOD; ++LWB) {
    const int w = LWB;
    KT = KTSURF(w);
    for (LBR = BRFIRST(w); LBR <= BRLAST(w); ++LBR) {
      SEGUP = CUS(LBR);
      SEGDN = DSEG(LBR);
      shift_branch();
      head_boundary_volumes();
      shift_constituents();
    }
    const int first = BRFIRST(w);
    const int i = DSEG(first);
    ELKT(w) = ELTOP(KT, i) - Z(i) * BRCOS(first);
  }
  // The spacings and face thicknesses of every branch, once all are shifted.
  copy_array(DZKTSAVE, DZKTSEG);
  copy_array(SEGSAVE9, HKTFACE);
}

void time_advance() {
  ++NIT;
  ELTSEC += DLT;
  for (int w = 1; w <= NWBOD; ++w) FLUXELTSEC(w) += DLT;
  JDAY = ELTSEC * kDayPerSecond;
  ELTMJD = JDAY - STARTDAY;
  RUNFINISHED = JDAY >= DAYEND;

  // Candidate of the next step, with the step fraction of the entry that was
  // in force at the loop head of this step.
  const double candidate =
      std::min(kStepGrowth * DLTLAST, std::max(DLTFLOOR, DLTNEXT * DLTFRACSTEP));
  DLTAV = (ELTSEC - STARTDAY * kDaySeconds) / NIT;
  if (MINDLT > candidate) {
    MINDLT = DLTLAST;
    JDMIN = JDAY;
  }
  // At most one schedule entry per step; none after the last given one.
  const int last_entry = std::min(NDLTDATE, static_cast<int>(DLTDATE.extent(1)));
  if (DPDLT < last_entry && JDAY >= DLTDATE(DPDLT + 1)) ++DPDLT;
  DLT = std::min(candidate, DLTMAXT(DPDLT));
  DLTNEXT = DLTMAXT(DPDLT) / DLTFRAC(DPDLT);

  // The day counter moves once for every whole day entered in the step, so
  // the calendar keeps up with steps longer than a day.
  const double whole_day = std::trunc(JDAY);
  while (NEXTIDAY < INT_MAX && whole_day >= static_cast<double>(NEXTIDAY)) {
    ++DAYCOUNT;
    ++NEXTIDAY;
  }
  ICESEASON = DAYCOUNT < 40 || DAYCOUNT > 300;
  // The day text of the vector file: the day of the month of the new day, as the contour
  // and profile files of the same step show it.
  calendar_date();
  set_day_text();
  if (WQON) KINUPD = KINFREQ > 0 && NIT % KINFREQ == 0;
}

}  // namespace veldra
