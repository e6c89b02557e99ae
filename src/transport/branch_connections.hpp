// Branch connections between waterbodies: a branch end that meets a segment of a branch
// of another waterbody, whose layers have other thicknesses and another datum.
//
// Every entry matches the layers of the two columns by elevation with the layer-overlap
// walk (layer_overlap.hpp) over their face elevations (ELCOL1, ELCOL2): the layer-interface
// elevations of a column shifted to the face it meets the other through by half a segment
// length times the branch's slope sine, and the face water surface likewise. The connected
// column is found at the current junction segment of the branch end (UPJUNCSEG,
// DNJUNCSEG: the larger of the configured segment and the connected branch's active
// upstream segment), in the first branch whose active segments hold it; every entry but
// the transport entries leaves LBRJ at that branch.
//
// The entries read the loop indices LWB, LBR, KT, SEGUP and SEGDN of the branch that the
// calling stage has set (the junction momentum entries also LSG, LBRJ and ANGDIFF) and
// change no other index. None allocates memory.
//
// Water is moved once and heat and mass move with it: the connection flows keep the
// layer mapping of their walk (CONNWALKED, CONNSOURCE, CONNSHARE), and the connection
// transport moves the heat or mass that crossed the branch end in the previous step (the
// JOIN arrays of the quantity) with exactly those shares, as the junctions within one
// waterbody move TQUPJOIN and CQUPJOIN with QUPJOIN. So what one waterbody loses the other
// gains, and its heat and volume terms (HEATUHB, VOLUHB, ...) are what its cells received.
//
// The shares of a piece are its height over the thickness of its layer; on a sloped branch
// the interfaces lie HLAY x BRCOS apart, so the shares of a layer sum to the cosine of the
// slope rather than to 1.
#pragma once

#include "core/array.hpp"

namespace veldra {

// True when some branch end of the model is a head boundary at a segment of a branch of
// another waterbody (the connection flows and transport have work to do).
bool any_waterbody_connection();

// Branch LBR, whose upstream end continues a branch of another waterbody (flow
// connection), in the velocity update after its new surface: the velocities U(K, SEGUP-1)
// of the upstream boundary face, K = KT .. KBOT(SEGUP), from the flows through the
// downstream face of the continued branch's last segment, so that the flow through each
// boundary layer is the flow of the connected layers that overlap it. The connected layers
// below the boundary column's bottom enter its bottom layer; boundary layers below the
// connected column's bottom get no velocity. Keeps the mapping in the branch's upstream
// slot, for upstream_continuation_transport.
void upstream_connection_interpolation();

// Branch LBR: the boundary column SEGUP-1 (upstream) or SEGDN+1 (downstream) takes T2, TOLD
// and, for every active constituent, CONCOLD, CONCNEW and CONC from the connected column,
// over the branch's own layers KT .. KBOT(SEGUP) (KBOT(SEGDN)): a layer within one
// connected layer copies it; a layer over several takes their means weighted by their
// cross-sections (the connected surface cell with its whole area BHKT1OLD when the top
// layer takes all of it). Layers below the connected column's bottom copy its deepest
// overlapped layer. The densities are left to the caller.
void upstream_connection_head();
void downstream_connection_head();

// Receiving segment LSG of branch LBR (waterbody LWB, surface layer KT), joined by the
// upstream (downstream) end of branch LBRJ of another waterbody at the angle ANGDIFF:
// adds to JUNCMOMX(K, LSG) the along-channel momentum |cos(ANGDIFF) V Q| / SEGLEN(LSG) and
// to JUNCQCROSS(K, LSG) the cross flow |Q sin(ANGDIFF)| of every receiving layer K, with Q
// the flow of the joining end (QUPJOIN or QDNJOIN over DLT) that overlaps K and V its
// velocity over the area of K.
void upstream_junction_momentum();
void downstream_junction_momentum();

// Before the connection flows of a pass: clears the stored connection flows QUPCONN and
// QDNCONN (nothing when the model has no connection between waterbodies).
void clear_connection_flows();

// Branch LBR whose upstream (downstream) end is a head boundary at a segment of another
// waterbody: the volume that crossed the end in the previous step, QUPJOIN (QDNJOIN) over
// DLT, distributed over the connected layers by overlap, stored in QUPCONN (QDNCONN) and
// taken from (added to) QCELL of the connected cells. The end's layers below the connected
// column's bottom go to its bottom layer. Keeps the mapping of the walk in the end's slot.
void upstream_connection_flows();
void downstream_connection_flows();

// Branch LBR, after the connection flows of the same end in this step: moves `volumes`,
// the quantity times m^3 that crossed each layer of the branch end in the previous step
// (TQUPJOIN, or a constituent's CQUPJOIN, of the branch), over DLT into the source array
// `ssrc` (layers x segments: TSSHEAT, or the constituent's CEXTSRC) of the connected cells,
// with the shares of the kept mapping: taken from them at an upstream end, added at a
// downstream end.
void upstream_connection_transport(const Array<double, 1>& volumes, const Array<double, 2>& ssrc);
void downstream_connection_transport(const Array<double, 1>& volumes,
                                     const Array<double, 2>& ssrc);

// Branch LBR whose upstream end continues branch LBRJ of another waterbody, after
// upstream_connection_interpolation in this pass: adds `rates`, the quantity flux through
// each layer of the continued branch's last face in this step (its TQDNFACE, or a
// constituent's CQDNFACE, quantity x m^3/s), to `ssrc` of the branch's first segment
// SEGUP with the shares of the kept mapping. Returns the sum added.
double upstream_continuation_transport(const Array<double, 1>& rates,
                                       const Array<double, 2>& ssrc);

}  // namespace veldra
