// Structures and withdrawals: outlet structures, tributaries, withdrawals with their
// blending groups and avoidance rules, gates, spillways, pipes, pumps and internal
// barriers, each held as parallel arrays indexed by item number.
#pragma once

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {

// Outlet structures as read, MXBSTR x NBRAN (MXBSTR of the dimension card)
inline Array<int, 1> NSTRBR;         // NBRAN: number of outlet structures of the branch
inline Array<int, 1> NSTRTOT;        // NBRAN: structures of the branch in the current pass, appended ones included
inline Array<Word, 2> STRINTPW;      // MXBSTR x NBRAN: "      ON": interpolate the structure's outflow
inline Array<bool, 2> STRINTP;       // MXBSTR x NBRAN
inline Array<Word, 2> STRSINKIN;     // MXBSTR x NBRAN: sink word as read
inline Array<double, 2> STRELEVIN;   // MXBSTR x NBRAN: centre-line elevation as read, m
inline Array<double, 2> STRWIDTHIN;  // MXBSTR x NBRAN: line-sink width as read, m
inline Array<int, 2> STRKTOPIN;      // MXBSTR x NBRAN: top layer of the withdrawal zone as read
inline Array<int, 2> STRKBOTIN;      // MXBSTR x NBRAN: bottom layer of the withdrawal zone as read

// Working outlet structures, created by the structure set-up with the final MXBSTR
inline Array<double, 2> STRELEV;   // MXBSTR x NBRAN: centre-line elevation, m
inline Array<double, 2> STRWIDTH;  // MXBSTR x NBRAN: line-sink width, m
inline Array<double, 2> QSTR;      // MXBSTR x NBRAN: outflow, m^3/s
inline Array<int, 2> STRKTOP;      // MXBSTR x NBRAN: top layer of the withdrawal zone
inline Array<int, 2> STRKBOT;      // MXBSTR x NBRAN: bottom layer of the withdrawal zone
inline Array<Word, 2> STRSINK;     // MXBSTR x NBRAN: sink word
inline Array<bool, 2> STRPOINT;    // MXBSTR x NBRAN: point sink
inline Array<double, 1> STRQLAY;   // NLAY: per-layer flow of the structure last handled, m^3/s

// Tributaries: control-file items (NTRIB)
inline Array<Word, 1> TRINTPW;    // NTRIB: "      ON": interpolate the tributary's inputs
inline Array<bool, 1> TRINTP;     // NTRIB
inline Array<Word, 2> CONSTTRSW;  // NCONST x NTRIB: "      ON": the tributary concentration file has a column for the constituent
inline Array<int, 2> CTRSW;       // NCONST x NTRIB: constituents of the tributary concentration file, in column order
inline Array<int, 1> CTRNCON;     // NTRIB: number of columns of the tributary concentration file

// Tributaries and the inflows of structures (NSINKA)
inline Array<Word, 1> TRPLACE;   // NSINKA: " SPECIFY" or " DENSITY"
inline Array<bool, 1> TRSPEC;    // NSINKA
inline Array<bool, 1> TRDENS;    // NSINKA
inline Array<int, 1> ITR;        // NSINKA: segment that receives the tributary
inline Array<int, 1> TRBR;       // NSINKA: branch of ITR
inline Array<double, 1> TRETOP;  // NSINKA: top elevation of a specified inflow, m
inline Array<double, 1> TREBOT;  // NSINKA: bottom elevation of a specified inflow, m
inline Array<int, 1> TRKTOP;     // NSINKA: top layer of the inflow
inline Array<int, 1> TRKBOT;     // NSINKA: bottom layer of the inflow
inline Array<double, 1> QTR;     // NSINKA: inflow, m^3/s
inline Array<double, 1> TTR;     // NSINKA: temperature, degC
inline Array<double, 2> CTR;     // NCONST x NSINKA: concentrations
inline Array<double, 2> TRQLAY;  // NLAY x NSINKA: fraction of the inflow entering each layer
inline bool ANYTRIB = false;     // the model has tributaries (appended ones included)
inline int NTRTOT = 0;           // tributaries of the current pass

// Withdrawals: control-file items (NWDRAW)
inline Array<Word, 1> WDINTPW;    // NWDRAW: "      ON": interpolate the withdrawal's flow
inline Array<bool, 1> WDINTP;     // NWDRAW
inline Array<Word, 1> WDELTYPE;   // NWDRAW: "   FLOAT", "   FIXED" or "   SLIDE"
inline Array<Word, 1> WDSINK;     // NWDRAW: "   POINT" or a line sink
inline Array<bool, 1> WDPOINT;    // NWDRAW
inline Array<double, 1> WDWIDTH;  // NWDRAW: line-sink width, m
inline Array<double, 1> WDDEPTH;  // NWDRAW: depth below the surface of a floating withdrawal, m
inline Array<double, 1> WDEMIN;   // NWDRAW: lowest elevation, m
inline Array<double, 1> WDQLIM;   // NWDRAW: flow limit in blending
inline Array<int, 1> WDPRIOR;     // NWDRAW: priority in blending
inline Array<int, 1> WDGROUP;     // NWDRAW: blending group
inline Array<int, 1> WDGRPIDX;    // NWDRAW
inline Array<double, 1> RATIO;    // NWDRAW: blending ratio of the withdrawal within its group

// Withdrawals and the outflows of structures (NSINKB)
inline Array<int, 1> IWD;        // NSINKB: segment
inline Array<double, 1> EWD;     // NSINKB: elevation, m
inline Array<int, 1> WDKTOP;     // NSINKB: top layer of the withdrawal zone
inline Array<int, 1> WDKBOT;     // NSINKB: bottom layer of the withdrawal zone
inline Array<int, 1> KTW;        // NSINKB: top layer of the current withdrawal zone
inline Array<int, 1> KBW;        // NSINKB: bottom layer of the current withdrawal zone
inline Array<int, 1> WDBR;       // NSINKB: branch of IWD
inline Array<double, 1> QWD;     // NSINKB: outflow, m^3/s
inline Array<double, 2> QSW;     // NLAY x NSINKB: outflow per layer, m^3/s
inline Array<int, 1> WDLIST2;    // NSINKB: 1 when the withdrawn water is delivered as upstream inflow in this pass
inline Array<double, 1> WZWORK;  // NLAY
inline bool ANYWDRAW = false;    // the model has withdrawals (appended ones included)
inline int NWDTOT = 0;           // withdrawals of the current pass

// Blending groups (indexed by group number, at most NWDRAW groups)
inline Array<int, 1> GRPNMEM;        // NWDRAW: number of member withdrawals
inline Array<int, 2> GRPMEM;         // NWDRAW x NWDRAW: member withdrawals, in withdrawal order
inline Array<bool, 1> GRPINTP;       // NWDRAW: the group's flow is interpolated
inline Array<double, 1> QGRP;        // NWDRAW: total outflow of the group, m^3/s
inline Array<double, 1> QGRPLAST;    // NWDRAW
inline Array<double, 1> TGRP;        // NWDRAW: target temperature, degC
inline Array<Word, 1> BLENDENAME;    // NWDRAW
inline Array<Word, 1> BLENDRNAME;    // NWDRAW
inline Array<Word, 1> BLENDQNAME;    // NWDRAW
inline int NBLENDG = 0;              // number of blending groups
inline Word BLENDWORD;               // "     OFF": blending updates on weekdays only
inline int NBLENDT = 0;              // number of blending update times
inline Array<double, 1> BLENDTIMES;  // MXDATES: times of day of the blending updates, fraction of a day
inline bool WKENDOFF = false;
inline bool TTCTRLON = false;        // target-temperature blending is in use
inline bool ANYNONFIXED = false;     // some withdrawal's elevation word is not "   FIXED"
inline bool BLENDOUT = false;        // the blending-ratio file is written

// Avoidance rules, created with NAVRULE entries when the rules are read
inline Word AVOIDWORD;            // "      ON": apply the avoidance rules
inline int NAVRULE = 0;           // number of avoidance rules
inline bool AVOIDON = false;
inline Array<Word, 1> AVVAR;      // NAVRULE: name of the tested quantity
inline Array<Word, 1> AVMINMAX;   // NAVRULE: "     MIN" or "     MAX"
inline Array<int, 1> AVINDEX;     // NAVRULE: position of the tested quantity
inline Array<double, 1> AVLIMIT;  // NAVRULE: threshold
inline Array<int, 1> AVGROUP;     // NAVRULE: blending group (below 1: every group)
inline Array<Word, 1> AVKIND;     // NAVRULE: " REGULAR" or " DERIVED"

// Gates (NGATE)
inline Array<int, 1> GATEUSEG;       // NGATE: upstream segment
inline Array<int, 1> GATEDSEG;       // NGATE: downstream segment (0: none)
inline Array<int, 1> GATEUBR;        // NGATE
inline Array<int, 1> GATEUWB;        // NGATE
inline Array<int, 1> GATEDBR;        // NGATE
inline Array<int, 1> GATEDWB;        // NGATE
inline Array<double, 1> GATECREST;   // NGATE: crest elevation, m
inline Array<double, 1> GATEOPEN;    // NGATE: opening
inline Array<double, 1> GATEFCOEF;   // NGATE: free-flow coefficient
inline Array<double, 1> GATEFHEXP;   // NGATE: free-flow exponent of the head
inline Array<double, 1> GATEFOEXP;   // NGATE: free-flow exponent of the opening
inline Array<double, 1> GATESCOEF;   // NGATE: submerged-flow coefficient (0: no submergence test)
inline Array<double, 1> GATESHEXP;   // NGATE: submerged-flow exponent of the head difference
inline Array<double, 1> GATESOEXP;   // NGATE: submerged-flow exponent of the opening
inline Array<double, 1> GATEWFCOEF;  // NGATE: weir coefficient, free flow (0: never a weir)
inline Array<double, 1> GATEWFEXP;   // NGATE: weir exponent, free flow
inline Array<double, 1> GATEWSCOEF;  // NGATE: weir coefficient, submerged flow
inline Array<double, 1> GATEWSEXP;   // NGATE: weir exponent, submerged flow
inline Array<Word, 1> GATEDIR;       // NGATE: direction word
inline Array<Word, 1> GATEMODE;      // NGATE: "     ZGT": the gate file gives the crest elevation
inline Array<bool, 1> GATECTRLEV;    // NGATE: upstream level at the segment centre (word not "    DOWN")
inline Array<Word, 1> GATEUPPLACE;   // NGATE
inline Array<double, 1> GATEUPETOP;  // NGATE
inline Array<double, 1> GATEUPEBOT;  // NGATE
inline Array<int, 1> GATEUPKTOP;     // NGATE
inline Array<int, 1> GATEUPKBOT;     // NGATE
inline Array<Word, 1> GATEDNPLACE;   // NGATE
inline Array<double, 1> GATEDNETOP;  // NGATE
inline Array<double, 1> GATEDNEBOT;  // NGATE
inline Array<int, 1> GATEDNKTOP;     // NGATE
inline Array<int, 1> GATEDNKBOT;     // NGATE
inline Array<Word, 1> GATEGASW;      // NGATE: "      ON": dissolved gas below the gate is computed
inline Array<int, 1> GATEGASEQN;     // NGATE
inline Array<double, 1> GATEGASA;    // NGATE
inline Array<double, 1> GATEGASB;    // NGATE
inline Array<double, 1> GATEGASC;    // NGATE
inline Array<double, 1> GATEFLOW;    // NGATE: flow of the step, m^3/s
inline Array<bool, 2> GATEWDSW;      // NSINKB x NGATE: gas mark per withdrawal slot and gate
inline Array<bool, 1> GATEGASWRN;    // NGATE: the gate's deficit factor below 1 has been warned of
inline bool ANYGATE = false;

// Spillways (NSPILL)
inline Array<int, 1> SPILLUSEG;       // NSPILL: upstream segment
inline Array<int, 1> SPILLDSEG;       // NSPILL: downstream segment (0: none)
inline Array<int, 1> SPILLUBR;        // NSPILL
inline Array<int, 1> SPILLUWB;        // NSPILL
inline Array<int, 1> SPILLDBR;        // NSPILL
inline Array<int, 1> SPILLDWB;        // NSPILL
inline Array<double, 1> SPILLCREST;   // NSPILL: crest elevation, m
inline Array<double, 1> SPILLFCOEF;   // NSPILL: free-flow coefficient
inline Array<double, 1> SPILLFEXP;    // NSPILL: free-flow exponent
inline Array<double, 1> SPILLSCOEF;   // NSPILL: submerged-flow coefficient (0: no submergence test)
inline Array<double, 1> SPILLSEXP;    // NSPILL: submerged-flow exponent
inline Array<Word, 1> SPILLDIR;       // NSPILL: direction word
inline Array<bool, 1> SPILLCTRLEV;    // NSPILL
inline Array<Word, 1> SPILLUPPLACE;   // NSPILL
inline Array<double, 1> SPILLUPETOP;  // NSPILL
inline Array<double, 1> SPILLUPEBOT;  // NSPILL
inline Array<int, 1> SPILLUPKTOP;     // NSPILL
inline Array<int, 1> SPILLUPKBOT;     // NSPILL
inline Array<Word, 1> SPILLDNPLACE;   // NSPILL
inline Array<double, 1> SPILLDNETOP;  // NSPILL
inline Array<double, 1> SPILLDNEBOT;  // NSPILL
inline Array<int, 1> SPILLDNKTOP;     // NSPILL
inline Array<int, 1> SPILLDNKBOT;     // NSPILL
inline Array<Word, 1> SPILLGASW;      // NSPILL: "      ON": dissolved gas below the spillway is computed
inline Array<int, 1> SPILLGASEQN;     // NSPILL
inline Array<double, 1> SPILLGASA;    // NSPILL
inline Array<double, 1> SPILLGASB;    // NSPILL
inline Array<double, 1> SPILLGASC;    // NSPILL
inline Array<double, 1> SPILLFLOW;    // NSPILL: flow of the step, m^3/s
inline Array<bool, 2> SPILLWDSW;      // NSINKB x NSPILL: gas mark per withdrawal slot and spillway
inline Array<bool, 1> SPILLGASWRN;    // NSPILL: the spillway's deficit factor below 1 has been warned of
inline bool ANYSPILL = false;
inline double GASBELOW = 0.0;         // result of the last dissolved-gas computation

// Pipes (NPIPE)
inline Array<int, 1> PIPEUSEG;        // NPIPE: upstream segment
inline Array<int, 1> PIPEDSEG;        // NPIPE: downstream segment (0: none)
inline Array<int, 1> PIPEUBR;         // NPIPE
inline Array<int, 1> PIPEUWB;         // NPIPE
inline Array<int, 1> PIPEDBR;         // NPIPE
inline Array<int, 1> PIPEDWB;         // NPIPE
inline Array<double, 1> PIPEEUP;      // NPIPE: upstream invert elevation, m
inline Array<double, 1> PIPEEDN;      // NPIPE: downstream invert elevation, m
inline Array<double, 1> PIPEDIAM;     // NPIPE: diameter, m (0: no flow)
inline Array<double, 1> PIPELEN;      // NPIPE: length, m
inline Array<double, 1> PIPEFRIC;     // NPIPE: Manning roughness
inline Array<double, 1> PIPELOSS;     // NPIPE: minor-loss coefficient
inline Array<Word, 1> PIPEDIR;        // NPIPE: direction word
inline Array<bool, 1> PIPECTRLEV;     // NPIPE
inline Array<Word, 1> PIPEUPPLACE;    // NPIPE
inline Array<double, 1> PIPEUPETOP;   // NPIPE
inline Array<double, 1> PIPEUPEBOT;   // NPIPE
inline Array<int, 1> PIPEUPKTOP;      // NPIPE
inline Array<int, 1> PIPEUPKBOT;      // NPIPE
inline Array<Word, 1> PIPEDNPLACE;    // NPIPE
inline Array<double, 1> PIPEDNETOP;   // NPIPE
inline Array<double, 1> PIPEDNEBOT;   // NPIPE
inline Array<int, 1> PIPEDNKTOP;      // NPIPE
inline Array<int, 1> PIPEDNKBOT;      // NPIPE
inline Array<double, 1> PIPEFLOW;     // NPIPE: flow of the step, m^3/s
inline Array<double, 1> PIPEFLOWOLD;  // NPIPE: flow of the previous step, m^3/s
inline Array<double, 1> PIPEAUX2;     // NPIPE: length of the last sub-step, s
inline Array<double, 1> PIPEAUX1;     // NPIPE: saved PIPEAUX2
inline Array<double, 1> PIPEAUX3;     // NPIPE: saved PIPEFLOWOLD
inline Array<double, 2> PIPENODE8;    // NPIPEP x NPIPE: depths at the end of the last sub-step
inline Array<double, 2> PIPENODE4;    // NPIPEP x NPIPE: depths at the start of the last sub-step
inline Array<double, 2> PIPENODE7;    // NPIPEP x NPIPE: velocities at the end of the last sub-step
inline Array<double, 2> PIPENODE3;    // NPIPEP x NPIPE: velocities at the start of the last sub-step
inline Array<double, 2> PIPENODE6;    // NPIPEP x NPIPE: saved PIPENODE8
inline Array<double, 2> PIPENODE2;    // NPIPEP x NPIPE: saved PIPENODE4
inline Array<double, 2> PIPENODE5;    // NPIPEP x NPIPE: saved PIPENODE7
inline Array<double, 2> PIPENODE1;    // NPIPEP x NPIPE: saved PIPENODE3
inline bool ANYPIPE = false;

// Pumps (NPUMP)
inline Array<int, 1> PUMPUSEG;      // NPUMP: segment the pump draws from
inline Array<int, 1> PUMPDSEG;      // NPUMP: segment it delivers to (0: none)
inline Array<int, 1> PUMPUBR;       // NPUMP
inline Array<int, 1> PUMPUWB;       // NPUMP
inline Array<int, 1> PUMPDBR;       // NPUMP
inline Array<int, 1> PUMPDWB;       // NPUMP
inline Array<double, 1> PUMPELEV;   // NPUMP: intake centre-line elevation, m
inline Array<double, 1> PUMPSTART;  // NPUMP: first day of operation
inline Array<double, 1> PUMPEND;    // NPUMP: day from which the pump is off
inline Array<double, 1> PUMPEON;    // NPUMP: level at or above which the pump runs, m
inline Array<double, 1> PUMPEOFF;   // NPUMP: level at or below which it stops, m
inline Array<double, 1> PUMPFLOW;   // NPUMP: pumped flow, m^3/s
inline Array<Word, 1> PUMPDIR;      // NPUMP: direction word
inline Array<bool, 1> PUMPCTRLEV;   // NPUMP
inline Array<Word, 1> PUMPPLACE;    // NPUMP: " DENSITY" or " SPECIFY"
inline Array<double, 1> PUMPETOP;   // NPUMP
inline Array<double, 1> PUMPEBOT;   // NPUMP
inline Array<int, 1> PUMPKTOP;      // NPUMP
inline Array<int, 1> PUMPKBOT;      // NPUMP
inline Array<bool, 1> PUMPSW;       // NPUMP: the pump is running
inline bool ANYPUMP = false;

// Internal barriers (NINWR)
inline Array<int, 1> BARSEG;   // NINWR: segment of the barrier
inline Array<int, 1> BARKTOP;  // NINWR: top layer
inline Array<int, 1> BARKBOT;  // NINWR: bottom layer
inline bool ANYBARR = false;

// Work values of the release stages
inline double SUMQ = 0.0;
inline double SUMQT = 0.0;

}  // namespace veldra
