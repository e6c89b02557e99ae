// The kinetics entry of every constituent position, as the dispatch calls
// it.
#include <algorithm>
#include <cmath>

#include "kinetics/kinetics.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// For kinetics shared by several groups; number is the group's index within its kind, counted from
// 1, not its constituent position.
ConstituentEntry member(void (*entry)(int&), int number, std::string_view kind) {
  ConstituentEntry e;
  e.member = entry;
  e.number = number;
  e.kind = kind;
  return e;
}

ConstituentEntry single(void (*entry)(), std::string_view kind) {
  ConstituentEntry e;
  e.single = entry;
  e.kind = kind;
  return e;
}

// Sets neither routine, only the kind, for positions without kinetics of their own.
ConstituentEntry transported(std::string_view kind) {
  ConstituentEntry e;
  e.kind = kind;
  return e;
}

}  // namespace

// The range test must come before the tag lookup, so that a position outside 1 to the extent of
// CONSTTAG yields false instead of indexing past the array. The tag matches only with its six
// leading blanks.
bool constituent_computed(int c) {
  return WQON && c >= 1 && c <= CONSTTAG.extent(1) && CONSTTAG(c) == "      ON";
}

ConstituentEntry constituent_entry(int c) {
  if (c == 1) return transported("dissolved solids or salinity");
  // Relies on position 1 having returned above: position 2 is group 1, position 3 is group 2.
  if (c <= CIXGENN) return member(generic_constituent_kinetics, c - 1, "generic constituent");
  if (c >= CIXSS1 && c <= CIXSSN)
    return member(suspended_solids_kinetics, c - CIXSS1 + 1, "suspended solids");
  if (c == CIXPO4) return single(phosphate_kinetics, "phosphate");
  if (c == CIXNH4) return single(ammonium_kinetics, "ammonium");
  if (c == CIXNO3) return single(nitrate_kinetics, "nitrate");
  if (c == CIXDSI) return single(dissolved_silica_kinetics, "dissolved silica");
  if (c == CIXPBSI) return single(biogenic_silica_kinetics, "particulate biogenic silica");
  if (c == CIXFE) return single(iron_kinetics, "iron");
  if (c == CIXLDOM) return single(labile_dom_kinetics, "labile dissolved organic matter");
  if (c == CIXRDOM) return single(refractory_dom_kinetics, "refractory dissolved organic matter");
  if (c == CIXLPOM) return single(labile_pom_kinetics, "labile particulate organic matter");
  if (c == CIXRPOM) return single(refractory_pom_kinetics, "refractory particulate organic matter");
  if (c >= CIXCBOD1 && c <= CIXCBODN) return member(cbod_kinetics, c - CIXCBOD1 + 1, "CBOD");
  if (c >= CIXALG1 && c <= CIXALGN) return member(algae_kinetics, c - CIXALG1 + 1, "algae");
  if (c == CIXDO) return single(dissolved_oxygen_kinetics, "dissolved oxygen");
  // Inorganic carbon and alkalinity have no entry of their own: the carbonate
  // step of the dispatch gives the kinetics of inorganic carbon.
  if (c == CIXTIC) return transported("inorganic carbon");
  if (c == CIXALK) return transported("alkalinity");
  // Whatever matched no test above ends here, so a new constituent needs its own test before this
  // line.
  return single(zooplankton_kinetics, "zooplankton");
}

// Time one set of rates must cover: with KINFREQ 4 and DLT 30 it is 120; a KINFREQ of 0 counts as
// 1.
double kinetic_horizon() { return static_cast<double>(std::max(KINFREQ, 1)) * DLT; }

void limit_kinetic_sinks(int c) {
  const SavedLoopIndices saved;
  const double horizon = kinetic_horizon();
  const Array<double, 2> rate = CKINSRC.slice(c);
  const Array<double, 2> conc = CONC.slice(c);
  for (int i = SEGUP; i <= SEGDN; ++i)
    for (int k = KT; k <= KBOT(i); ++k) {
      // The strongest sink that leaves the cell at zero after the horizon: a concentration of 3
      // over 120 gives -0.025, so a rate of -0.04 is raised to that. A negative concentration
      // allows no sink; sources pass unchanged.
      const double floor = -std::max(0.0, conc(k, i)) / horizon;
      if (rate(k, i) < floor) rate(k, i) = floor;
    }
}

// One factor for the whole branch, taken at its middle segment (2 to 7 gives 4), so SEGUP, SEGDN
// and LBR must already be those of the current branch.
double branch_altitude_factor() {
  const int im = (SEGUP + SEGDN) / 2;
  const double e = ELTOP(KT, im) - Z(im) * BRCOS(LBR);
  return altitude_pressure_factor(e);
}

}  // namespace veldra
