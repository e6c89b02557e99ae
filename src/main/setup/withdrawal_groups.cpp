// Withdrawal groups, the update times of the selective-withdrawal control,
// the units of the withdrawal outputs and the avoidance rules that can be
// evaluated.
//
// The withdrawals of a group share the group's flow by their blending
// ratios, starting from equal shares. Unit numbers are taken from NEXTUNIT
// in this order: the blending-ratio file, the four files of every
// withdrawal that shares its output segment with another, the avoidance log.
#include <string>

#include "core/fatal.hpp"
#include "main/input/control_cards.hpp"
#include "core/units.hpp"
#include "main/input/control_input.hpp"
#include "main/setup/initial_setup.hpp"
#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

using cards::refuse_control_input;

// The first of `n` consecutive units from NEXTUNIT, which moves past them.
int take_units(int n) {
  if (static_cast<long long>(NEXTUNIT) + n - 1 > kMaxUnitNumber)
    fatal_input("Fatal error: the withdrawal output files need unit numbers beyond the largest "
                "unit " + std::to_string(kMaxUnitNumber));
  const int first = NEXTUNIT;
  NEXTUNIT += n;
  return first;
}

void build_groups() {
  NBLENDG = 0;
  GRPNMEM.fill(0);
  GRPMEM.fill(0);
  GRPINTP.fill(false);
  ANYNONFIXED = false;
  TTCTRLON = false;
  for (int i = 1; i <= NWDRAW; ++i) {
    const int g = WDGROUP(i);
    if (g < 1 || g > NWDRAW)
      refuse_control_input("card 46, withdrawal " + std::to_string(i),
                           "WDGROUP = " + std::to_string(g) +
                               " is not a blending group (1 to NWDRAW = " +
                               std::to_string(NWDRAW) + ")");
    if (g > NBLENDG) NBLENDG = g;
    if (WDELTYPE(i) == "   SLIDE") TTCTRLON = true;
    if (!(WDELTYPE(i) == "   FIXED")) ANYNONFIXED = true;
    GRPNMEM(g) += 1;
    GRPMEM(GRPNMEM(g), g) = i;
    if (WDQLIM(i) > 1.0) WDQLIM(i) = 1.0;
    if (WDDEPTH(i) < 0.0) WDDEPTH(i) = 1.5;
  }
  // A group of several withdrawals blends them.
  if (NBLENDG < NWDRAW) TTCTRLON = true;
  for (int i = 1; i <= NWDRAW; ++i) RATIO(i) = 1.0 / GRPNMEM(WDGROUP(i));
  for (int g = 1; g <= NBLENDG; ++g) {
    if (GRPNMEM(g) <= 0) withdrawal_group_stop(g);
    for (int m = 1; m <= GRPNMEM(g); ++m)
      if (WDINTP(GRPMEM(m, g))) GRPINTP(g) = true;
  }
}

// Units of the per-withdrawal output files: only the withdrawals of an
// output segment that holds more than one get files of their own.
void number_withdrawal_files() {
  WDFILEON.fill(false);
  // An output segment outside every waterbody has no water to report.
  if (WDOUTON)
    for (int k = 1; k <= NSEGOUT; ++k)
      if (waterbody_spanning_segment(WDOSEG(k)) == 0)
        refuse_control_input("card 81, output segment " + std::to_string(k),
                             "segment WDOSEG = " + std::to_string(WDOSEG(k)) +
                                 " lies in no waterbody (an output segment runs from the first "
                                 "segment to the last segment of a waterbody's branches)");
  if (!WDOUTWD) return;
  for (int k = 1; k <= NSEGOUT; ++k)
    for (int j = 1; j < k; ++j)
      if (WDOSEG(j) == WDOSEG(k))
        refuse_control_input("card 81, output segment " + std::to_string(k),
                             "segment WDOSEG = " + std::to_string(WDOSEG(k)) +
                                 " is listed already as output segment " + std::to_string(j));
  for (int k = 1; k <= NSEGOUT; ++k) {
    int listed = 0;
    for (int i = 1; i <= NWDRAW; ++i)
      if (IWD(i) == WDOSEG(k)) ++listed;
    if (listed <= 1) continue;
    for (int i = 1; i <= NWDRAW; ++i) {
      if (IWD(i) != WDOSEG(k)) continue;
      const int first = take_units(4);
      for (int m = 1; m <= 4; ++m) WDOUNIT(i, m) = first + m - 1;
      WDFILEON(i) = true;
    }
  }
}

