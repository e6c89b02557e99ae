#include "structures/selective_withdrawal.hpp"

#include "state/schedules.hpp"

namespace veldra {

void blend_withdrawals(double& NXTCTRL, int& WRNUNIT) {
  (void)WRNUNIT;
  NXTCTRL = DAYEND + 1.0;
}

}  // namespace veldra
