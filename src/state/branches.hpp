// Branches: the branch cards, the boundary switches derived from them, branch inflows and
// boundary values, head-boundary face fluxes, outflow totals, pumped-back and transfer
// water, and the per-branch constituent inputs.
#pragma once

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {

// Branch geometry card
inline Array<int, 1> USEG;        // NBRAN: upstream (first active) segment
inline Array<int, 1> DSEG;        // NBRAN: downstream (last active) segment
inline Array<int, 1> BRCARD3;     // NBRAN: segment at which the upstream end joins; 0 none; the sign selects the kind
inline Array<int, 1> BRCARD4;     // NBRAN: segment at which the downstream end joins; 0 none
inline Array<int, 1> BRCARD5;     // NBRAN
inline Array<int, 1> BRCARD6;     // NBRAN
inline Array<int, 1> NLAYMIN;     // NBRAN: fewest layers an upstream segment keeps to stay active
inline Array<double, 1> BRSLOPE;  // NBRAN: bottom slope
inline Array<double, 1> BRANGLE;  // NBRAN: inclination angle, rad
inline Array<double, 1> BRCOS;    // NBRAN
inline Array<double, 1> BRSIN;    // NBRAN
inline Array<int, 1> CUS;         // NBRAN: current (active) upstream segment
inline Array<int, 1> DNJOINSEG;   // NBRAN: working copy of BRCARD4
inline Array<int, 1> UPJOINBR;    // NBRAN: branch that holds segment BRCARD3
inline Array<int, 1> DNJOINBR;    // NBRAN: branch that holds segment BRCARD4
// Current junction segments of the joining branch ends, recomputed at the start of every
// pass by sources_and_sinks (and per branch by branch_boundary_values): the larger of the
// configured junction segment and the active upstream segment CUS of the branch that holds
// it. The head, boundary values,
// flows and junction momentum (pressure_and_wind_forcing) of a joining end all use these.
// The downstream one is the same storage as DNJOINSEG.
inline Array<int, 1> UPJUNCSEG;               // NBRAN: max(BRCARD3, CUS(UPJOINBR))
inline Array<int, 1>& DNJUNCSEG = DNJOINSEG;  // NBRAN: max(BRCARD4, CUS(DNJOINBR))

// Boundary switches
inline Array<bool, 1> UHEADEXT;               // NBRAN: external upstream head from a file
inline Array<bool, 1> DHEADEXT;               // NBRAN: external downstream head from a file
inline Array<bool, 1> UHEAD;                  // NBRAN: upstream level from a segment of another branch
inline Array<bool, 1> DHEAD;                  // NBRAN: downstream level from a segment of another branch
inline Array<bool, 1> QINON;                  // NBRAN: the upstream end is a flow boundary
inline Array<bool, 1> STRON;                  // NBRAN: the downstream end releases through outlet structures
inline Array<bool, 1> UPHEADANY;              // NBRAN: the upstream level is imposed
inline Array<bool, 1>& UHEADANY = UPHEADANY;  // the same array as UPHEADANY
inline Array<bool, 1> DNHEADANY;              // NBRAN: the downstream level is imposed
inline Array<bool, 1>& DHEADANY = DNHEADANY;  // the same array as DNHEADANY
inline Array<bool, 1> UPINTERNAL;             // NBRAN: the upstream inflow comes from another branch
inline Array<bool, 1> UPINTFLAG2;             // NBRAN: the upstream inflow is another branch's outlet outflow
inline Array<bool, 1> UPFLOWJOIN;             // NBRAN: the upstream end continues another branch
inline Array<bool, 1> HEADLOWWARNED;          // NBRAN: the low head-boundary level has been warned of
inline Array<int, 1> STRTOBR;                 // NBRAN: branch that takes this branch's outlet outflow as inflow; 0 none

// Interpolation and distributed-tributary words
inline Array<Word, 1> BRSW17A;    // NBRAN: "      ON": interpolate the inflow
inline Array<Word, 1> BRSW17B;    // NBRAN: "      ON": interpolate the distributed tributary
inline Array<Word, 1> BRSW17C;    // NBRAN: "      ON": interpolate the head boundaries
inline Array<bool, 1> QININTP;    // NBRAN
inline Array<bool, 1> DTRINTP;    // NBRAN
inline Array<bool, 1> HEADINTP;   // NBRAN
inline Array<Word, 1> BRDISTRSW;  // NBRAN: "      ON": the branch has a distributed tributary
inline Array<bool, 1> DTRON;      // NBRAN

// Branch inflow
inline Array<double, 1> QIN;        // NBRAN: inflow, m^3/s
inline Array<double, 1> TIN;        // NBRAN: inflow temperature, degC
inline Array<double, 2> CIN;        // NCONST x NBRAN: inflow concentrations
inline Array<double, 1> QINREAD;    // NBRAN: inflow as read
inline Array<double, 1> TINREAD;    // NBRAN: inflow temperature as read
inline Array<double, 2> CINREAD;    // NCONST x NBRAN: inflow concentrations as read
inline Array<double, 2> QINFRAC;    // NLAY x NBRAN: fraction of QIN entering each layer
inline Array<int, 1> KTQIN;         // NBRAN: top layer of the inflow zone
inline Array<int, 1> KBQIN;         // NBRAN: bottom layer of the inflow zone
inline Array<Word, 2> CONSTINBRSW;  // NCONST x NBRAN: "      ON": the inflow concentration file has a column for the constituent
inline Array<int, 2> CINSW;         // NCONST x NBRAN: constituents of the inflow concentration file, in column order
inline Array<int, 1> CINNCON;       // NBRAN: number of columns of the inflow concentration file

// Distributed tributary
inline Array<double, 1> QDTR;     // NBRAN: inflow, m^3/s
inline Array<double, 1> TDTR;     // NBRAN: temperature, degC
inline Array<double, 2> CDT;      // NCONST x NBRAN: concentrations
inline Array<Word, 2> CONSTDTSW;  // NCONST x NBRAN
inline Array<int, 2> CDTSW;       // NCONST x NBRAN
inline Array<int, 1> CDTNCON;     // NBRAN

// Precipitation and evaporation
inline Array<double, 1> PRERATE;   // NBRAN: precipitation rate, m/s
inline Array<double, 1> PRTEMP;    // NBRAN: precipitation temperature, degC
inline Array<double, 2> PRCONC;    // NCONST x NBRAN: precipitation concentrations
inline Array<double, 1> PRFLOWBR;  // NBRAN: precipitation of the branch, m^3/s
inline Array<Word, 2> CONSTPRSW;   // NCONST x NBRAN
inline Array<int, 2> CPRSW;        // NCONST x NBRAN
inline Array<int, 1> PRCNCON;      // NBRAN
inline Array<double, 1> BREVAP;    // NBRAN: evaporation of the branch, m^3/s

// Head boundaries
inline Array<double, 1> ELUH;     // NBRAN: upstream water-surface elevation, m
inline Array<double, 1> ELDH;     // NBRAN: downstream water-surface elevation, m
inline Array<double, 2> UHTPROF;  // NLAY x NBRAN: upstream temperature profile
inline Array<double, 2> DHTPROF;  // NLAY x NBRAN: downstream temperature profile
inline Array<double, 3> UHCPROF;  // NLAY x NCONST x NBRAN: upstream concentration profiles
inline Array<double, 3> DHCPROF;  // NLAY x NCONST x NBRAN: downstream concentration profiles

// Boundary-face fluxes (face values of the step; the JOIN arrays hold them times DLT)
inline Array<double, 2> QUPFACE;   // NLAY x NBRAN
inline Array<double, 2> QDNFACE;   // NLAY x NBRAN
inline Array<double, 2> QUPJOIN;   // NLAY x NBRAN: volume across the upstream face in the last step, m^3
inline Array<double, 2> QDNJOIN;   // NLAY x NBRAN: volume across the downstream face in the last step, m^3
inline Array<double, 2> TQUPFACE;  // NLAY x NBRAN
inline Array<double, 2> TQUPJOIN;  // NLAY x NBRAN
inline Array<double, 2> TQDNFACE;  // NLAY x NBRAN
inline Array<double, 2> TQDNJOIN;  // NLAY x NBRAN
inline Array<double, 3> CQUPFACE;  // NLAY x NCONST x NBRAN
inline Array<double, 3> CQUPJOIN;  // NLAY x NCONST x NBRAN
inline Array<double, 3> CQDNFACE;  // NLAY x NCONST x NBRAN
inline Array<double, 3> CQDNJOIN;  // NLAY x NCONST x NBRAN

// Outflows and inflow from other branches
inline Array<double, 1> QOUT;       // NBRAN: outflow through the outlet structures, m^3/s
inline Array<double, 2> QOUTLAY;    // NLAY x NBRAN: outflow per layer through the outlet structures, m^3/s
inline Array<double, 1> BRSINKAUX;  // NBRAN: flow-weighted temperature of the outlet outflow, degC
inline Array<double, 2> CBRWORK2;   // NCONST x NBRAN: flow-weighted concentrations of the outlet outflow
inline Array<double, 1> QSTRIN;     // NBRAN: inflow from another branch's structures, m^3/s
inline Array<double, 1> TSTRIN;     // NBRAN: its temperature, degC
inline Array<double, 2> CBRWORK1;   // NCONST x NBRAN: its concentrations

// Pumped-back and transferred water
inline Array<bool, 1> PBACKSRC;  // NBRAN: the branch is the source of pumped-back water in this step
inline Array<bool, 1> PBACKON;   // NBRAN: the branch takes pumped-back water in this step
inline Array<double, 1> PBACKT;  // NBRAN: temperature of the pumped-back water, degC
inline Array<double, 2> PBACKC;  // NCONST x NBRAN: concentrations of the pumped-back water
inline Array<bool, 1> TRFINON;   // NBRAN: the branch receives transfer water in this step
inline int TRFBRSRC = 0;         // branch from which water is transferred
inline int TRFKTSRC = 0;         // top layer of the transfer's source zone
inline int TRFKBSRC = 0;         // bottom layer of the transfer's source zone
inline int TRFBRDST = 0;         // branch that receives the transfer as upstream inflow
inline int TRFKTDST = 0;         // top layer of the transfer's receiving zone
inline int TRFKBDST = 0;         // bottom layer of the transfer's receiving zone
inline int TRFWBDST = 0;         // waterbody of TRFBRDST

// Distances along the branch, NSEG x NBRAN
inline Array<double, 2> DISTUP;  // NSEG x NBRAN
inline Array<double, 2> DISTDN;  // NSEG x NBRAN

}  // namespace veldra
