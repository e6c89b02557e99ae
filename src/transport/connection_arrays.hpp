// Work storage of the branch connections: the face-elevation columns matched by the
// layer-overlap walk, the per-constituent sums of a boundary cell, and the cell flows
// across upstream and downstream connections to another waterbody.
#pragma once

#include "core/array.hpp"

namespace veldra {

inline Array<double, 1> ELCOL1;   // NLAY: face elevations of one of the two matched columns, m
inline Array<double, 1> ELCOL2;   // NLAY: face elevations of the other column, m
inline Array<double, 1> CONNSUM;  // NCONST: weighted sums while a boundary cell is averaged
inline Array<double, 2> QUPCONN;  // NLAY x NSEG: flow of each cell across an upstream connection, m^3/s
inline Array<double, 2> QDNCONN;  // NLAY x NSEG: the same across a downstream connection, m^3/s

// Creates the five work arrays and sets them to 0.0.
void allocate_connection_arrays();

}  // namespace veldra
