// Helpers of the water-surface solution, the velocity update and the inflow placement
// that other stages call too.
#pragma once

namespace veldra {

// Surface layer KTSURF of the waterbody that holds branch jb (the current KT when no
// waterbody holds it).
int surface_layer_of_branch(int jb);

// Inflow layers of a zone ztop..zbot kept inside the layers that hold water, kt..kb
// (kt <= kb): the zone is clipped to them, and a zone that lies wholly above the surface
// or below the bottom becomes the nearest layer, kt or kb. Returns the layers in
// ktop..kbot (ktop <= kbot).
void transfer_zone_layers(int ztop, int zbot, int kt, int kb, int& ktop, int& kbot);

// Inflow layers TRKTOP(n)..TRKBOT(n) of tributary n placed between the elevations
// TRETOP(n) and TREBOT(n) at segment ls of the current waterbody (KT set): the first
// layer from 2 down whose top is at or below TRETOP, and the last layer from NLAY-1 up
// whose top is at or above TREBOT, both kept inside KT..KBOT(ls) with TRKTOP <= TRKBOT.
// Elevations above the surface give the surface layer, elevations below the bottom the
// bottom layer, so the whole inflow always enters cells that hold water.
void tributary_layers_by_elevation(int n, int ls);

// Start-up check of the flow-through continuations (a branch whose upstream end
// continues the downstream end of another branch, found from the junction items
// BRCARD3/BRCARD4): a continued branch that lies in a later waterbody than its
// continuation is a fatal input report naming both branches. Within a waterbody the
// surface solution orders such branches itself.
void check_branch_continuations();

}  // namespace veldra
