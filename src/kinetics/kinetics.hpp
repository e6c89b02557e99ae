// Entries of the water-quality kinetics. Each per-branch entry works on the
// active cells of branch LBR (segments SEGUP to SEGDN, layers KT down to the
// bottom layer KBOT of each segment) of waterbody LWB, as the caller sets
// them, and sets every shared loop index it uses back to its value at entry.
//
// Rates are per second, kinetic sources (CKINSRC) and fluxes (KINFLUX) in
// g/m^3/s, positive for a gain; integrated fluxes (KINFLUXSUM) in g.
//
// The kinetics dispatch of a step calls, per branch: epiphyton_kinetics for
// each epiphyton group of the waterbody and sediment_kinetics (every step);
// then, in a kinetics-update step, thermal_rate_factors and process_rates
// (when RATEUPD), the entry that constituent_entry() names for each active
// constituent in CNLIST order, and inorganic_carbon_kinetics and
// ph_carbonate_species where the waterbody computes its carbonate system
// (CARBONWB); after every branch, integrate_kinetic_fluxes per waterbody whose
// fluxes are integrated. After the transport, derived_constituents.
#pragma once

#include <string_view>

#include "core/array.hpp"
#include "core/text.hpp"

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
// (CBODDECAY, flux 57); the settling of inorganic particles (fluxes 1 and
// 2, PARTSETIN, PARTSETOUT, DQTISS), cleared first over every layer of the
// branch's segments; then biota_rates. A cell receives what settles out of
// the cell above through the width the two share, so a layer wider than the
// one above it gains no more than that one loses. The sediment oxygen demand,
// the bed uptake of nitrate, the settling into the sediment store and the
// wetted perimeter of epiphyton take the bed each cell touches (bed_width in
// settling.hpp: never negative, the bottom cell's whole width).
void process_rates();

// The last stages of process_rates. With ZOOACTIVE, the zooplankton rates:
// food ZOOFOOD, ZINGEST, ZRESP, ZMORT, ZSETTLE and the grazing AGRAZE of each
// algal group (no ingestion and twice the mortality below 2 g/m^3 of oxygen).
// For every computed algal group, the light limit ALGLIMLT (light_limits), the
// nutrient limits ALGLIMP, ALGLIMN, ALGLIMSI, the rates AGROW (capped at what
// one time step's nutrient would allow; a group with ALGKSN = 0 fixes nitrogen
// and has no nitrogen cap), ARESP, AEXCR, AMORT and the settling ASETTLE
// (sinking, or rising for a negative velocity: the bottom cell gains nothing
// from below).
void biota_rates();

// ---- light

// The extinction coefficient of short-wave radiation in cell (k, i) of
// waterbody LWB, 1/m: EXTWATER, plus with constituents on (WQON) the
// particulate organic matter and zooplankton and, unless the extinction is a
// time-varying input (WBCON), the suspended solids and the algae.
double light_extinction(int k, int i);

// The Steele function (I/Is) exp(1 - I/Is) averaged over a cell whose top
// receives the relative light xt: the light falls to xb = xt exp(-e depth)
// over `depth` and the average is taken over the thickness h; for a vanishing
// extinction its limit 2.718282 xt exp(-xt) depth / h (no 0/0); never above 1.
double steele_light_average(double xt, double e, double depth, double h, double& xb);

// The light limit of the cells KT..KBOT(i) of segment i for the saturating
// light isat into limit(.., i, g): the short-wave that enters the water below
// the surface fraction and the shade, attenuated cell by cell.
void light_limits(int i, double isat, const Array<double, 3>& limit, int g);

// ---- compartments (every step)

// Epiphyton group g: the limits EPILIMLT, EPILIMP, EPILIMN, EPILIMSI, the
// biomass per wetted area EPIBIO of EPICONC at the start of the step, the
// rates EGROW (crowded by EPIBIO / (EPIBIO + EPIKSB)), ERESP, EMORT, EEXCR,
// ERATE5 and one explicit step of EPICONC, never below 0.
void epiphyton_kinetics(int& g);

