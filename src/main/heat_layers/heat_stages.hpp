// The heat stages of an accepted step: the surface heat budget and the ice of
// every branch, the heat carried by the boundary and structure flows, the heat
// transport, the kinetics and transport of the constituents, and the volume,
// energy and mass balances.
//
// The time loop runs them, after the layer depths, as
//   for each waterbody LWB (KT = KTSURF(LWB)):
//     surface_radiation();
//     for each branch LBR of it (SEGUP = CUS(LBR), SEGDN = DSEG(LBR)):
//       surface_heat_budget(); ice_cover(); then the branch's heat source terms;
//   then the heat transport of every branch and, with constituents, their
//   kinetics and transport (constituent_transport).
// The per-branch stages read LWB, KT, LBR, SEGUP and SEGDN set by the loop and
// allocate nothing.
#pragma once

namespace veldra {

// ---- surface heat budget and ice (surface_heat_budget.cpp, ice.cpp)

// Waterbody LWB, before its branches: unless its surface heat exchange is off
// (HEATOFF), the clear-sky short-wave SRON(LWB) (unless SRONREAD(LWB): then
// the meteorology file gives it) and, for the term-by-term method or the
// detailed ice model, the incoming long-wave from the sky SKYLWRAD(LWB).
void surface_radiation();

// Branch LBR of waterbody LWB (nothing when HEATOFF(LWB)), segments CUS(LBR)
// to DSEG(LBR):
//   - the shade of the segments whose shade is computed (SHADEDYN);
//   - ET and CSHE of every segment under open water with the equilibrium
//     method, and of every segment whatever the method when the waterbody's
//     ice is computed (ICECALCWB);
//   - open water (ICEON false): the surface exchange into the surface cell,
//     by the equilibrium method ((ET - TOLD) x CSHE x surface area) or term by
//     term (RSHORT, RBACK, REVAP, RCOND, RNET at TOLD(KT)), and the short-wave
//     penetration through the column with its bottom return (WBR21F);
//   - every segment: the sediment heat exchange (WBR21C, WBR21D) of every cell
//     through its exposed bottom width.
// Adds to TSSHEAT (degC m^3/s) and, times DLT, to HEATSEB (surface exchange
// and short-wave) and HEATSWB (sediment) of the branch.
void surface_heat_budget();

// Branch LBR of waterbody LWB, when ICECALCWB(LWB) and not HEATOFF(LWB): the
// flags COLDCOL of its segments and ICEINBR of the branch, then the ice of
// every segment CUS(LBR) to DSEG(LBR) by the simple (growth and melt from ET
// and CSHE) or the detailed model (ICEDETAIL: ice-surface temperature by
// iteration, surface melt, growth at the top, short-wave through the ice,
// melt from below, ice from supercooled water, the season rule). Sets ICETH,
// ICEON, ICEFREE; the heat given to the water goes into TSSHEAT(KT, I) and,
// times DLT, into HEATICEB(LBR).
void ice_cover();

// ---- heat transport and balances (heat_transport.cpp, main/end_of_step/balances.cpp)

// Branch LBR of waterbody LWB (KT, SEGUP = CUS(LBR), SEGDN = DSEG(LBR) set),
// after its surface heat and ice: the heat carried by every flow that crosses
// the branch's cells from outside (evaporation, precipitation, tributaries,
// distributed tributary, withdrawals, branch inflow, outlet structures, head
// boundary faces and the junctions with branches of the same waterbody) into
// TSSHEAT (degC m^3/s); the face heat fluxes TQUPFACE and TQDNFACE; and, times
// DLT, the branch heat terms HEATEVB .. HEATDHB and the volume terms VOLEV ..
// VOLDHB. Upwind temperatures are those of the start of the step (TOLD).
void heat_source_terms();

// Every waterbody and branch (sets LWB, KT, LBR, SEGUP, SEGDN): the transport of
// temperature from TOLD to T2 with the source TSSHEAT, leaving the implicit
// vertical coefficients of this step for the constituent transport.
void heat_transport();

// ---- constituents (constituent_transport.cpp), only when WQON

// Branch LBR of waterbody LWB (KT, SEGUP = CUS(LBR), SEGDN = DSEG(LBR) set):
// in every step the epiphyton groups of the waterbody and its sediment
// compartment; in a kinetics-update step (KINUPD) also the altitude factor
// ALTFAC, the temperature multipliers and shared rates when RATEUPD, the
// kinetics entry of every active constituent in CNLIST order (LCN set to
// each) and, where the waterbody computes its carbonate system (CARBONWB),
// the inorganic carbon and the pH.
void kinetics_dispatch();

// The same branch, after its kinetics: the mass carried by every flow that
// crosses its cells from outside (tributaries, distributed tributary,
// withdrawals, precipitation, branch inflow, outlet structures, head-boundary
// faces and the junctions with branches of the same waterbody) into CEXTSRC
// of every active constituent, and the face fluxes CQUPFACE and CQDNFACE.
// Upwind concentrations are those of the start of the step (CONCOLD); water
// that a tributary or the distributed tributary takes out leaves with CONCNEW.
void constituent_source_terms();

// Every waterbody and branch: kinetics_dispatch and constituent_source_terms,
// then the kinetic-flux integration of every waterbody whose fluxes are
// integrated (FLUXINTON).
void kinetics_and_constituent_sources();

// Every waterbody, branch and active constituent: the transport from CONCOLD
// to CONCNEW with the sources CEXTSRC and CKINSRC, solved with the implicit
// vertical coefficients of this step's heat pass.
void transport_constituents();

// kinetics_and_constituent_sources(), then transport_constituents() and,
// when derived quantities are computed (DERIVON), derived_constituents(). Sets
// every shared loop index back to its value at the call.
void constituent_transport();

// After the layer and segment adjustment of an accepted step: the current
// junction segments, then per waterbody where its switch asks for it the
// volume account (VOLSBR, VOLTBR, VOLSR, VOLTR, VOLPCTERR; one warning per run
// in the warning file when a branch's accounts differ by more than 1000 m^3),
// the heat account (ESBR, ETBR, ESR, ETR) and the mass of every active
// constituent (CMBRS, CMBRT).
void balances();

}  // namespace veldra
