// Layer elevations of a waterbody whose branches slope.
//
// The bottom elevation WBELBOT sits in the downstream boundary segment of the
// reference branch. A branch is walked segment by segment: between two
// neighbours the bottom changes by the branch's sine times the distance
// between their centres, and each column is stacked upward with the layer
// thicknesses times the cosine. From the branches done, the next one is
// found through the junction items:
//   1  its downstream end joins a done branch        -> walked upstream
//   2  a done branch's upstream end joins its last
//      segment                                       -> walked upstream
//   3  a done branch's upstream end joins one of its
//      other segments                                -> walked both ways
//   4  its upstream end joins a done branch          -> walked downstream
// Every walk ends with the boundary columns of the branch.
#include <string>

#include "core/fatal.hpp"
#include "main/input/control_input.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// The column above the bottom value of segment i of branch b.
void build_column(int i, int b) {
  const double c = BRCOS(b);
  for (int k = NLAY - 1; k >= 1; --k) ELTOP(k, i) = HLAY(k, LWB) * c + ELTOP(k + 1, i);
}

// The boundary columns of branch b: a head boundary continues the slope over
// the whole end segment, any other end copies its neighbour.
void set_boundary_columns(int b) {
  const int u = USEG(b), d = DSEG(b);
  const double s = BRSIN(b);
  for (int k = NLAY; k >= 1; --k) {
    ELTOP(k, u - 1) = UPHEADANY(b) ? s * SEGLEN(u) + ELTOP(k, u) : ELTOP(k, u);
    ELTOP(k, d + 1) = DNHEADANY(b) ? ELTOP(k, d) - s * SEGLEN(d) : ELTOP(k, d);
  }
}

// Walks branch b in the direction the flags select, from the bottom value
// that the start or the junction case has set.
void walk_branch(int b, int junction) {
  const int u = USEG(b), d = DSEG(b);
  const double s = BRSIN(b);
  if (ELEVFROMIN == 1) {
    build_column(junction, b);
    for (int i = junction + 1; i <= d; ++i) {
      ELTOP(NLAY, i) = ELTOP(NLAY, i - 1) - (SEGLEN(i) + SEGLEN(i - 1)) * s * 0.5;
      build_column(i, b);
    }
    for (int i = junction - 1; i >= u; --i) {
      ELTOP(NLAY, i) = (SEGLEN(i) + SEGLEN(i + 1)) * s * 0.5 + ELTOP(NLAY, i + 1);
      build_column(i, b);
    }
    ELEVFROMIN = 0;
  } else if (ELEVFROMUP == 1) {
    for (int i = u; i <= d; ++i) {
      ELTOP(NLAY, i) = i == u ? ELTOP(NLAY, u - 1)
                              : ELTOP(NLAY, i - 1) - (SEGLEN(i) + SEGLEN(i - 1)) * s * 0.5;
      build_column(i, b);
    }
    ELEVFROMUP = 0;
  } else {
    for (int i = d; i >= u; --i) {
      ELTOP(NLAY, i) = i == d ? ELTOP(NLAY, d + 1)
                              : (SEGLEN(i) + SEGLEN(i + 1)) * s * 0.5 + ELTOP(NLAY, i + 1);
      build_column(i, b);
    }
  }
  // Boundary columns after every walk: a branch walked from an inner
  // junction would otherwise keep whatever its boundary segments held.
  set_boundary_columns(b);
}

