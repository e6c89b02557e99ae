// The waterbody and branch loops of the stages that call per-branch routines,
// the searches for the branch and waterbody that hold a segment, and the
// tests of which waterbody a branch belongs to and how its ends join.
//
// A per-branch routine reads the shared indices of its branch (LWB, KT, LBR,
// SEGUP, SEGDN) and may use them as its own counters, so the loop sets them
// again before every call. The waterbody loop runs LWB itself, as the
// routines expect, and sets it back to the waterbody after its body, so a
// body that changes LWB does not move the loop; it ends with LWB = NWBOD + 1.
//
// Everything is inline: the stages are passed as functions or lambdas, never
// as std::function.
#pragma once

#include "state/branches.hpp"
#include "state/dimensions.hpp"
#include "state/grid.hpp"
#include "state/loop_indices.hpp"
#include "state/waterbodies.hpp"

namespace veldra {

// True when branch b is one of the branches BRFIRST(w) to BRLAST(w) of waterbody w.
inline bool branch_in_waterbody(int b, int w) { return BRFIRST(w) <= b && b <= BRLAST(w); }

// The first branch (1 .. NBRAN) whose segments USEG to DSEG hold segment s;
// 0 when no branch holds it.
inline int branch_holding_segment(int s) {
  for (int j = 1; j <= NBRAN; ++j)
    if (USEG(j) <= s && s <= DSEG(j)) return j;
  return 0;
}

// The first waterbody (1 .. NWBOD) whose branches BRFIRST to BRLAST hold
// branch b; 0 when none does.
inline int waterbody_holding_branch(int b) {
  for (int w = 1; w <= NWBOD; ++w)
    if (branch_in_waterbody(b, w)) return w;
  return 0;
}

// The first waterbody (1 .. NWBOD) whose segment range, from the first
// segment USEG(BRFIRST) of its first branch to the last segment
// DSEG(BRLAST) of its last, holds segment s; 0 when none does.
inline int waterbody_spanning_segment(int s) {
  for (int w = 1; w <= NWBOD; ++w)
    if (USEG(BRFIRST(w)) <= s && s <= DSEG(BRLAST(w))) return w;
  return 0;
}

// The upstream end of branch b continues the downstream end of the branch it
// joins (a flow connection carried by the branch inflow, not a head boundary).
inline bool upstream_continuation(int b) {
  const int j = UPJOINBR(b);
  return j >= 1 && j <= NBRAN && BRCARD3(b) == DSEG(j) && BRCARD4(j) == USEG(b);
}

// The downstream end of branch b feeds the upstream end of the branch it joins.
inline bool downstream_continuation(int b) {
  const int j = DNJOINBR(b);
  return j >= 1 && j <= NBRAN && BRCARD4(b) == USEG(j) && BRCARD3(j) == DSEG(b);
}

// Branch j lies in a waterbody other than w.
inline bool branch_of_other_waterbody(int j, int w) {
  return j >= 1 && j <= NBRAN && !branch_in_waterbody(j, w);
}

// The upstream end of branch b of waterbody w is a head boundary at a segment of a branch
// of another waterbody (not a continuation): its water, heat and mass cross through the
// branch connections.
inline bool upstream_waterbody_connection(int b, int w) {
  return UHEAD(b) && !upstream_continuation(b) && branch_of_other_waterbody(UPJOINBR(b), w);
}

// The same for the downstream end.
inline bool downstream_waterbody_connection(int b, int w) {
  return DHEAD(b) && !downstream_continuation(b) && branch_of_other_waterbody(DNJOINBR(b), w);
}

// The upstream end of branch b of waterbody w continues a branch of another waterbody (a
// flow connection): the flows of that branch's last face reach b through the branch
// connections.
inline bool upstream_waterbody_continuation(int b, int w) {
  return UPFLOWJOIN(b) && branch_of_other_waterbody(UPJOINBR(b), w);
}

// The indices of branch b of waterbody w: LWB = w, KT = KTSURF(w), LBR = b,
// and its active segments SEGUP = CUS(b) to SEGDN = DSEG(b).
inline void set_branch_indices(int w, int b) {
  LWB = w;
  KT = KTSURF(w);
  LBR = b;
  SEGUP = CUS(b);
  SEGDN = DSEG(b);
}

// body(w) for LWB = w = 1 .. NWBOD; LWB is w again after each body.
template <class Body>
inline void for_each_waterbody(Body&& body) {
  for (LWB = 1; LWB <= NWBOD; ++LWB) {
    const int w = LWB;
    body(w);
    LWB = w;
  }
}

// For each branch of waterbody w in order, each stage in turn, each called
// with the branch's indices set just before it (set_branch_indices).
template <class... Stages>
inline void for_each_branch_of(int w, Stages&&... stages) {
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) ((set_branch_indices(w, b), stages()), ...);
}

// for_each_branch_of every waterbody, within for_each_waterbody.
template <class... Stages>
inline void for_each_branch(Stages&&... stages) {
  for_each_waterbody([&](int w) { for_each_branch_of(w, stages...); });
}

}  // namespace veldra
