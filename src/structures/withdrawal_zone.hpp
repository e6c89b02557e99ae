// Withdrawal zone: the band of layers from which an outlet draws water, and the
// distribution of the outlet's flow over that band.
//
// The band grows from the outlet layer upwards and downwards until the
// density stratification in front of the outlet stops it (its half-thickness
// follows from the buoyancy frequency and the flow, for a point or a line
// sink), within the outlet's top and bottom layer limits. Each layer of the
// band gets a weight from its density difference to the outlet layer times
// its flow area; the flow is shared in proportion to the weights.
//
// Three entries share the algorithm and the work column ZONEWT:
// - structure_outflow_profile: an outlet structure of branch LBR at the
//   downstream face of its last segment SEGDN;
// - withdrawal_outflow_profile: a withdrawal at segment LSG;
// - withdrawal_temperature_estimate: the temperature a withdrawal would draw
//   at a trial elevation (used by selective withdrawal).
// No entry allocates or fails; each touches only the layers of one column.
#pragma once

#include "core/array.hpp"
#include "state/structures.hpp"

namespace veldra {

// Zone weights of the last call, one per layer (weight = shape factor x flow
// area; 0 outside the zone). The same storage as WZWORK.
inline Array<double, 1>& ZONEWT = WZWORK;

// Result of withdrawal_temperature_estimate, degC.
inline double TWDEST = 0.0;

// Outlet structure J of branch LBR. Reads LWB, LBR, KT, SEGDN (the
// structure sits at the downstream face of SEGDN) and RHOCELL of that column.
// Clears STRQLAY, writes the structure's flow QSTR(J,LBR) per layer into
// STRQLAY(K) and adds it into QOUTLAY(K,LBR). When J is MXBSTR, the layers
// KT..KBOT(SEGDN) whose QOUTLAY(K,LBR) is exactly 0 get U(K,SEGDN) = 0.
void structure_outflow_profile(int& J);

// Withdrawal W at segment LSG (not upstream of the branch's current upstream
// segment). Reads LWB, LWB2, LBR, KT and LSG. Clears column W of QSW, writes
// the withdrawal's flow QWD(W) per layer into QSW(K,W) and the zone's top and
// bottom layers into KTW(W), KBW(W). A zero flow leaves the column zero and
// the layer limits as KTW, KBW.
void withdrawal_outflow_profile(int& W);

// Flow-weighted temperature TOLD of the water withdrawal W would draw at the
// trial elevation ELEV (m) with its current flow QWD(W), at segment LSG with
// surface layer KT. Leaves the result in TWDEST (0 for an empty zone) and
// changes nothing else but ZONEWT.
void withdrawal_temperature_estimate(int& W, double& ELEV);

}  // namespace veldra