// Finds the next branch: the lowest-numbered branch not done that is joined
// to a done branch (the lowest-numbered such done branch, the first case
// that holds). Sets its junction value and flag; returns 0 when none.
int find_next_branch(int first, int last, int& junction) {
  for (int n = first; n <= last; ++n) {
    if (ELEVDONE(n) == 1) continue;
    for (int l = first; l <= last; ++l) {
      if (ELEVDONE(l) != 1) continue;
      const int case1 = BRCARD4(n);
      const int up_of_l = BRCARD3(l);
      const int case4 = BRCARD3(n);
      bool found = false;
      if (USEG(l) <= case1 && case1 <= DSEG(l)) {
        ELTOP(NLAY, DSEG(n) + 1) =
            (SEGLEN(DSEG(n)) + SEGLEN(case1)) * BRSIN(n) * 0.5 + ELTOP(NLAY, case1);
        found = true;
      } else if (up_of_l == DSEG(n)) {
        ELTOP(NLAY, DSEG(n) + 1) =
            (BRSIN(l) * SEGLEN(USEG(l)) + BRSIN(n) * SEGLEN(DSEG(n))) * 0.5 +
            ELTOP(NLAY, USEG(l));
        found = true;
      } else if (USEG(n) <= up_of_l && up_of_l < DSEG(n)) {
        junction = up_of_l;
        ELTOP(NLAY, junction) = BRSIN(l) * SEGLEN(USEG(l)) * 0.5 + ELTOP(NLAY, USEG(l));
        ELEVFROMIN = 1;
        found = true;
      } else if (USEG(l) <= case4 && case4 <= DSEG(l)) {
        ELTOP(NLAY, USEG(n) - 1) = ELTOP(NLAY, case4) - BRSIN(n) * SEGLEN(USEG(n)) * 0.5;
        ELEVFROMUP = 1;
        found = true;
      }
      if (found) {
        ELEVDONE(n) = 1;
        ++NBRELEV;
        return n;
      }
    }
  }
  return 0;
}

[[noreturn]] void branches_not_reached(int first, int last) {
  std::string list;
  int count = 0;
  for (int b = first; b <= last; ++b) {
    if (ELEVDONE(b) == 1) continue;
    if (count++ > 0) list += ", ";
    list += std::to_string(b);
  }
  fatal_input("Fatal error: card 12, waterbody " + std::to_string(LWB) + ": " +
              (count == 1 ? "branch " + list + " is" : "branches " + list + " are") +
              " not reached from the reference branch " + std::to_string(WBCARD6(LWB)) +
              " through the junction items BRCARD3 and BRCARD4 of the waterbody's branches");
}

// The waterbody's branches and their segments must lie inside the grid, so
// that every index of the walk does.
void check_waterbody(int first, int last) {
  const std::string wb = "waterbody " + std::to_string(LWB);
  if (first < 1 || last > NBRAN || first > last)
    fatal_input("Fatal error: card 13, " + wb + ": branches " + std::to_string(first) + " to " +
                std::to_string(last) + " are not branches 1 to " + std::to_string(NBRAN));
  const int ref = WBCARD6(LWB);
  if (ref < first || ref > last)
    fatal_input("Fatal error: card 13, " + wb + ": reference branch WBCARD6 = " +
                std::to_string(ref) + " is not one of the waterbody's branches " +
                std::to_string(first) + " to " + std::to_string(last));
  for (int b = first; b <= last; ++b) {
    if (USEG(b) < 2 || DSEG(b) < USEG(b) || DSEG(b) > NSEG - 1)
      fatal_input("Fatal error: card 12, branch " + std::to_string(b) + ": segments " +
                  std::to_string(USEG(b)) + " to " + std::to_string(DSEG(b)) +
                  " with their boundary segments do not lie inside segments 1 to " +
                  std::to_string(NSEG));
  }
}

}  // namespace

void sloped_elevation_walk() {
  const int first = BRFIRST(LWB), last = BRLAST(LWB);
  check_waterbody(first, last);
  if (NLAY < 1) return;
  const int nbr = last - first + 1;

  int b = WBCARD6(LWB);
  ELTOP(NLAY, DSEG(b) + 1) = WBELBOT(LWB);
  NBRELEV = 1;
  ELEVDONE(b) = 1;
  ELEVFROMIN = 0;
  ELEVFROMUP = 0;
  int junction = 0;
  while (NBRELEV <= nbr) {
    walk_branch(b, junction);
    if (NBRELEV == nbr) return;
    b = find_next_branch(first, last, junction);
    if (b == 0) branches_not_reached(first, last);
  }
}

}  // namespace veldra
