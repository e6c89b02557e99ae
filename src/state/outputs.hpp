// Output contents: the output segment lists, the time-series stations, the withdrawal
// outputs, the print selections and the writers' shared texts and page state.
#pragma once

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {

// Segment lists of each waterbody, NSEG x NWBOD
inline Array<int, 2> SNAPSEG;                  // NSEG x NWBOD: segments of the snapshot tables
inline Array<int, 1> SNAPNSEG;                 // NWBOD
inline Array<int, 2> PROFSEG;                  // NSEG x NWBOD: segments of the profile file
inline Array<int, 1> PROFNSEG;                 // NWBOD
inline Array<int, 2> SPRDSEG;                  // NSEG x NWBOD: segments of the spreadsheet file
inline Array<int, 1> SPRDNSEG;                 // NWBOD
inline Array<int, 2> SNAPSKIP;                 // NSEG x NWBOD: positions in SNAPSEG of listed segments cut off from the active grid
inline Array<int, 2>& SNAPINACT = SNAPSKIP;    // the same array as SNAPSKIP
inline Array<int, 1> NSNAPSKIP;                // NWBOD: number of entries of SNAPSKIP in use
inline Array<int, 1>& SNAPNINACT = NSNAPSKIP;  // the same array as NSNAPSKIP
inline Array<int, 1> SNAPFIRST;                // NWBOD: first printed position of SNAPSEG
inline Array<int, 1> SNAPKBOTMAX;              // NWBOD: deepest KBOT among the snapshot segments
inline Array<int, 1>& SNAPKMAX = SNAPKBOTMAX;  // the same array as SNAPKBOTMAX

// Time-series stations, created with NTSOUT entries when the stations are read
inline Array<int, 1> TSSEG;       // NTSOUT: segment of each station
inline Array<double, 1> TSDEPTH;  // NTSOUT: depth below the surface (>= 0) or minus a layer number

// Withdrawal outputs
inline Array<int, 1> WDOSEG;          // NSEGOUT: segments whose outflows are written
inline Array<bool, 1> WDFILEON;       // NSINKB: the withdrawal has its own output files
inline Array<double, 1> WDOWORK1;     // max(MXDATES, NSEGOUT): outflow of each output segment, m^3/s
inline Array<double, 1> WDOWORK2;     // max(MXDATES, NSEGOUT): its flow x temperature, then its mean temperature
inline Array<double, 2> CDATEWORK;    // NCONST x max(MXDATES, NSEGOUT): its flow x concentration, then the mean
inline Array<double, 2> DRVDATEWORK;  // NDERIV x max(MXDATES, NSEGOUT): its flow x derived quantity, then the mean
inline Array<double, 1> DRVWORK1;     // NDERIV: one withdrawal's flow x derived quantity
inline Array<double, 1> DRVWORK2;     // NDERIV: the outlet-structure part of the derived sums of a segment

// Snapshot print selections
inline Word PRINTWORD;            // printer-control type word
inline bool PRINTII = false;
inline bool PRINTIII = false;
inline bool PRINTIV = false;
inline Array<Word, 2> SLOTSW;     // NTRANQ x NWBOD: "      ON": the hydrodynamic quantity is printed
inline Array<bool, 2> HQPRINTWB;  // NTRANQ x NWBOD
inline Array<bool, 1> ALGPRINT;   // NALG
inline Text<2> CELSIUSTXT;        // degree sign and "C"
inline Text<1> PRTESCAPE;         // printer escape character

// Cell texts and page state of the writers
inline Array<Text<10>, 2> CELLLAB1;              // NLAY x NSEG
inline Array<Text<10>, 2>& CELLTEXT = CELLLAB1;  // the same array as CELLLAB1
inline Array<Text<10>, 2> CELLLAB2;              // NLAY x NSEG
inline Array<Text<10>, 2> CELLLAB3;              // NLAY x NSEG
inline Array<Text<10>, 2>& LIMTEXT = CELLLAB3;   // the same array as CELLLAB3
inline Array<Word, 1> SPRLABEL;                  // NSEG
inline Text<10> BLANK10;                         // ten blanks
inline Text<10> LBLM10{"     m    "};            // missing-cell text
inline bool FLUXNEWPG = false;                   // a new flux-file page is wanted
inline int FLUXLINE = 0;                         // line count of the current flux-file page
inline Array<int, 1> NPRFOUT;                    // NWBOD: dated blocks written to the profile file
inline int NPRFDATES = 0;                        // profile outputs counted at set-up

}  // namespace veldra
