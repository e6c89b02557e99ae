// Entries of the water-quality kinetics. Each per-branch entry works on the
// active cells of branch LBR (segments SEGUP to SEGDN, layers KT down to the
// bottom layer KBOT of each segment) of waterbody LWB, as the caller sets
// them, and sets every shared loop index it uses back to its value at entry.
//
// Rates are per second, kinetic sources (CKINSRC) and fluxes (KINFLUX) in
// g/m^3/s, positive for a gain; integrated fluxes (KINFLUXSUM) in g.
//
// The kinetics dispatch of a step calls, per branch: thermal_rate_factors
// and process_rates (when RATEUPD), then the entry that constituent_entry()
// names for each active constituent in CNLIST order; after every branch,
// integrate_kinetic_fluxes per waterbody whose fluxes are integrated.
#pragma once

#include <string_view>

namespace veldra {

// ---- temperature rate multipliers

// The rising limb of a temperature curve at temperature t: K1 at T1, K2 at
// T2, between 0 and 1, in the form 1 / (1 + (1/K1 - 1) exp(-g1 (t - T1))),
// g1 = ln(K2 (1 - K1) / (K1 (1 - K2))) / (T2 - T1), which stays finite for
// curves of any steepness. Needs 0 < K1, K2 < 1, K1 != K2 and T1 != T2.
double rising_limb(double t, double t1, double t2, double k1, double k2);

// The falling limb: K3 at T3, K4 at T4, as
// 1 / (1 + (1/K4 - 1) exp(-g2 (T4 - t))), g2 = ln(K3 (1 - K4) / (K4 (1 - K3))) / (T4 - T3).
double falling_limb(double t, double t3, double t4, double k3, double k4);

// The temperature multipliers of the processes that run, from T2, in the
// cells of the branch: NITTMULT, DNTTMULT, OMTMULT and SEDTMULT (rising limb
// of the waterbody's card) when NITRIFRUN, DENITRUN, OMDECAYRUN and
// SEDDECAYRUN; the rising, falling and combined multipliers of every computed
// algal group, of every epiphyton group computed in the waterbody and, when
// ZOOACTIVE, of zooplankton. The other multipliers keep their values. Runs
// before process_rates.
void thermal_rate_factors();

// Shared process rates of the cells of the branch: the oxygen switches
// OXICSW, ANOXSW, DOPOSSW; the fluxes of the processes that run (sediment
// decay 74 and demand 78, nitrification 16, denitrification 29, organic-matter
// decay 44 to 46 and 49 to 51) and the decay of every computed CBOD group
// (CBODDECAY, flux 57); and the settling of inorganic particles (fluxes 1 and
// 2, PARTSETIN, PARTSETOUT, DQTISS), cleared first over every layer of the
// branch's segments. A cell receives what settles out of the cell above
// through the width the two share, so a layer wider than the one above it
// gains no more than that one loses.
void process_rates();

// Kinetic source SGEN(.., j) of generic constituent j (1..NGENC): zero-order
// decay (never more than the cell holds over the KINFREQ steps the rate
// serves; a negative rate is a source), first-order decay with the
// temperature coefficient GENTHETA (none when 0), and settling.
void generic_constituent_kinetics(int& j);

// Kinetic source SSS(.., j) of suspended-solids group j (1..NSSG): settling.
void suspended_solids_kinetics(int& j);

// Waterbody LWB, every branch over its active segments CUS to DSEG and
// layers KTSURF to KBOT: KINFLUXSUM += KINFLUX x cell volume x DLT for each
// flux selected for the waterbody (FLUXSEL, FLUXCNT).
void integrate_kinetic_fluxes();

// The barometric altitude factor (1 - E / 44300)^5.25 of the water-surface
// elevation E at the middle segment (SEGUP + SEGDN) / 2 of branch LBR.
double branch_altitude_factor();

// ---- constituents and their entries

// True when constituent position c is computed (constituents on and its
// word "      ON").
bool constituent_computed(int c);

// How the dispatch serves one constituent position of ConstituentLayout.
struct ConstituentEntry {
  void (*single)() = nullptr;      // entry of a single constituent
  void (*member)(int&) = nullptr;  // entry of a member of a group kind
  int number = 0;                  // the member's number within its kind
  bool available = true;           // this version computes the constituent
  std::string_view kind;           // "generic constituent", "phosphate", ...
};

// The entry of position c (1..NCONST). Dissolved solids or salinity has none
// and is transported as it is; a kind whose kinetics this version does not
// compute is not available (a control file that computes it is refused at
// start-up).
ConstituentEntry constituent_entry(int c);

}  // namespace veldra