// Wetted perimeter over cross-sectional area of cell (k, i) of waterbody w,
// 1/m: its two side walls and the bed it touches (bed_width); the biomass
// per cell volume of epiphyton is the biomass per area times it.
double epiphyton_perimeter_per_area(int w, int k, int i);

// The sediment store SEDMASS: algae, particulate organic matter and
// zooplankton settling onto the bed of each cell (fluxes 75, 76, 79), the
// particulate share of the epiphyton mortality (53), the store passed down to
// the cell below (77: the mass a cell passes is what the cell below
// receives) and the decay (74); never below 0.
void sediment_kinetics();

// ---- constituent entries (kinetics-update steps)

// Kinetic source SGEN(.., j) of generic constituent j (1..NGENC): zero-order
// decay (never more than the cell holds over the KINFREQ steps the rate
// serves; a negative rate is a source), first-order decay with the
// temperature coefficient GENTHETA (none when 0), and settling.
void generic_constituent_kinetics(int& j);

// Kinetic source SSS(.., j) of suspended-solids group j (1..NSSG): settling.
void suspended_solids_kinetics(int& j);

// Phosphate (fluxes 3 to 15), ammonium (17 to 28) and nitrate (30 to 32):
// SPO4, SNH4, SNO3.
void phosphate_kinetics();
void ammonium_kinetics();
void nitrate_kinetics();

// Dissolved silica (fluxes 33 to 38), biogenic silica (39 to 41) and iron (42,
// 43): SDSI, SPBSI, SFE.
void dissolved_silica_kinetics();
void biogenic_silica_kinetics();
void iron_kinetics();

// Organic matter (fluxes 47, 48, 52, 54 to 56): SLDOM, SRDOM, SLPOM, SRPOM;
// CBOD group g: SCBOD = -CBODDECAY CBOD.
void labile_dom_kinetics();
void refractory_dom_kinetics();
void labile_pom_kinetics();
void refractory_pom_kinetics();
void cbod_kinetics(int& g);

// Algal group j: SALG = ASETTLE - AGRAZE + (AGROW - AEXCR - AMORT - ARESP) ALG;
// zooplankton: SZOO = (ZOOASSIM ZINGEST - ZMORT - ZRESP) ZOO + ZSETTLE.
void algae_kinetics(int& j);
void zooplankton_kinetics();

// Dissolved oxygen (fluxes 58 to 70): SDO, with the exchange through the water
// surface of every ice-free segment (flux 68 of the surface cell, cleared over
// the whole column first) toward oxygen_saturation at ALTFAC.
void dissolved_oxygen_kinetics();

// ---- reaeration

// The river, lake or estuary formulas of a segment's surface transfer
// velocity and what they read.
struct ReaerationInput {
  double hf = 0.0;                            // depth at the downstream face, ft (0: a dry face)
  double uf = 0.0;                            // velocity there, ft/s
  double q = 0.0;                             // flow through the face, m^3/s
  double slope = 0.0;                         // bottom slope of the branch
  double surface_width = 0.0;                 // m
  double wind = 0.0;                          // wind speed at 10 m, m/s
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;  // coefficients of the user equations
};

// The floor of the surface transfer velocity, m/day.
inline constexpr double kMinimumTransfer = 0.6;

// Whether the family word lists the equation: river 0 to 10, lake 1 to 14,
// estuary 0 and 1.
bool reaeration_equation_listed(const Word& family, int eqn);

// Whether the equation takes a root or a power of the branch slope (river
// equations 5, 7, 8, 9 and 10).
bool reaeration_takes_slope_root(const Word& family, int eqn);

// River equation eqn (0 to 10; 0 chooses by depth and velocity): the
// reaeration rate, per day; NaN for another number.
double river_reaeration_rate(int eqn, const ReaerationInput& r);

// Lake equation eqn (1 to 14, on the wind): the transfer velocity, m/day; NaN
// for another number. Equation 5 holds the wind at 11 m/s.
double lake_transfer_velocity(int eqn, const ReaerationInput& r);

// The transfer velocity of the family and equation, m/day: a river rate
// times the depth, a lake velocity, or for the estuary equation 0 the river
// selection and equation 1 a flow term plus the wind term of lake equation 3;
// at least kMinimumTransfer, which is also the value of a word or number
// that lists no formula, of a dry face and of a formula without a finite
// value.
double surface_transfer_velocity(const Word& family, int eqn, const ReaerationInput& r);

