// Selective withdrawal: the control that shares the flow of each blending
// group among its withdrawals and places its movable withdrawals, so that
// the mixed outflow comes as close as the stratification allows to the
// group's target temperature, without drawing water that breaks an
// avoidance rule.
//
// The loop head calls blend_withdrawals when JDAY reaches NXTCTRL (before
// the step's interpolation of the inputs); between two calls the shares
// RATIO and the elevations EWD stay as decided, and the interpolation gives
// every grouped withdrawal its group's flow times its share.
//
// Elevation words (WDELTYPE): "   FIXED" keeps EWD; "   FLOAT" follows the
// water surface at WDDEPTH below it, not below WDEMIN nor the bottom of its
// column; any other word ("   SLIDE") is a slider, placed by the control
// between WDEMIN and the surface. A withdrawal whose WDEMIN lies above the
// water surface draws nothing (and a movable one sits at WDEMIN).
//
// Per group: the usable members (surface above their WDEMIN); with the
// avoidance rules on, members in water that breaks a rule of their group
// are dropped (unless all of them break one); more than two are reduced to
// a pair by a fixed table of preferences (pair_with_member). One outlet
// takes the whole flow (a slider is placed in the layer whose water comes
// closest to the target); two outlets are blended: the share of the first
// is found in up to five passes from the temperatures the two would draw
// (withdrawal_temperature_estimate), within the minimum shares WDQLIM (a
// value >= 0 a share of the group flow, a negative one a flow in m^3/s)
// and the priorities WDPRIOR (the smaller number takes precedence).
//
// Records: one line per call in "blend_ratios.opt" (BLENDOUT), the actions
// of the avoidance rules in "avoidance_log.opt" (AVOIDON), and in the
// warning file the blending that did not settle within five passes. The
// control allocates nothing: its work arrays are created at start-up.
#pragma once

#include "core/array.hpp"

namespace veldra {

// Work storage of one control update (allocate_selective_withdrawal_arrays)
inline Array<bool, 1> WDBELOWMIN;   // NWDRAW: the water surface lies below the withdrawal's WDEMIN
inline Array<bool, 1> WDAVOID;      // NWDRAW: the withdrawal's water breaks an avoidance rule of its group
inline Array<bool, 2> WDLAYAVOID;   // NLAY x NWDRAW: a layer of a slider's column breaks one of its rules
inline Array<int, 1> GRPUSABLE;     // NWDRAW: usable members of the group being blended, in order
inline Array<double, 1> BLENDLINE;  // 3 x NWDRAW: QWD, RATIO and EWD of every withdrawal, in that order

// Creates the work storage from NLAY and NWDRAW (called by the storage stage).
void allocate_selective_withdrawal_arrays();

// The weekday of day D (1-31) of month M (1-12) of year Y: 0 for Sunday to 6
// for Saturday. Every fourth year is a leap year, century years included,
// as in the model's calendar, so January and February of 1900 and 2100 come
// out one day before the weekday of the Gregorian calendar.
int day_of_week(int& D, int& M, int& Y);

// Brings the selective-withdrawal control up to date at JDAY: every RATIO,
// the EWD of floating withdrawals and sliders, QWD = QGRP x RATIO of every
// withdrawal of the control file; writes its records and returns in NXTCTRL
// the next control day: the first time of day BLENDTIMES(1..NBLENDT), in
// list order, later than JDAY on the current day, else the first time of the
// next day (of the Monday after a Friday when WKENDOFF); DAYEND + 1 when
// NBLENDT is 0. Uses LSG, LBR, LWB and KT as working indices. Warnings go to
// unit WRNUNIT (and set WARNED).
void blend_withdrawals(double& NXTCTRL, int& WRNUNIT);

// One step of the reduction of a group's usable members to a pair: member N
// compared with the pair (A, B), which it may replace one of. Reads WDELTYPE,
// EWD and WDEMIN (the elevations after the control's preparation).
void pair_with_member(int& A, int& B, int& N);

}  // namespace veldra
