// Work storage of the branch connections: the face-elevation columns matched by the
// layer-overlap walk, the per-constituent sums of a boundary cell, the cell flows across
// upstream and downstream connections to another waterbody, and the layer mapping kept
// for each connected branch end from the walk that moved its water.
#pragma once

#include "core/array.hpp"

namespace veldra {

inline Array<double, 1> ELCOL1;   // NLAY: face elevations of one of the two matched columns, m
inline Array<double, 1> ELCOL2;   // NLAY: face elevations of the other column, m
inline Array<double, 1> CONNSUM;  // NCONST: weighted sums while a boundary cell is averaged
inline Array<double, 2> QUPCONN;  // NLAY x NSEG: flow of each cell across an upstream connection, m^3/s
inline Array<double, 2> QDNCONN;  // NLAY x NSEG: the same across a downstream connection, m^3/s

// The mapping kept for each end of each branch (end 1 upstream, 2 downstream): the
// pieces of the walk that set the end's flows in the current pass (the connection flows,
// or the face velocities of an upstream end that continues a branch of another waterbody).
// Piece n puts the share CONNSHARE(n, e, b) of the flow of layer CONNSOURCE(n, e, b) of the
// source column into layer CONNWALKED(n, e, b) of the walked column. The connection
// transport moves heat and mass with exactly these shares, so that they move with the
// water and only where it went.
inline Array<int, 2> CONNPIECES;    // 2 x NBRAN: number of pieces kept
inline Array<int, 2> CONNSEG;       // 2 x NBRAN: the connected segment of the kept walk
inline Array<int, 3> CONNWALKED;    // 2 NLAY x 2 x NBRAN: layer of the walked column
inline Array<int, 3> CONNSOURCE;    // 2 NLAY x 2 x NBRAN: layer of the source column
inline Array<double, 3> CONNSHARE;  // 2 NLAY x 2 x NBRAN: share of the source layer's flow

// Creates the work arrays and sets them to 0.0 (the mapping to no pieces).
void allocate_connection_arrays();

}  // namespace veldra
