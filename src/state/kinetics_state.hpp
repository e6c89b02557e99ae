// Kinetics state: the kinetic fluxes and derived quantities with their per-slot views,
// the biological rate terms and limits, the epiphyton and sediment compartments, the
// flux and derived-quantity selections, and the run switches of the kinetics.
#pragma once

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {

// Kinetic fluxes, NLAY x NSEG x NFLUXK
inline Array<double, 3> KINFLUX;     // NLAY x NSEG x NFLUXK: current rate of each flux, g/m^3/s
inline Array<double, 3> KINFLUXSUM;  // NLAY x NSEG x NFLUXK: time- and volume-integrated fluxes, g
// One view per flux slot, NLAY x NSEG: FLXnn is KINFLUX(..., nn).
inline Array<double, 2> FLX01;  // TISS settling in - source, kg/day
inline Array<double, 2> FLX02;  // TISS settling out - sink, kg/day
inline Array<double, 2> FLX03;  // PO4 algal respiration - source, kg/day
inline Array<double, 2> FLX04;  // PO4 algal growth - sink, kg/day
inline Array<double, 2> FLX05;  // PO4 algal net- source/sink, kg/day
inline Array<double, 2> FLX06;  // PO4 epiphyton respiration - source, kg/day
inline Array<double, 2> FLX07;  // PO4 epiphyton growth - sink, kg/day
inline Array<double, 2> FLX08;  // PO4 epiphyton net- source/sink, kg/day
inline Array<double, 2> FLX09;  // PO4 POM decay - source, kg/day
inline Array<double, 2> FLX10;  // PO4 DOM decay - source, kg/day
inline Array<double, 2> FLX11;  // PO4 OM decay - source, kg/day
inline Array<double, 2> FLX12;  // PO4 sediment decay - source, kg/day
inline Array<double, 2> FLX13;  // PO4 SOD release - source, kg/day
inline Array<double, 2> FLX14;  // PO4 net settling  - source/sink, kg/day
inline Array<double, 2> FLX15;  // PO4 zooplankton respiration - source, kg/day
inline Array<double, 2> FLX16;  // NH4 nitrification - sink, kg/day
inline Array<double, 2> FLX17;  // NH4 algal respiration - source, kg/day
inline Array<double, 2> FLX18;  // NH4 algal growth - sink, kg/day
inline Array<double, 2> FLX19;  // NH4 algal net - source/sink, kg/day
inline Array<double, 2> FLX20;  // NH4 epiphyton respiration - source, kg/day
inline Array<double, 2> FLX21;  // NH4 epiphyton growth - sink, kg/day
inline Array<double, 2> FLX22;  // NH4 epiphyton net - source/sink, kg/day
inline Array<double, 2> FLX23;  // NH4 POM decay - source, kg/day
inline Array<double, 2> FLX24;  // NH4 DOM decay  - source, kg/day
inline Array<double, 2> FLX25;  // NH4 OM decay - source, kg/day
inline Array<double, 2> FLX26;  // NH4 sediment decay - source, kg/day
inline Array<double, 2> FLX27;  // NH4 SOD release - source, kg/day
inline Array<double, 2> FLX28;  // NH4 zooplankton respiration - source, kg/day
inline Array<double, 2> FLX29;  // NO3 denitrification - sink, kg/day
inline Array<double, 2> FLX30;  // NO3 algal growth - sink, kg/day
inline Array<double, 2> FLX31;  // NO3 epiphyton growth - sink, kg/day
inline Array<double, 2> FLX32;  // NO3 sediment uptake - sink, kg/day
inline Array<double, 2> FLX33;  // DSi algal growth - sink, kg/day
inline Array<double, 2> FLX34;  // DSi epiphyton growth - sink, kg/day
inline Array<double, 2> FLX35;  // DSi PBSi decay - source, kg/day
inline Array<double, 2> FLX36;  // DSi sediment decay - source, kg/day
inline Array<double, 2> FLX37;  // DSi SOD release  - source, kg/day
inline Array<double, 2> FLX38;  // DSi net settling - source/sink, kg/day
inline Array<double, 2> FLX39;  // PBSi algal mortality  - source, kg/day
inline Array<double, 2> FLX40;  // PBSi net settling - source/sink, kg/day
inline Array<double, 2> FLX41;  // PBSi decay - sink, kg/day
inline Array<double, 2> FLX42;  // Fe net settling - source/sink, kg/day
inline Array<double, 2> FLX43;  // Fe sediment release - source, kg/day
inline Array<double, 2> FLX44;  // LDOM decay - sink, kg/day
inline Array<double, 2> FLX45;  // LDOM decay to RDOM - sink, kg/day
inline Array<double, 2> FLX46;  // RDOM decay - sink, kg/day
inline Array<double, 2> FLX47;  // LDOM algal mortality - source, kg/day
inline Array<double, 2> FLX48;  // LDOM epiphyton mortality - source, kg/day
inline Array<double, 2> FLX49;  // LPOM decay - sink, kg/day
inline Array<double, 2> FLX50;  // LPOM decay to RPOM - sink, kg/day
inline Array<double, 2> FLX51;  // RPOM decay - sink, kg/day
inline Array<double, 2> FLX52;  // LPOM algal production - source, kg/day
inline Array<double, 2> FLX53;  // LPOM epiphyton production - source, kg/day
inline Array<double, 2> FLX54;  // LPOM net settling - source/sink, kg/day
inline Array<double, 2> FLX55;  // RPOM net settling - source/sink, kg/day
inline Array<double, 2> FLX56;  // LPOM zoop grazing/mortality - src/snk, kg/day
inline Array<double, 2> FLX57;  // CBOD decay - sink, kg/day
inline Array<double, 2> FLX58;  // DO algal production  - source, kg/day
inline Array<double, 2> FLX59;  // DO epiphyton production  - source, kg/day
inline Array<double, 2> FLX60;  // DO algal respiration - sink, kg/day
inline Array<double, 2> FLX61;  // DO epiphyton respiration - sink, kg/day
inline Array<double, 2> FLX62;  // DO zooplankton respiration - sink, kg/day
inline Array<double, 2> FLX63;  // DO POM decay - sink, kg/day
inline Array<double, 2> FLX64;  // DO DOM decay - sink, kg/day
inline Array<double, 2> FLX65;  // DO OM decay - sink, kg/day
inline Array<double, 2> FLX66;  // DO nitrification - sink, kg/day
inline Array<double, 2> FLX67;  // DO CBOD uptake - sink, kg/day
inline Array<double, 2> FLX68;  // DO rearation - source, kg/day
inline Array<double, 2> FLX69;  // DO sediment uptake - sink, kg/day
inline Array<double, 2> FLX70;  // DO SOD uptake - sink, kg/day
inline Array<double, 2> FLX71;  // TIC algal uptake - sink, kg/day
inline Array<double, 2> FLX72;  // TIC epiphyton uptake - sink, kg/day
inline Array<double, 2> FLX73;  // TIC zooplankton respiration - source, kg/day
inline Array<double, 2> FLX74;  // Sediment decay - sink, kg/day
inline Array<double, 2> FLX75;  // Sediment algal settling - source, kg/day
inline Array<double, 2> FLX76;  // Sediment POM settling - source,kg/day
inline Array<double, 2> FLX77;  // Sediment net settling - source/sink, kg/day
inline Array<double, 2> FLX78;  // SOD decay - sink, kg/day
inline Array<double, 2> FLX79;  // Sediment zoop settling - source, kg/day

// Derived quantities, NLAY x NSEG x NDERIV
inline Array<double, 3> DRVQTY;   // NLAY x NSEG x NDERIV
inline Array<double, 2> DQDOC;    // view of DRVQTY(..., 1): dissolved organic carbon
inline Array<double, 2> DQPOC;    // view of DRVQTY(..., 2): particulate organic carbon
inline Array<double, 2> DQTOC;    // view of DRVQTY(..., 3): total organic carbon
inline Array<double, 2> DQDON;    // view of DRVQTY(..., 4): dissolved organic nitrogen
inline Array<double, 2> DQPON;    // view of DRVQTY(..., 5): particulate organic nitrogen
inline Array<double, 2> DQTON;    // view of DRVQTY(..., 6): total organic nitrogen
inline Array<double, 2> DQTKN;    // view of DRVQTY(..., 7): total Kjeldahl nitrogen
inline Array<double, 2> DQTN;     // view of DRVQTY(..., 8): total nitrogen
inline Array<double, 2> DQDOP;    // view of DRVQTY(..., 9): dissolved organic phosphorus
inline Array<double, 2> DQPOP;    // view of DRVQTY(..., 10): particulate organic phosphorus
inline Array<double, 2> DQTOP;    // view of DRVQTY(..., 11): total organic phosphorus
inline Array<double, 2> DQTP;     // view of DRVQTY(..., 12): total phosphorus
inline Array<double, 2> DQAPP;    // view of DRVQTY(..., 13): algal primary production per area
inline Array<double, 2> DQCHLA;   // view of DRVQTY(..., 14): chlorophyll a
inline Array<double, 2> DQALGT;   // view of DRVQTY(..., 15): total algae
inline Array<double, 2> DQO2SAT;  // view of DRVQTY(..., 16): dissolved oxygen, percent of saturation
inline Array<double, 2> DQTSS;    // view of DRVQTY(..., 17): total suspended solids
inline Array<double, 2> DQTISS;   // view of DRVQTY(..., 18): total inorganic suspended solids
inline Array<double, 2> DQUOD;    // view of DRVQTY(..., 19): ultimate oxygen demand
inline Array<double, 2> DQPH;     // view of DRVQTY(..., 20): pH
inline Array<double, 2> DQCO2;    // view of DRVQTY(..., 21): carbon dioxide
inline Array<double, 2> DQHCO3;   // view of DRVQTY(..., 22): bicarbonate
inline Array<double, 2> DQCO3;    // view of DRVQTY(..., 23): carbonate

// Algal rate terms, NLAY x NSEG x NALG x 6; views NLAY x NSEG x NALG
inline Array<double, 4> ALGRATE;  // NLAY x NSEG x NALG x 6
inline Array<double, 3> AGROW;    // view of ALGRATE(..., 1): growth rate, 1/s
inline Array<double, 3> ARESP;    // view of ALGRATE(..., 2): respiration rate, 1/s
inline Array<double, 3> AEXCR;    // view of ALGRATE(..., 3): excretion rate, 1/s
inline Array<double, 3> AMORT;    // view of ALGRATE(..., 4): mortality rate, 1/s
inline Array<double, 3> ASETTLE;  // view of ALGRATE(..., 5): net settling into and out of the cell, g/m^3/s
inline Array<double, 3> AGRAZE;   // view of ALGRATE(..., 6): loss to zooplankton grazing, g/m^3/s

// Epiphyton rate terms, NLAY x NSEG x NEPIG x 5; views NLAY x NSEG x NEPIG
inline Array<double, 4> EPIRATE;  // NLAY x NSEG x NEPIG x 5
inline Array<double, 3> EGROW;    // view of EPIRATE(..., 1): growth rate, 1/s
inline Array<double, 3> ERESP;    // view of EPIRATE(..., 2): respiration rate, 1/s
inline Array<double, 3> EEXCR;    // view of EPIRATE(..., 3): excretion rate, 1/s
inline Array<double, 3> EMORT;    // view of EPIRATE(..., 4): mortality rate, 1/s
inline Array<double, 3> ERATE5;   // view of EPIRATE(..., 5): fifth loss coefficient, 1/s

// Zooplankton rate terms, NLAY x NSEG x 4; views NLAY x NSEG
inline Array<double, 3> ZOORATE;  // NLAY x NSEG x 4
inline Array<double, 2> ZINGEST;  // view of ZOORATE(..., 1): ingestion rate, 1/s
inline Array<double, 2> ZRESP;    // view of ZOORATE(..., 2): respiration rate, 1/s
inline Array<double, 2> ZMORT;    // view of ZOORATE(..., 3): mortality rate, 1/s
inline Array<double, 2> ZSETTLE;  // view of ZOORATE(..., 4): net settling, g/m^3/s

// Limits, compartments and per-cell kinetic work arrays
inline Array<double, 3> ALGLIMLT;            // NLAY x NSEG x NALG: light limit
inline Array<double, 3> ALGLIMP;             // NLAY x NSEG x NALG: phosphorus limit
inline Array<double, 3> ALGLIMN;             // NLAY x NSEG x NALG: nitrogen limit
inline Array<double, 3> ALGLIMSI;            // NLAY x NSEG x NALG: silica limit
inline Array<double, 3> EPILIMLT;            // NLAY x NSEG x NEPIG: light limit
inline Array<double, 3> EPILIMP;             // NLAY x NSEG x NEPIG: phosphorus limit
inline Array<double, 3> EPILIMN;             // NLAY x NSEG x NEPIG: nitrogen limit
inline Array<double, 3> EPILIMSI;            // NLAY x NSEG x NEPIG: silica limit
inline Array<double, 3> EPICONC;             // NLAY x NSEG x NEPIM: epiphyton concentration
inline Array<double, 3> EPIBIO;              // NLAY x NSEG x NEPIM: epiphyton biomass
inline Array<double, 3> CBODDECAY;           // NLAY x NSEG x NCBODG: CBOD decay rate
inline Array<double, 2> SEDCELL;             // NLAY x NSEG: organic sediment of the cell
inline Array<double, 2>& SEDMASS = SEDCELL;  // the same array as SEDCELL
inline Array<double, 2> KINCELL1;            // NLAY x NSEG
inline Array<double, 2> KINCELL2;            // NLAY x NSEG
inline Array<double, 2> KINCELL3;            // NLAY x NSEG
// Per-cell on/off factors of the kinetics, 0.0 or 1.0 (NLAY x NSEG)
inline Array<double, 2>& OXICSW = KINCELL1;   // the same array as KINCELL1: oxic, DO >= DOANOX
inline Array<double, 2>& ANOXSW = KINCELL2;   // the same array as KINCELL2: anoxic, DO <= DOANOX
inline Array<double, 2>& DOPOSSW = KINCELL3;  // the same array as KINCELL3: oxygen present
inline Array<double, 1> REAERSEG;            // NSEG
inline Array<double, 1>& REAVEL = REAERSEG;  // the same array as REAERSEG: oxygen transfer velocity through the water surface, m/s

// Kinetic flux selection
inline Array<Text<45>, 1> FLUXNAME;  // NFLUXK: name of each flux slot
inline Array<Word, 2> FLUXWBSW;      // NFLUXK x NWBOD: "      ON": the flux is integrated and written for the waterbody
inline Array<int, 2> FLUXSEL;        // NFLUXK x NWBOD: selected flux slots of the waterbody, ascending
inline Array<int, 1> FLUXCNT;        // NWBOD: number of entries of FLUXSEL
inline Array<bool, 1> FLUXINTON;     // NWBOD: the waterbody's fluxes are integrated
inline Array<double, 1> FLUXELTSEC;  // NWBOD: seconds accumulated since the waterbody's last flux output

// Derived-quantity selection
inline Array<Word, 1> DERIVNAME;   // NDERIV: short name, right-adjusted at start-up
inline Array<Word, 2> DERIVWBSW;   // NDERIV x NWBOD: "      ON": the quantity is computed and selected for the waterbody
inline Array<int, 2> DRVSEL;       // NDERIV x NWBOD: selected derived quantities of the waterbody
inline Array<int, 1> NDRVSEL;      // NWBOD: number of entries of DRVSEL
inline Array<bool, 2> DRVPRINTWB;  // NDERIV x NWBOD
inline Array<bool, 1> CARBONWB;    // NWBOD: inorganic carbon and pH are computed in the waterbody

// Run switches
inline int KINFREQ = 0;       // steps between kinetics updates
inline bool KINUPD = false;   // the kinetics are updated in this step
inline bool RATEUPD = false;  // the temperature multipliers and shared rates are recomputed
inline bool DERIVON = false;  // derived quantities are computed
inline double ALTFAC = 0.0;   // barometric altitude factor of the current water surface
// Shared processes of the rates whose temperature multipliers and fluxes are
// computed: each runs when a constituent or compartment that it changes is
// computed (set once at start-up).
inline bool NITRIFRUN = false;    // nitrification: ammonium, nitrate or oxygen
inline bool DENITRUN = false;     // denitrification: nitrate
inline bool OMDECAYRUN = false;   // organic-matter decay: organic matter, phosphate, ammonium, oxygen or inorganic carbon
inline bool SEDDECAYRUN = false;  // sediment decay and oxygen demand: the sediment compartment, phosphate, ammonium, silica, iron, oxygen or inorganic carbon

}  // namespace veldra
