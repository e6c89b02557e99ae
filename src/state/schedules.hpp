// Run clock and schedules: the run period, the time-step schedule and limiter state, the
// simulated clock and calendar, and every output schedule (switch, word, start dates,
// frequencies, next day and date pointer).
#pragma once

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {

// Run period
inline double STARTDAY = 0.0;  // first day of the simulation
inline double DAYEND = 0.0;    // last day of the simulation
inline int CALYEAR = 0;        // calendar year of the current date

// Time-step schedule
inline int NDLTDATE = 0;          // number of periods of the time-step schedule
inline double DLTFLOOR = 0.0;     // smallest time step, s
inline Array<double, 1> DLTDATE;  // MXDATES: day on which each period begins
inline Array<double, 1> DLTMAXT;  // MXDATES: largest time step of each period, s
inline Array<double, 1> DLTFRAC;  // MXDATES: fraction of the stable step used in each period
inline int DPDLT = 0;             // current period of the time-step schedule

// Clock and time step
inline double JDAY = 0.0;         // simulated day
inline double ELTSEC = 0.0;       // seconds since day 0
inline double ELTMJD = 0.0;       // days since the start day
inline double DLT = 0.0;          // time step of the current iteration, s
inline double DLTNEXT = 0.0;      // smallest stable step found in the step, s
inline double DLTLAST = 0.0;      // last step not shortened by the clip to the input time, s
inline double DLTAV = 0.0;        // average time step, s
inline double MINDLT = 0.0;       // smallest step taken, s
inline double JDMIN = 0.0;        // day of MINDLT
inline double DLTINPUT = 0.0;     // seconds from JDAY to NXTREAD
inline double DLTHEAD = 0.0;      // DLT as clipped at the loop head, s
inline double DLTFRACSTEP = 0.0;  // time-step fraction of the schedule entry current at the loop head
inline double DLTMAXSTEP = 0.0;   // maximum step of the schedule entry current at the loop head, s
inline int NIT = 0;               // number of completed steps
inline int NV = 0;                // number of repeated steps
inline int NDLTMINACCEPT = 0;     // accepted steps at the minimum step whose stable step was smaller
inline bool RUNFINISHED = false;  // the end day is reached
inline double NXTREAD = 0.0;      // day at which the time-varying inputs are next read
inline double NXTCTRL = 0.0;      // day of the next selective-withdrawal update
inline double CPUSTART = 0.0;     // processor time at the start of the run, s
inline double CPUEND = 0.0;       // processor time at the end of the run, s
inline Text<8> RUNDATE;           // date of the run, CCYYMMDD
inline Text<10> RUNHMS;           // time of day of the run, hhmmss.sss

// Time-step limiter
inline double TAUHDIF = 0.0;  // horizontal diffusion term of the cell limit
inline double TAUVDIF = 0.0;  // vertical diffusion term of the cell limit
inline double TAUWAVE = 0.0;  // internal-wave term of the cell limit
inline double DLTCELL = 0.0;  // stable step of the cell
inline int KLOC = 0;          // layer of the cell that gave DLTNEXT
inline int ILOC = 0;          // segment of the cell that gave DLTNEXT
inline int KMIN = 0;          // layer of the cell that gave MINDLT
inline int IMIN = 0;          // segment of the cell that gave MINDLT
inline int KLIM = 0;          // layer of the cell that limited the step most often
inline int ILIM = 0;          // segment of the cell that limited the step most often
inline int LIMMAX = 0;        // largest LIMCOUNT so far

// Calendar
inline int DAYCOUNT = 0;       // day of the year of the current date
inline int NEXTIDAY = 0;       // whole day at which the calendar next advances
inline bool LEAPFLAG = false;  // the current year is a leap year
inline int MONTHNUM = 0;       // month, 1 to 12
inline int DAYOFMON = 0;       // day of the month
inline Text<9> MONTHNAME;      // month name, right-justified
inline Text<3> DAYTEXT;        // day of the month as printed

// Per-waterbody output schedules: words and counts
inline Array<Word, 1> SNAPWORD;  // NWBOD
inline Array<Word, 1> SCRNWORD;  // NWBOD
inline Array<Word, 1> PROFWORD;  // NWBOD
inline Array<Word, 1> SPRDWORD;  // NWBOD
inline Array<Word, 1> VECWORD;   // NWBOD
inline Array<Word, 1> CONTWORD;  // NWBOD
inline Array<Word, 1> FLUXWORD;  // NWBOD: "   ASCII" or "  BINARY"
inline Array<int, 1> SNAPNDATE;  // NWBOD
inline Array<int, 1> SCRNNDATE;  // NWBOD
inline Array<int, 1> PROFNDATE;  // NWBOD
inline Array<int, 1> SPRDNDATE;  // NWBOD
inline Array<int, 1> VECNDATE;   // NWBOD
inline Array<int, 1> CONTNDATE;  // NWBOD
inline Array<int, 1> FLUXNDATE;  // NWBOD

// Per-waterbody output schedules: switches
inline Array<bool, 1> SNAPON;      // NWBOD
inline Array<bool, 1> SCRNON;      // NWBOD
inline Array<bool, 1> PROFON;      // NWBOD
inline Array<bool, 1> SPRDON;      // NWBOD
inline Array<bool, 1> VECON;       // NWBOD
inline Array<bool, 1> CONTON;      // NWBOD
inline Array<bool, 1> FLUXOUTON;   // NWBOD
inline Array<bool, 1> FLUXASCII;   // NWBOD
inline Array<bool, 1> FLUXBINARY;  // NWBOD

// Per-waterbody output schedules: start dates and frequencies, MXDATES x NWBOD
inline Array<double, 2> SNAPDATE;  // MXDATES x NWBOD
inline Array<double, 2> SNAPFREQ;  // MXDATES x NWBOD
inline Array<double, 2> SCRNDATE;  // MXDATES x NWBOD
inline Array<double, 2> SCRNFREQ;  // MXDATES x NWBOD
inline Array<double, 2> PROFDATE;  // MXDATES x NWBOD
inline Array<double, 2> PROFFREQ;  // MXDATES x NWBOD
inline Array<double, 2> SPRDDATE;  // MXDATES x NWBOD
inline Array<double, 2> SPRDFREQ;  // MXDATES x NWBOD
inline Array<double, 2> VECDATE;   // MXDATES x NWBOD
inline Array<double, 2> VECFREQ;   // MXDATES x NWBOD
inline Array<double, 2> CONTDATE;  // MXDATES x NWBOD
inline Array<double, 2> CONTFREQ;  // MXDATES x NWBOD
inline Array<double, 2> FLUXDATE;  // MXDATES x NWBOD
inline Array<double, 2> FLUXFREQ;  // MXDATES x NWBOD

// Per-waterbody output schedules: next days and date pointers
inline Array<double, 1> SNAPNEXT;  // NWBOD
inline Array<double, 1> SCRNNEXT;  // NWBOD
inline Array<double, 1> PROFNEXT;  // NWBOD
inline Array<double, 1> SPRDNEXT;  // NWBOD
inline Array<double, 1> VECNEXT;   // NWBOD
inline Array<double, 1> CONTNEXT;  // NWBOD
inline Array<double, 1> FLUXNEXT;  // NWBOD
inline Array<int, 1> SNAPDP;       // NWBOD
inline Array<int, 1> SCRNDP;       // NWBOD
inline Array<int, 1> PROFDP;       // NWBOD
inline Array<int, 1> SPRDDP;       // NWBOD
inline Array<int, 1> VECDP;        // NWBOD
inline Array<int, 1> CONTDP;       // NWBOD
inline Array<int, 1> FLUXDP;       // NWBOD

// Time-series schedule
inline Word TSWORD;
inline bool TSOUTON = false;
inline int NTSDATE = 0;
inline int NTSOUT = 0;           // number of time-series stations
inline Array<double, 1> TSDATE;  // MXDATES
inline Array<double, 1> TSFREQ;  // MXDATES
inline double NXTTSDAY = 0.0;
inline int DPTS = 0;

// Withdrawal-output schedule
inline Word WDOUTWORD;
inline Word WDOUTWDWORD;          // "      ON": outputs per withdrawal
inline Word BLENDOUTWORD;         // "      ON": the blending-ratio file is written
inline bool WDOUTON = false;
inline bool WDOUTWD = false;
inline int NWDODATE = 0;
inline int NSEGOUT = 0;           // number of withdrawal-output segments
inline Array<double, 1> WDODATE;  // MXDATES
inline Array<double, 1> WDOFREQ;  // MXDATES
inline double NXTWDDAY = 0.0;
inline int DPWD = 0;

// Restart schedule
inline Word RSTWRWORD;
inline Word RSTRDWORD;            // "      ON": the run starts from the restart file
inline bool RSTWRITE = false;
inline bool RSTREAD = false;
inline int NRSODATE = 0;
inline Array<double, 1> RSODATE;  // MXDATES
inline Array<double, 1> RSOFREQ;  // MXDATES
inline double NXTRSDAY = 0.0;
inline int DPRS = 0;
inline int RSOLASTDAY = 0;         // whole day of the last restart file written in the run
inline bool RSOWRITTEN = false;   // a restart file has been written in the run

}  // namespace veldra
