// The kinetics entry of every constituent position, as the dispatch calls it,
// and which positions this version computes. A kind whose entry is missing
// here is refused at start-up when a control file computes it; adding the
// kinetics of a kind means naming its entry in constituent_entry().
#include <cmath>

#include "kinetics/kinetics.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

ConstituentEntry member(void (*entry)(int&), int number, std::string_view kind) {
  ConstituentEntry e;
  e.member = entry;
  e.number = number;
  e.kind = kind;
  return e;
}

ConstituentEntry transported(std::string_view kind) {
  ConstituentEntry e;
  e.kind = kind;
  return e;
}

ConstituentEntry unavailable(std::string_view kind) {
  ConstituentEntry e;
  e.available = false;
  e.kind = kind;
  return e;
}

}  // namespace

bool constituent_computed(int c) {
  return WQON && c >= 1 && c <= CONSTTAG.extent(1) && CONSTTAG(c) == "      ON";
}

ConstituentEntry constituent_entry(int c) {
  if (c == 1) return transported("dissolved solids or salinity");
  if (c <= CIXGENN) return member(generic_constituent_kinetics, c - 1, "generic constituent");
  if (c >= CIXSS1 && c <= CIXSSN)
    return member(suspended_solids_kinetics, c - CIXSS1 + 1, "suspended solids");
  if (c == CIXPO4) return unavailable("phosphate");
  if (c == CIXNH4) return unavailable("ammonium");
  if (c == CIXNO3) return unavailable("nitrate");
  if (c == CIXDSI) return unavailable("dissolved silica");
  if (c == CIXPBSI) return unavailable("particulate biogenic silica");
  if (c == CIXFE) return unavailable("iron");
  if (c == CIXLDOM) return unavailable("labile dissolved organic matter");
  if (c == CIXRDOM) return unavailable("refractory dissolved organic matter");
  if (c == CIXLPOM) return unavailable("labile particulate organic matter");
  if (c == CIXRPOM) return unavailable("refractory particulate organic matter");
  if (c >= CIXCBOD1 && c <= CIXCBODN) return unavailable("CBOD");
  if (c >= CIXALG1 && c <= CIXALGN) return unavailable("algae");
  if (c == CIXDO) return unavailable("dissolved oxygen");
  // Inorganic carbon and alkalinity have no entry of their own: the carbonate
  // step of the dispatch gives their kinetics.
  if (c == CIXTIC) return unavailable("inorganic carbon");
  if (c == CIXALK) return unavailable("alkalinity");
  return unavailable("zooplankton");
}

double branch_altitude_factor() {
  const int im = (SEGUP + SEGDN) / 2;
  const double e = ELTOP(KT, im) - Z(im) * BRCOS(LBR);
  return altitude_pressure_factor(e);
}

}  // namespace veldra
