// Inflow layers of transfer zones and of tributaries placed between two elevations.
#include <algorithm>

#include "main/surface_stages.hpp"
#include "state/model_state.hpp"

namespace veldra {

void transfer_zone_layers(int ztop, int zbot, int kt, int kb, int& ktop, int& kbot) {
  const int hi = std::max(kt, kb);
  ktop = std::clamp(ztop, kt, hi);
  kbot = std::clamp(zbot, ktop, hi);
}

void tributary_layers_by_elevation(int n, int ls) {
  const int kt = KT, kb = KBOT(ls);
  // First layer from 2 down whose top is at or below the upper elevation; none: the
  // elevation lies below every layer top, so the bottom layer.
  int top = kb;
  for (int k = 2; k <= NLAY - 1; ++k) {
    if (ELTOP(k, ls) <= TRETOP(n)) {
      top = k;
      break;
    }
  }
  // Last layer from NLAY-1 up whose top is at or above the lower elevation; none: the
  // elevation lies above every layer top, so the surface layer.
  int bot = kt;
  for (int k = NLAY - 1; k >= 2; --k) {
    if (ELTOP(k, ls) >= TREBOT(n)) {
      bot = k;
      break;
    }
  }
  transfer_zone_layers(top, bot, kt, kb, TRKTOP(n), TRKBOT(n));
}

}  // namespace veldra
