#include "structures/selective_withdrawal.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "core/edited_write.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "state/branch_loops.hpp"
#include "state/model_state.hpp"
#include "structures/withdrawal_zone.hpp"

namespace veldra {

namespace {

// Layouts of the records, compiled before the run starts.
const Format& kAvoidingRecord = Format::get("(F8.3,2X,A,I0)");
const Format& kAllViolateRecord = Format::get("(F8.3,2X,A)");
const Format& kSliderRecord = Format::get("(F8.3,2X,2(A,I0),A)");
const Format& kNotSettledRecord = Format::get("(A,F0.3,A,F0.4,A,F0.4)");
// Withdrawals a ratio record holds on one line with this layout.
constexpr int kRatioRecordWithdrawals = 1000;
const Format& kRatioRecord = Format::get("(F8.3,1000(F8.3,F8.4,F8.3))");

// The ratio record of `n` withdrawals, always one line.
const Format& ratio_record(int n) {
  if (n <= kRatioRecordWithdrawals) return kRatioRecord;
  static int cached = 0;
  static const Format* wide = nullptr;
  if (cached != n) {
    wide = &Format::get("(F8.3," + std::to_string(n) + "(F8.3,F8.4,F8.3))");
    cached = n;
  }
  return *wide;
}

// Deviations below this are one temperature (degC).
constexpr double kSameTemperature = 0.001;
// Layers whose deviations from the target differ by less are as good (degC).
constexpr double kLayerTolerance = 0.01;
// A slider whose layers all lie within this of each other stays deep (degC).
constexpr double kFlatProfile = 0.02;
// Passes of the two-outlet blending, and the change of share that ends them.
constexpr int kMaxPasses = 5;
constexpr double kSettled = 0.01;
// Height of the low position of a slider above its minimum elevation (m).
constexpr double kLowPosition = 1.0;

enum class Kind { fixed, floating, slider };

Kind kind_of(int x) {
  if (WDELTYPE(x) == "   FIXED") return Kind::fixed;
  if (WDELTYPE(x) == "   FLOAT") return Kind::floating;
  return Kind::slider;
}

// The column of a withdrawal, once located.
struct Column {
  int i = 0;           // segment
  int kt = 0;          // surface layer
  int kb = 0;          // bottom layer
  double surface = 0;  // water-surface elevation S, m
  double bottom = 0;   // bottom of the column B, m
};

// Locates withdrawal x: LSG, LBR, LWB and KT of its column (as the withdrawal
// zone reads them), and the column's surface and bottom.
Column locate(int x) {
  Column c;
  c.i = IWD(x);
  LSG = c.i;
  LBR = branch_holding_segment(c.i);
  LWB = waterbody_holding_branch(LBR);
  KT = KTSURF(LWB);
  c.kt = KT;
  c.kb = KBOT(c.i);
  c.surface = ELTOP(c.kt, c.i) - Z(c.i) * BRCOS(LBR);
  c.bottom = ELTOP(c.kb + 1, c.i);
  return c;
}

// The layer of elevation e: the layer whose top lies at or above e, held to
// the column's layers KT..KB.
int layer_of(const Column& c, double e) {
  int k = c.kt + 1;
  while (k <= c.kb && !(ELTOP(k, c.i) < e)) ++k;
  return std::min(std::max(k - 1, c.kt), c.kb);
}

// Top of layer k: the water surface for the surface layer.
double top_of(const Column& c, int k) { return k == c.kt ? c.surface : ELTOP(k, c.i); }

double middle_of(const Column& c, int k) { return (top_of(c, k) + ELTOP(k + 1, c.i)) * 0.5; }

// The layers of x's withdrawal zone limits within its column: the top limit
// held to the column's water (a limit below the bottom layer would leave no
// layer to draw from), and the bottom limit.
int top_limit(const Column& c, int x) { return std::min(std::max(WDKTOP(x), c.kt), c.kb); }
int bottom_limit(const Column& c, int x) { return std::min(c.kb, WDKBOT(x)); }

// Cell (k, i) breaks an avoidance rule that applies to withdrawal x's group.
bool cell_violates(int k, int i, int x) {
  const int g = WDGROUP(x);
  for (int r = 1; r <= NAVRULE; ++r) {
    if (AVGROUP(r) >= 1 && AVGROUP(r) != g) continue;
    const int j = AVINDEX(r);
    const double v = AVKIND(r) == " REGULAR" ? CONC(k, i, j) : DRVQTY(k, i, j);
    if (AVMINMAX(r) == "     MAX" && v > AVLIMIT(r)) return true;
    if (AVMINMAX(r) == "     MIN" && v < AVLIMIT(r)) return true;
  }
  return false;
}

// Temperature that x would draw at elevation e with its flow QWD(x), in the
// column located last.
double estimate(int x, double e) {
  int w = x;
  double elevation = e;
  withdrawal_temperature_estimate(w, elevation);
  return TWDEST;
}

void log_slider(int x, const char* side, int layers) {
  write_edited(unit(AVOIDUNIT), kSliderRecord, JDAY, "Adjusted slider ", x, side, layers,
               " layers.");
}

// Step 2: positions of the floating and movable withdrawals, the
// below-minimum flags and, with the rules on, the violation flags.
void prepare_withdrawals() {
  for (int x = 1; x <= NWDRAW; ++x) {
    const Column c = locate(x);
    const Kind kind = kind_of(x);
    if (kind == Kind::floating)
      EWD(x) = std::max(WDEMIN(x), std::max(c.bottom, c.surface - WDDEPTH(x)));
    if (c.surface < WDEMIN(x)) {
      WDBELOWMIN(x) = true;
      if (kind != Kind::fixed) EWD(x) = WDEMIN(x);
    }
    if (!AVOIDON) continue;
    if (kind != Kind::slider) {
      WDAVOID(x) = cell_violates(layer_of(c, EWD(x)), c.i, x);
      continue;
    }
    for (int k = c.kt; k <= c.kb; ++k) WDLAYAVOID(k, x) = cell_violates(k, c.i, x);
    const int ktl = top_limit(c, x);
    const int kbl = std::max(ktl, bottom_limit(c, x));
    bool all = true;
    for (int k = ktl; k <= kbl && all; ++k) all = WDLAYAVOID(k, x);
    WDAVOID(x) = all;
  }
}

// Step 3.2: the members whose water breaks a rule are dropped, unless all
// of them break one. Returns the number kept in GRPUSABLE.
int apply_avoidance(int n) {
  int violating = 0;
  for (int m = 1; m <= n; ++m) {
    if (!WDAVOID(GRPUSABLE(m))) continue;
    ++violating;
    write_edited(unit(AVOIDUNIT), kAvoidingRecord, JDAY, "Avoiding withdrawal ", GRPUSABLE(m));
  }
  if (violating == 0) return n;
  if (violating == n) {
    write_edited(unit(AVOIDUNIT), kAllViolateRecord, JDAY,
                 "All withdrawals violate avoidance rules.  Discarding rules.");
    return n;
  }
  int kept = 0;
  for (int m = 1; m <= n; ++m)
    if (!WDAVOID(GRPUSABLE(m))) GRPUSABLE(++kept) = GRPUSABLE(m);
  return kept;
}

// Step 4: the only outlet of group g; a slider is placed in the layers whose
// water comes closest to the target.
void single_outlet(int g, int x) {
  RATIO(x) = 1.0;
  if (kind_of(x) != Kind::slider) return;
  const Column c = locate(x);
  QWD(x) = QGRP(g);
  const int ktl = top_limit(c, x);
  const int ke = std::max(ktl, bottom_limit(c, x));
  const double lowest = c.surface - WDDEPTH(x);
  double best = 10000.0, largest = -1.0;
  int ka = ke, kz = ke;
  for (int k = ke; k >= ktl; --k) {
    const double e =
        std::max(WDEMIN(x), std::min((ELTOP(k, c.i) + ELTOP(k + 1, c.i)) * 0.5, lowest));
    const double t = QWD(x) <= 0.0 ? TOLD(k, c.i) : estimate(x, e);
    const double d = std::fabs(t - TGRP(g));
    if (d + kLayerTolerance < best) {
      best = d;
      ka = kz = k;
    } else if (d <= best + kLayerTolerance) {
      ka = k;
    }
    largest = std::max(largest, d);
  }
  if (AVOIDON && !WDAVOID(x)) {
    const int ka0 = ka, kz0 = kz;
    while (ka < kz && WDLAYAVOID(ka, x)) ++ka;
    while (kz > ka && WDLAYAVOID(kz, x)) --kz;
    if (ka != ka0) log_slider(x, " to avoid top ", ka - ka0);
    if (kz != kz0) log_slider(x, " to avoid bottom ", kz0 - kz);
  } else if (std::fabs(largest - best) <= kFlatProfile) {
    ka = kz = ke;
  }
  EWD(x) = std::max(WDEMIN(x), std::min((top_of(c, ka) + ELTOP(kz + 1, c.i)) * 0.5, lowest));
}

// Step 5.2: outlet x of a pair (y the other), its position when it is a
// slider; returns the temperature of its layer. `first` is set for M1;
// `other_t` is the layer temperature of y when y was set up before x.
double set_up_pair_outlet(int g, int x, int y, bool first, double other_t) {
  const Column c = locate(x);
  if (kind_of(x) == Kind::slider) {
    bool high = false;
    switch (kind_of(y)) {
      case Kind::floating:
        high = false;
        break;
      case Kind::slider:
        high = WDEMIN(x) > WDEMIN(y) || (WDEMIN(x) == WDEMIN(y) && first);
        break;
      case Kind::fixed:
        high = !(other_t >= TGRP(g));
        break;
    }
    if (high)
      EWD(x) = std::max(WDEMIN(x), std::max(c.bottom, c.surface - WDDEPTH(x)));
    else
      EWD(x) = std::min(c.surface, std::max(c.bottom, WDEMIN(x) + kLowPosition));
    if (AVOIDON && !WDAVOID(x)) {
      const int kw = layer_of(c, EWD(x));
      int k = kw;
      if (high) {
        while (k < c.kb && WDLAYAVOID(k, x)) ++k;
        if (k != kw) {
          log_slider(x, " to avoid top ", k - kw);
          EWD(x) = std::max(WDEMIN(x), std::min(middle_of(c, k), c.surface - WDDEPTH(x)));
        }
      } else {
        while (k > c.kt && WDLAYAVOID(k, x)) --k;
        if (k != kw) {
          log_slider(x, " to avoid bottom ", kw - k);
          EWD(x) = std::max(WDEMIN(x), middle_of(c, k));
        }
      }
    }
  }
  return TOLD(layer_of(c, EWD(x)), c.i);
}

// Step 5.6.4: the shares raised to the minimum shares lim1, lim2 where they
// fall below them, the smaller priority number keeping its own.
void keep_minimum_shares(int m1, int m2, double lim1, double lim2) {
  if (!(RATIO(m1) < lim1 || RATIO(m2) < lim2)) return;
  const int p1 = WDPRIOR(m1), p2 = WDPRIOR(m2);
  if (p1 < p2)
    RATIO(m1) = RATIO(m1) < lim1 ? lim1 : std::max(lim1, 1.0 - lim2);
  else if (p2 < p1)
    RATIO(m1) = RATIO(m2) < lim2 ? 1.0 - lim2 : std::min(lim1, 1.0 - lim2);
  else if (lim1 + lim2 >= 1.0)
    RATIO(m1) = lim1 / (lim1 + lim2);
  else
    RATIO(m1) = RATIO(m1) < lim1 ? lim1 : 1.0 - lim2;
  RATIO(m2) = 1.0 - RATIO(m1);
}

// Minimum share of withdrawal m in group g: WDQLIM >= 0 is a share, a
// negative WDQLIM a flow in m^3/s (no minimum without group flow).
double minimum_share(int g, int m) {
  const double lim = WDQLIM(m);
  if (lim >= 0.0) return lim;
  return QGRP(g) > 0.0 ? std::min(1.0, std::fabs(lim) / QGRP(g)) : 0.0;
}

// Step 5.6.3: the share of m1 from the temperatures t1, t2 the two draw.
double share_of_first(int g, int m1, int m2, double t1, double t2) {
  const double tt = TGRP(g);
  const bool same = std::fabs(t1 - t2) < kSameTemperature;
  const int p1 = WDPRIOR(m1), p2 = WDPRIOR(m2);
  if (t1 > tt && t2 > tt) {
    // Both warmer: the colder takes all (the lower one when they are alike).
    if (!same) return t1 < t2 ? 1.0 : 0.0;
    return (p1 == p2 && EWD(m1) <= EWD(m2)) || p1 < p2 ? 1.0 : 0.0;
  }
  if (t1 < tt && t2 < tt) {
    // Both colder: the warmer takes all (the higher one when they are alike).
    if (!same) return t1 > t2 ? 1.0 : 0.0;
    return (p1 == p2 && EWD(m1) >= EWD(m2)) || p1 < p2 ? 1.0 : 0.0;
  }
  if (!same) return std::clamp(std::fabs((tt - t2) / (t1 - t2 + 1e-20)), 0.0, 1.0);
  if (p1 == p2) return 0.5;
  return p1 < p2 ? 1.0 : 0.0;
}

// Temperature drawn by pair outlet x with its share of the group flow (its
// layer temperature t_layer without flow).
double drawn_temperature(int g, int x, double t_layer) {
  QWD(x) = QGRP(g) * RATIO(x);
  if (!(QWD(x) > 0.0)) return t_layer;
  locate(x);
  return estimate(x, EWD(x));
}

// Step 5: the two outlets m1, m2 of group g blended to its target.
void two_outlets(int g, int m1, int m2, int wrnunit) {
  double t[2] = {0.0, 0.0};
  if (kind_of(m1) == Kind::slider && kind_of(m2) == Kind::fixed) {
    t[1] = set_up_pair_outlet(g, m2, m1, false, 0.0);
    t[0] = set_up_pair_outlet(g, m1, m2, true, t[1]);
  } else {
    t[0] = set_up_pair_outlet(g, m1, m2, true, 0.0);
    t[1] = set_up_pair_outlet(g, m2, m1, false, t[0]);
  }
  RATIO(m1) = RATIO(m2) = 0.5;
  const double lim1 = minimum_share(g, m1), lim2 = minimum_share(g, m2);
  keep_minimum_shares(m1, m2, lim1, lim2);

  double r1 = RATIO(m1);
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    r1 = RATIO(m1);
    const double t1 = drawn_temperature(g, m1, t[0]);
    const double t2 = drawn_temperature(g, m2, t[1]);
    RATIO(m1) = share_of_first(g, m1, m2, t1, t2);
    RATIO(m2) = 1.0 - RATIO(m1);
    keep_minimum_shares(m1, m2, lim1, lim2);
    if (QGRP(g) == 0.0 || std::fabs(r1 - RATIO(m1)) < kSettled) return;
  }
  if (QGRP(g) > 0.0) {
    write_edited(unit(wrnunit), kNotSettledRecord,
                 "Blending ratio calculations not converging at day ", JDAY,
                 "  Current ratio: ", RATIO(m1), " Last ratio: ", r1);
    WARNED = true;
  }
}

// Step 3: the usable members of group g, blended.
void blend_group(int g, int wrnunit) {
  int n = 0;
  for (int m = 1; m <= GRPNMEM(g); ++m) {
    const int x = GRPMEM(m, g);
    if (!WDBELOWMIN(x)) GRPUSABLE(++n) = x;
  }
  if (AVOIDON && n > 1) n = apply_avoidance(n);
  if (n > 2) {
    int a = GRPUSABLE(1), b = GRPUSABLE(2);
    for (int m = 3; m <= n; ++m) {
      int x = GRPUSABLE(m);
      pair_with_member(a, b, x);
    }
    GRPUSABLE(1) = a;
    GRPUSABLE(2) = b;
    n = 2;
  }
  if (n == 1) single_outlet(g, GRPUSABLE(1));
  if (n == 2) two_outlets(g, GRPUSABLE(1), GRPUSABLE(2), wrnunit);
}

// Step 8: the first control time later than JDAY today, else the first time
// of the next day (of the Monday after a Friday when weekends are off).
double next_control_day() {
  if (NBLENDT <= 0) return DAYEND + 1.0;
  const double day0 = std::trunc(JDAY);
  for (int k = 1; k <= NBLENDT; ++k)
    if (day0 + BLENDTIMES(k) > JDAY) return day0 + BLENDTIMES(k);
  double next = day0 + BLENDTIMES(1) + 1.0;
  if (WKENDOFF && day_of_week(DAYOFMON, MONTHNUM, CALYEAR) == 5) next += 2.0;
  return next;
}

}  // namespace

