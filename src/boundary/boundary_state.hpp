// Saved state of the time-varying boundary input (boundary_series.hpp).
//
// Each open input file keeps the two records that bracket the simulated day:
// the record in force (LAST values and LASTDAY) and the next record (NEXT
// values and NEXTDAY), the unit it is read from, and for the concentration
// kinds whether the item's file is open at all. Kinds are held as parallel
// arrays indexed by their item (waterbody, branch, tributary; none for the
// files of which the model has one). The current values that the rest of the
// model reads (QINREAD, TAIR, UHTPROF, ...) live in src/state.
//
// Everything here is allocated by open_boundary_series() with the counts of
// the run and kept for the whole run.
#pragma once

#include "core/array.hpp"

namespace veldra {

// Day given to a file that never has a record due (a file whose records
// carry no values in this run) and to NXTREAD when no file has one.
inline constexpr double kNoRecordDay = 1.0E10;

// The input files have been opened; the read-ahead and the interpolation may run.
inline bool BNDSERIESOPEN = false;

// The day of the record read last from each input file, by unit number from
// the first unit of the inputs (BNDFIRSTUNIT is entry 1); kNoDayBefore
// before a file's first record. A record whose day lies before it is refused.
inline constexpr double kNoDayBefore = -1.0E300;
inline int BNDFIRSTUNIT = 0;
inline Array<double, 1> BNDDAYBEFORE;  // one entry per file the opening may open

// Wind sheltering (one file)
inline double SHELTNEXTDAY = 0.0;
inline Array<double, 1> SHELTERNEXT;  // NSEG
inline int SHELTERUNIT = 0;

// Meteorology, per waterbody
inline Array<double, 1> METEOLASTDAY;  // NWBOD
inline Array<double, 1> METEONEXTDAY;  // NWBOD
inline Array<double, 1> TAIRLAST;      // NWBOD
inline Array<double, 1> TDEWLAST;      // NWBOD
inline Array<double, 1> WINDLAST;      // NWBOD
inline Array<double, 1> PHILAST;       // NWBOD
inline Array<double, 1> CLOUDLAST;     // NWBOD
inline Array<double, 1> SRONLAST;      // NWBOD: 0.94 x the file value
inline Array<double, 1> TAIRNEXT;      // NWBOD
inline Array<double, 1> TDEWNEXT;      // NWBOD
inline Array<double, 1> WINDNEXT;      // NWBOD
inline Array<double, 1> PHINEXT;       // NWBOD
inline Array<double, 1> CLOUDNEXT;     // NWBOD
inline Array<double, 1> SRONNEXT;      // NWBOD: 0.94 x the file value
inline Array<int, 1> METEOUNIT;        // NWBOD

// Extinction coefficient of water, per waterbody
inline Array<double, 1> WBCLASTDAY;  // NWBOD
inline Array<double, 1> WBCNEXTDAY;  // NWBOD
inline Array<double, 1> WBCLAST;     // NWBOD
inline Array<double, 1> WBCNEXT;     // NWBOD
inline Array<int, 1> WBCUNIT;        // NWBOD

// Blending-group outflow and target temperature (one file each; QGRPLAST is
// model state)
inline double QGRPLASTDAY = 0.0;
inline double QGRPNEXTDAY = 0.0;
inline Array<double, 1> QGRPNEXT;  // NWDRAW (groups 1..NBLENDG used)
inline int QGRPUNIT = 0;
inline double TGRPLASTDAY = 0.0;
inline double TGRPNEXTDAY = 0.0;
inline Array<double, 1> TGRPLAST;  // NWDRAW
inline Array<double, 1> TGRPNEXT;  // NWDRAW
inline int TGRPUNIT = 0;

// Tributaries
inline Array<double, 1> QTRLASTDAY;  // NTRIB
inline Array<double, 1> QTRNEXTDAY;  // NTRIB
inline Array<double, 1> TTRLASTDAY;  // NTRIB
inline Array<double, 1> TTRNEXTDAY;  // NTRIB
inline Array<double, 1> QTRLAST;     // NTRIB
inline Array<double, 1> TTRLAST;     // NTRIB
inline Array<double, 1> QTRNEXT;     // NTRIB
inline Array<double, 1> TTRNEXT;     // NTRIB
inline Array<int, 1> QTRUNIT;        // NTRIB
inline Array<int, 1> TTRUNIT;        // NTRIB
inline Array<double, 1> CTRLASTDAY;  // NTRIB
inline Array<double, 1> CTRNEXTDAY;  // NTRIB
inline Array<double, 2> CTRLAST;     // NCONST x NTRIB
inline Array<double, 2> CTRNEXT;     // NCONST x NTRIB
inline Array<int, 1> CTRUNIT;        // NTRIB
inline Array<bool, 1> CTROPEN;       // NTRIB: the tributary's concentration file is open

// Branch inflow
inline Array<double, 1> QINLASTDAY;  // NBRAN
inline Array<double, 1> QINNEXTDAY;  // NBRAN
inline Array<double, 1> TINLASTDAY;  // NBRAN
inline Array<double, 1> TINNEXTDAY;  // NBRAN
inline Array<double, 1> QINLAST;     // NBRAN
inline Array<double, 1> TINLAST;     // NBRAN
inline Array<double, 1> QINNEXT;     // NBRAN
inline Array<double, 1> TINNEXT;     // NBRAN
inline Array<int, 1> QINUNIT;        // NBRAN
inline Array<int, 1> TINUNIT;        // NBRAN
inline Array<double, 1> CINLASTDAY;  // NBRAN
inline Array<double, 1> CINNEXTDAY;  // NBRAN
inline Array<double, 2> CINLAST;     // NCONST x NBRAN
inline Array<double, 2> CINNEXT;     // NCONST x NBRAN
inline Array<int, 1> CINUNIT;        // NBRAN
inline Array<bool, 1> CINOPEN;       // NBRAN: the branch's inflow concentration file is open

// Outlet-structure outflows, per branch
inline Array<double, 1> QSTRLASTDAY;  // NBRAN
inline Array<double, 1> QSTRNEXTDAY;  // NBRAN
inline Array<double, 2> QSTRLAST;     // MXBSTR x NBRAN
inline Array<double, 2> QSTRNEXT;     // MXBSTR x NBRAN
inline Array<int, 1> QSTRUNIT;        // NBRAN

// Precipitation (held, never interpolated: no LAST values)
inline Array<double, 1> PRLASTDAY;   // NBRAN
inline Array<double, 1> PRNEXTDAY;   // NBRAN
inline Array<double, 1> PRTLASTDAY;  // NBRAN
inline Array<double, 1> PRTNEXTDAY;  // NBRAN
inline Array<double, 1> PRNEXT;      // NBRAN
inline Array<double, 1> PRTNEXT;     // NBRAN
inline Array<int, 1> PRUNIT;         // NBRAN
inline Array<int, 1> PRTUNIT;        // NBRAN
inline Array<double, 1> PRCLASTDAY;  // NBRAN
inline Array<double, 1> PRCNEXTDAY;  // NBRAN
inline Array<double, 2> PRCNEXT;     // NCONST x NBRAN
inline Array<int, 1> PRCUNIT;        // NBRAN
inline Array<bool, 1> PRCOPEN;       // NBRAN: the branch's precipitation concentration file is open

// Distributed tributaries
inline Array<double, 1> QDTRLASTDAY;  // NBRAN
inline Array<double, 1> QDTRNEXTDAY;  // NBRAN
inline Array<double, 1> TDTRLASTDAY;  // NBRAN
inline Array<double, 1> TDTRNEXTDAY;  // NBRAN
inline Array<double, 1> QDTRLAST;     // NBRAN
inline Array<double, 1> TDTRLAST;     // NBRAN
inline Array<double, 1> QDTRNEXT;     // NBRAN
inline Array<double, 1> TDTRNEXT;     // NBRAN
inline Array<int, 1> QDTRUNIT;        // NBRAN
inline Array<int, 1> TDTRUNIT;        // NBRAN
inline Array<double, 1> CDTLASTDAY;   // NBRAN
inline Array<double, 1> CDTNEXTDAY;   // NBRAN
inline Array<double, 2> CDTLAST;      // NCONST x NBRAN
inline Array<double, 2> CDTNEXT;      // NCONST x NBRAN
inline Array<int, 1> CDTUNIT;         // NBRAN
inline Array<bool, 1> CDTOPEN;        // NBRAN: the branch's distributed-tributary concentration file is open

// External head boundaries: elevations
inline Array<double, 1> ELUHLASTDAY;  // NBRAN
inline Array<double, 1> ELUHNEXTDAY;  // NBRAN
inline Array<double, 1> ELDHLASTDAY;  // NBRAN
inline Array<double, 1> ELDHNEXTDAY;  // NBRAN
inline Array<double, 1> ELUHLAST;     // NBRAN
inline Array<double, 1> ELDHLAST;     // NBRAN
inline Array<double, 1> ELUHNEXT;     // NBRAN
inline Array<double, 1> ELDHNEXT;     // NBRAN
inline Array<int, 1> ELUHUNIT;        // NBRAN
inline Array<int, 1> ELDHUNIT;        // NBRAN

// External head boundaries: temperature profiles (layers 2..)
inline Array<double, 1> UHTLASTDAY;  // NBRAN
inline Array<double, 1> UHTNEXTDAY;  // NBRAN
inline Array<double, 1> DHTLASTDAY;  // NBRAN
inline Array<double, 1> DHTNEXTDAY;  // NBRAN
inline Array<double, 2> UHTLAST;     // NLAY x NBRAN
inline Array<double, 2> DHTLAST;     // NLAY x NBRAN
inline Array<double, 2> UHTNEXT;     // NLAY x NBRAN
inline Array<double, 2> DHTNEXT;     // NLAY x NBRAN
inline Array<int, 1> UHTUNIT;        // NBRAN
inline Array<int, 1> DHTUNIT;        // NBRAN

// External head boundaries: concentration profiles, one block per constituent
inline Array<double, 1> UHCLASTDAY;  // NBRAN
inline Array<double, 1> UHCNEXTDAY;  // NBRAN
inline Array<double, 1> DHCLASTDAY;  // NBRAN
inline Array<double, 1> DHCNEXTDAY;  // NBRAN
inline Array<double, 3> UHCLAST;     // NLAY x NCONST x NBRAN
inline Array<double, 3> DHCLAST;     // NLAY x NCONST x NBRAN
inline Array<double, 3> UHCNEXT;     // NLAY x NCONST x NBRAN
inline Array<double, 3> DHCNEXT;     // NLAY x NCONST x NBRAN
inline Array<int, 1> UHCUNIT;        // NBRAN
inline Array<int, 1> DHCUNIT;        // NBRAN

// Profile values per record of each branch's upstream and downstream head
// files (temperature, and each concentration block): KBOT - 1 of the boundary
// segment (USEG, DSEG) when the files are opened, kept for the run so that
// the files stay in step when bottom layers change. Value j is layer j + 1.
inline Array<int, 1> UHNVAL;  // NBRAN
inline Array<int, 1> DHNVAL;  // NBRAN

// Constituents that have a block in the head concentration files: the active
// ones (CNLIST order) except the one named "AGE".
inline Array<int, 1> HCBLOCKCN;  // NCONST
inline int NHCBLOCK = 0;

// Gates (held, never interpolated: no LAST values)
inline double GATENEXTDAY = 0.0;
inline Array<double, 1> GATENEXT;  // NGATE
inline int GATEUNIT = 0;

}  // namespace veldra
