// Branch boundary switches: the kind of each branch end, from the junction
// items of the branch card.
//
// Upstream end, by BRCARD3:
//   0                        flow boundary fed by the branch's inflow file
//   -1                       level read from the upstream head file
//   a segment of a branch    level taken from that segment, unless it is the
//                            last segment of a branch whose downstream end
//                            joins this branch's first segment: then this
//                            branch continues that one (flow connection)
//   minus the last segment   this branch takes the outlet outflow of the
//   of a branch              branch that ends there; BRCARD3 is made positive
// Downstream end, by BRCARD4: 0 outlet structures, -1 the downstream head
// file, a segment of a branch the level of that segment.
//
// Any other junction item is refused: it would name a segment that no
// branch holds.
#include <string>

#include "state/branch_loops.hpp"
#include "main/input/control_cards.hpp"
#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

[[noreturn]] void refuse_junction(int b, const std::string& what) {
  cards::refuse_control_input("card 12, branch " + std::to_string(b), what);
}

std::string item(const char* name, int v) { return std::string(name) + " = " + std::to_string(v); }

// Every junction item must name something that exists.
void check_junction_items(int b) {
  const int c = BRCARD3(b);
  if (c > 0 && branch_holding_segment(c) == 0)
    refuse_junction(b, item("BRCARD3", c) +
                           " is not a segment of any branch (0: inflow file, -1: upstream head "
                           "file, a segment USEG to DSEG of a branch: the upstream end joins "
                           "it, minus the last segment of a branch: it takes that branch's "
                           "outlet outflow)");
  if (c < -1) {
    const int s = -c;
    const int j = branch_holding_segment(s);
    if (j == 0 || DSEG(j) != s)
      refuse_junction(b, item("BRCARD3", c) + ": segment " + std::to_string(s) +
                             " is not the last segment of a branch, so no outlet outflow "
                             "arrives there");
  }
  const int d = BRCARD4(b);
  if (d < -1 || (d > 0 && branch_holding_segment(d) == 0))
    refuse_junction(b, item("BRCARD4", d) +
                           " is neither 0 (outlet structures), -1 (downstream head file) nor "
                           "a segment USEG to DSEG of a branch");
}

}  // namespace

void derive_branch_switches() {
  for (int b = 1; b <= NBRAN; ++b) check_junction_items(b);

  for (int b = 1; b <= NBRAN; ++b) {
    DNJOINSEG(b) = BRCARD4(b);
    STRTOBR(b) = 0;
  }

  for (int b = 1; b <= NBRAN; ++b) {
    const int c = BRCARD3(b);
    const int d = BRCARD4(b);
    QINON(b) = c == 0;
    STRON(b) = d == 0;
    UPHEADANY(b) = c != 0;
    UHEAD(b) = c > 0;

    if (c != 0) {
      const int s = c < 0 ? -c : c;
      const int j = branch_holding_segment(s);
      if (j != 0 && s == DSEG(j)) {
        if (BRCARD4(j) == USEG(b)) {
          // This branch continues branch j.
          QINON(b) = true;
          UPFLOWJOIN(b) = true;
          UPINTERNAL(b) = true;
          UPHEADANY(b) = false;
          UHEAD(b) = false;
        }
        if (c < 0) {
          // The outlet outflow of the branch that ends at s feeds this one.
          QINON(b) = true;
          UPINTFLAG2(b) = true;
          UPINTERNAL(b) = true;
          UPHEADANY(b) = false;
          BRCARD3(b) = s;
          for (int k = 1; k <= NBRAN; ++k) {
            if (DSEG(k) == s) {
              STRTOBR(k) = b;
              break;
            }
          }
        }
      }
    }

    DHEAD(b) = d > 0;
    DNHEADANY(b) = d != 0;
    UHEADEXT(b) = BRCARD3(b) == -1;
    DHEADEXT(b) = d == -1;
  }

  for (int w = 1; w <= NWBOD; ++w) {
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      if (UHEADEXT(b) || DHEADEXT(b)) HEADEXTWB(w) = true;
      if (!(BRSLOPE(b) == 0.0)) FLATWB(w) = false;
    }
  }
}

}  // namespace veldra
