// Helpers of the water-surface solution, the velocity update and the inflow placement
// that other stages call too.
#pragma once

#include "core/array.hpp"

namespace veldra {

// Surface layer KTSURF of the waterbody that holds branch jb (the current KT when no
// waterbody holds it).
int surface_layer_of_branch(int jb);

// Inflow layers of a zone ztop..zbot kept inside the layers that hold water, kt..kb
// (kt <= kb): the zone is clipped to them, and a zone that lies wholly above the surface
// or below the bottom becomes the nearest layer, kt or kb. Returns the layers in
// ktop..kbot (ktop <= kbot).
void transfer_zone_layers(int ztop, int zbot, int kt, int kb, int& ktop, int& kbot);

// The branches of waterbody w in the order the surface solution solves them: numbering
// order, except that a branch continued by another branch of the same waterbody (a
// flow-through continuation, UPFLOWJOIN with UPJOINBR) comes before its continuation.
// Fills order(1..count) (order holds at least NBRAN entries) and returns count.
int branch_solve_order(int w, Array<int, 1>& order);

// Start-up check of the flow-through continuations (a branch whose upstream end
// continues the downstream end of another branch, found from the junction items
// BRCARD3/BRCARD4): a continued branch that lies in a later waterbody than its
// continuation is a fatal input report naming both branches. Within a waterbody the
// surface solution orders such branches itself.
void check_branch_continuations();

}  // namespace veldra
