// Selective-withdrawal control: the update of the blending of withdrawal
// groups, called from the loop head when JDAY reaches NXTCTRL.
#pragma once

namespace veldra {

// Brings the selective-withdrawal control up to date at JDAY and returns in
// NXTCTRL the day of its next update; warnings go to unit WRNUNIT.
//
// No selective withdrawal control in this model yet: NXTCTRL becomes
// DAYEND + 1 (no further update is due) and the blending ratios RATIO stay
// as the withdrawal-group set-up gave them.
void blend_withdrawals(double& NXTCTRL, int& WRNUNIT);

}  // namespace veldra
