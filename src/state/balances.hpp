// Volume, heat and mass balances: the cumulative per-branch terms and the
// per-waterbody totals of the balance accounting.
#pragma once

#include "core/array.hpp"

namespace veldra {

// Volume terms of each branch, m^3
inline Array<double, 1> VOLEV;     // NBRAN: evaporation
inline Array<double, 1> VOLPRB;    // NBRAN: precipitation
inline Array<double, 1> VOLTRB;    // NBRAN: tributaries
inline Array<double, 1> VOLDTB;    // NBRAN: distributed tributary
inline Array<double, 1> VOLWDB;    // NBRAN: withdrawals
inline Array<double, 1> VOLINB;    // NBRAN: branch inflow
inline Array<double, 1> VOLOUTB;   // NBRAN: outlet outflow
inline Array<double, 1> VOLUHB;    // NBRAN: upstream head boundary
inline Array<double, 1> VOLDHB;    // NBRAN: downstream head boundary
inline Array<double, 1> VOLSBR;    // NBRAN: spatial volume change since the start: the water
                                   // in the active cells minus the reference volume
inline Array<double, 1> VOLREFB;   // NBRAN: reference volume: the water of the active cells at
                                   // the start, plus what cells coming into the grid bring,
                                   // minus what cells leaving it take
inline Array<double, 1> VOLTBR;    // NBRAN: temporal volume change: sum of the nine boundary volumes
inline Array<double, 1> VOLCHGBR;  // NBRAN: volume change of the surface cells in the step

// Heat terms of each branch, degC m^3
inline Array<double, 1> HEATEVB;   // NBRAN: evaporation
inline Array<double, 1> HEATPRB;   // NBRAN: precipitation
inline Array<double, 1> HEATTRB;   // NBRAN: tributaries
inline Array<double, 1> HEATDTB;   // NBRAN: distributed tributary
inline Array<double, 1> HEATWDB;   // NBRAN: withdrawals
inline Array<double, 1> HEATUHB;   // NBRAN: upstream head boundary
inline Array<double, 1> HEATDHB;   // NBRAN: downstream head boundary
inline Array<double, 1> HEATINB;   // NBRAN: branch inflow
inline Array<double, 1> HEATOUTB;  // NBRAN: outlet outflow
inline Array<double, 1> HEATSEB;   // NBRAN: surface exchange and absorbed short-wave
inline Array<double, 1> HEATSWB;   // NBRAN: sediment heat exchange
inline Array<double, 1> HEATICEB;  // NBRAN: ice
inline Array<double, 1> HEATREFB;  // NBRAN: reference heat of the branch
inline Array<double, 1> ESBR;      // NBRAN: heat content of the branch
inline Array<double, 1> ETBR;      // NBRAN: temporal heat account

// Constituent mass of each branch, NCONST x NBRAN
inline Array<double, 2> CMBRS;  // NCONST x NBRAN: mass present
inline Array<double, 2> CMBRT;  // NCONST x NBRAN: cumulative mass account

// Totals of each waterbody
inline Array<double, 1> VOLSR;      // NWBOD: spatial volume
inline Array<double, 1> VOLTR;      // NWBOD: temporal volume
inline Array<double, 1> VOLPCTERR;  // NWBOD: volume error, percent
inline Array<double, 1> ESR;        // NWBOD: spatial heat
inline Array<double, 1> ETR;        // NWBOD: temporal heat

// Work values
inline double PCTERR = 0.0;    // volume error of the last balance, percent
inline bool VBALONCE = false;  // the volume-balance warning may still be written

}  // namespace veldra