// REAVEL(LSG) of segment LSG of branch LBR, waterbody LWB: the transfer
// velocity of the waterbody's card 125 at the downstream face of the segment
// and its wind, times 1.024^(T - 20) of the surface cell, in m/s.
void reaeration_coefficient();

// ---- inorganic carbon and pH

// The equilibrium constants of the carbonate system at temperature t (degC)
// and ionic strength is: log10 of Kw, K1, K2, the activity coefficients of
// singly and doubly charged ions and of carbon dioxide, and the conditional
// constants kw = Kw / g1, k1 = K1 g0 / g1, k2 = K2 g1 / g2.
struct CarbonateConstants {
  double log_kw = 0.0, log_k1 = 0.0, log_k2 = 0.0;
  double g0 = 1.0, g1 = 1.0, g2 = 1.0;
  double kw = 0.0, k1 = 0.0, k2 = 0.0;
};
CarbonateConstants carbonate_constants(double t, double ionic_strength);

// pH and species (carbon dioxide, bicarbonate, carbonate, in the units of
// tic) of inorganic carbon tic (g C/m^3) and alkalinity alk (g CaCO3/m^3):
// the lowest pH of a grid of steps 1, 0.1 and 0.01 below the previous pH +
// 2.1 (14 without a previous pH) at which the alkalinity balance is still
// positive, so within 0.01 above its root.
struct CarbonateSpecies {
  double ph = 0.0, co2 = 0.0, hco3 = 0.0, co3 = 0.0;
};
CarbonateSpecies carbonate_species(double tic, double alk, const CarbonateConstants& c,
                                   double previous_ph);

// Saturation of carbon dioxide, g C/m^3, at temperature t (degC) under the
// altitude factor: 0.286 x altitude_factor x exp(-0.0314 t).
double carbon_dioxide_saturation(double t, double altitude_factor);

// Inorganic carbon (fluxes 71 to 73): STIC, with the exchange of carbon
// dioxide through the water surface of every ice-free segment at 0.923 times
// the oxygen transfer velocity (computed here in every update when oxygen is
// not simulated) toward carbon_dioxide_saturation of the surface cell's
// temperature at the start of the step.
void inorganic_carbon_kinetics();

// pH and carbonate species (derived quantities 20 to 23) of every cell of the
// branch from CTIC, CALK, T2 and the ionic strength of the dissolved solids
// (fresh water) or salinity (salt water).
void ph_carbonate_species();

// ---- derived quantities

// Every branch of every waterbody (ALTFAC set per branch): the derived
// quantities 1 to 17 and 19 of the active cells from CONC, the algal rates
// and oxygen_saturation; DQAPP, DQCHLA, DQALGT and DQTSS are cleared over the
// whole grid first.
void derived_constituents();

// Waterbody LWB, every branch over its active segments CUS to DSEG and
// layers KTSURF to KBOT: KINFLUXSUM += KINFLUX x cell volume x DLT for each
// flux selected for the waterbody (FLUXSEL, FLUXCNT).
void integrate_kinetic_fluxes();

// The time over which a kinetic rate acts, s: the KINFREQ steps of DLT until
// the next kinetics update.
double kinetic_horizon();

// Constituent c over the cells of the branch: a kinetic rate CKINSRC that
// would take more than the cell holds (CONC) over kinetic_horizon() is
// raised to take just that. Several processes that do not fade with the
// concentration (the oxygen that decay and the sediment demand take while
// any is left, the uptake of several groups each capped by the same
// nutrient) could otherwise drive a concentration below zero; the flux
// slots keep the rates of the processes.
void limit_kinetic_sinks(int c);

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
  std::string_view kind;           // "generic constituent", "phosphate", ...
};

// The entry of position c (1..NCONST). Dissolved solids or salinity and the
// alkalinity have none and are transported as they are; inorganic carbon has
// none of its own (the carbonate step of the dispatch gives its kinetics).
ConstituentEntry constituent_entry(int c);

}  // namespace veldra