void allocate_selective_withdrawal_arrays() {
  WDBELOWMIN.allocate(NWDRAW);
  WDAVOID.allocate(NWDRAW);
  WDLAYAVOID.allocate(NLAY, NWDRAW);
  GRPUSABLE.allocate(NWDRAW);
  BLENDLINE.allocate(3 * static_cast<index_t>(NWDRAW));
}

int day_of_week(int& D, int& M, int& Y) {
  static constexpr int kMonthOffset[12] = {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};
  const int y = Y;
  const int yy = y % 100;
  const int c = y / 100;
  int w = D + kMonthOffset[std::clamp(M, 1, 12) - 1] + yy + yy / 4 - 2 * (c % 4) + 6;
  if (M < 3 && y % 4 == 0) w -= 1;
  return ((w % 7) + 7) % 7;
}

void pair_with_member(int& A, int& B, int& N) {
  const int a = A, b = B, n = N;
  const Kind ka = kind_of(a), kb = kind_of(b), kn = kind_of(n);
  const double ea = EWD(a), eb = EWD(b), en = EWD(n);
  const double ma = WDEMIN(a), mb = WDEMIN(b), mn = WDEMIN(n);
  const bool fa = ka == Kind::fixed, fb = kb == Kind::fixed;
  if (kn == Kind::floating) {
    // A floating member replaces the higher of two fixed outlets.
    if (fa && fb) (ea > eb ? A : B) = n;
    return;
  }
  if (kn == Kind::fixed) {
    if (fa && fb) {
      // Two fixed outlets keep the lowest and the highest.
      if (en < ea && en < eb)
        (ea >= eb ? B : A) = n;
      else if (en > ea && en > eb)
        (ea <= eb ? B : A) = n;
    } else if (fa) {
      if (en < ea) A = n;
    } else if (fb) {
      if (en < eb) B = n;
    } else if (ka == Kind::floating) {
      if (kb == Kind::floating)
        B = n;
      else if (en < mb + kLowPosition)
        A = n;
    } else if (en < ma + kLowPosition) {
      // A is a slider, B not fixed.
      if (kb == Kind::floating)
        B = n;
      else if (en < mb + kLowPosition)
        (ma > mb ? A : B) = n;
    }
    return;
  }
  // A slider.
  if (kb == Kind::floating) {
    B = n;
  } else if (ka == Kind::floating) {
    A = n;
  } else if (fa && fb) {
    (ea > eb ? A : B) = n;
  } else if (fa) {
    if (ea >= mn + kLowPosition)
      A = n;
    else if (mn < mb)
      B = n;
  } else if (fb) {
    if (eb >= mn + kLowPosition)
      B = n;
    else if (mn < ma)
      A = n;
  } else if (mn < ma && mn < mb) {
    (ma > mb ? A : B) = n;
  }
}

void blend_withdrawals(double& NXTCTRL, int& WRNUNIT) {
  const int wrnunit = WRNUNIT;
  for (int x = 1; x <= NWDRAW; ++x) RATIO(x) = 0.0;
  WDBELOWMIN.fill(false);
  WDAVOID.fill(false);
  WDLAYAVOID.fill(false);

  prepare_withdrawals();
  for (int g = 1; g <= NBLENDG; ++g) blend_group(g, wrnunit);

  // Withdrawals below their minimum, dropped or left out of a pair get no flow.
  for (int x = 1; x <= NWDRAW; ++x) QWD(x) = QGRP(WDGROUP(x)) * RATIO(x);

  if (BLENDOUT) {
    for (int x = 1; x <= NWDRAW; ++x) {
      BLENDLINE(3 * x - 2) = QWD(x);
      BLENDLINE(3 * x - 1) = RATIO(x);
      BLENDLINE(3 * x) = EWD(x);
    }
    write_edited(unit(BLENDUNIT), ratio_record(NWDRAW), JDAY,
                 std::span<const double>(BLENDLINE.data(), BLENDLINE.size()));
  }
  NXTCTRL = next_control_day();
}

}  // namespace veldra