// Whether derived quantity j is switched on in the waterbody of every
// withdrawal of group g (every withdrawal when g < 1).
bool derived_on_for_group(int j, int g) {
  auto on_at = [j](int i) {
    const int w = waterbody_holding_branch(branch_holding_segment(IWD(i)));
    return w >= 1 && DERIVWBSW(j, w) == "      ON";
  };
  if (g > 0) {
    for (int m = 1; m <= GRPNMEM(g); ++m)
      if (!on_at(GRPMEM(m, g))) return false;
    return true;
  }
  for (int i = 1; i <= NWDRAW; ++i)
    if (!on_at(i)) return false;
  return true;
}

// The times of day of the selective-withdrawal updates: fractions of a day,
// and at least one when the control moves outlets or shares a group's flow.
void check_update_times() {
  if (NWDRAW <= 0) return;
  for (int k = 1; k <= NBLENDT; ++k)
    if (!(BLENDTIMES(k) >= 0.0 && BLENDTIMES(k) < 1.0))
      refuse_control_input("card 55, update time " + std::to_string(k),
                           "BLENDTIMES = " + shortest_text(BLENDTIMES(k)) +
                               " is not a time of day (a fraction of a day, 0 or more and "
                               "less than 1)");
  if (NBLENDT == 0 && (NBLENDG < NWDRAW || ANYNONFIXED))
    refuse_control_input("card 54",
                         "NBLENDT = 0: withdrawals that are not \"   FIXED\" or blending "
                         "groups of several withdrawals need at least one update time of "
                         "day (card 55)");
}

}  // namespace

void decode_outlet_options() {
  create_outlet_structures();
  build_groups();

  if (BLENDOUT && (NBLENDG < NWDRAW || ANYNONFIXED))
    BLENDUNIT = take_units(1);
  else
    BLENDOUT = false;

  WKENDOFF = BLENDWORD == "     OFF";
  check_update_times();

  number_withdrawal_files();
}

void retain_avoidance_rules() {
  if (!AVOIDON) return;
  for (int r = 1; r <= NAVRULE; ++r)
    if (AVGROUP(r) > NBLENDG)
      refuse_control_input(
          "card 57, rule " + std::to_string(r),
          "AVGROUP = " + std::to_string(AVGROUP(r)) +
              " is not a blending group (below 1: every group; else 1 to NBLENDG = " +
              std::to_string(NBLENDG) + ")");

  int kept = 0;
  for (int r = 1; r <= NAVRULE; ++r) {
    int index = 0;
    const char* kind = nullptr;
    int c = 0;
    for (int lcn = 1; lcn <= NCONST && c == 0; ++lcn)
      if (CONSTNAME(lcn) == AVVAR(r)) c = lcn;
    if (c > 0 && CONSTTAG(c) == "      ON") {
      index = c;
      kind = " REGULAR";
    } else if (DERIVON) {
      int j = 0;
      for (int d = 1; d <= NDERIV && j == 0; ++d)
        if (DERIVNAME(d) == AVVAR(r)) j = d;
      if (j > 0 && derived_on_for_group(j, AVGROUP(r))) {
        index = j;
        kind = " DERIVED";
      }
    }
    if (kind == nullptr) continue;  // a rule that cannot be evaluated is dropped
    ++kept;
    // kept <= r: the copy only ever moves a rule towards the front.
    AVINDEX(kept) = index;
    AVMINMAX(kept) = AVMINMAX(r);
    AVGROUP(kept) = AVGROUP(r);
    AVLIMIT(kept) = AVLIMIT(r);
    AVVAR(kept) = AVVAR(r);
    AVKIND(kept) = Word(kind);
  }
  NAVRULE = kept;
  AVOIDON = kept > 0;
  if (AVOIDON) AVOIDUNIT = take_units(1);
}

}  // namespace veldra
