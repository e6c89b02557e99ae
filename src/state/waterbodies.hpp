// Waterbodies: the per-waterbody run cards of the control file (location, initial state,
// process, input-off, heat-exchange, ice, transport, hydraulic and turbulence cards), the
// switches decoded from their words, and the initial-condition switches of temperature.
#pragma once

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {

// Location
inline Array<double, 1> WBLAT;    // NWBOD: latitude, degrees
inline Array<double, 1> WBLONG;   // NWBOD: longitude, degrees
inline Array<double, 1> WBELBOT;  // NWBOD: bottom elevation of the grid, m
inline Array<int, 1> BRFIRST;     // NWBOD: first branch of the waterbody
inline Array<int, 1> BRLAST;      // NWBOD: last branch of the waterbody
inline Array<int, 1> WBCARD6;     // NWBOD: branch at whose downstream segment WBELBOT applies

// Time-step limit words
inline Array<Word, 1> WBSW11A;        // NWBOD: "      ON": diffusion enters the time-step limit
inline Array<Word, 1> WBSW11B;        // NWBOD: "      ON": internal waves enter the time-step limit
inline Array<bool, 1> DIFFLIMON;      // NWBOD
inline Array<bool, 1> WAVELIMON;      // NWBOD
inline Array<bool, 1> LIMSTEPON;      // NWBOD: count and report the cells that limit the time step
inline Array<double, 1> WBSTEPWORK1;  // NWBOD
inline Array<double, 1> WBSTEPWORK2;  // NWBOD

// Initial state and water type
inline Array<double, 1> WBTINIT;            // NWBOD: initial temperature: >= 0 uniform, -1 vertical profile, < -1 longitudinal profile
inline Array<double, 1> WBR14B;             // NWBOD: initial ice thickness, m
inline Array<Word, 1> WBWATERTYPE;          // NWBOD: "   FRESH" or "    SALT"
inline Array<bool, 1> FRESHWB;              // NWBOD: constituent 1 is total dissolved solids
inline Array<bool, 1> SALTWB;               // NWBOD: constituent 1 is salinity
inline Array<bool, 1> TUNIFWB;              // NWBOD: uniform initial temperature
inline Array<bool, 1>& TINITSWA = TUNIFWB;  // the same array as TUNIFWB
inline Array<bool, 1> TVPRFWB;              // NWBOD: initial temperature from the vertical-profile file
inline Array<bool, 1>& TINITSWB = TVPRFWB;  // the same array as TVPRFWB
inline Array<bool, 1> TLPRFWB;              // NWBOD: initial temperature from the longitudinal-profile file
inline Array<bool, 1>& TINITSWC = TLPRFWB;  // the same array as TLPRFWB
inline Array<bool, 1> VPRFWB;               // NWBOD: the waterbody reads its vertical-profile file
inline Array<bool, 1>& VPRON = VPRFWB;      // the same array as VPRFWB
inline Array<bool, 1> LPRFWB;               // NWBOD: the waterbody reads its longitudinal-profile file
inline Array<bool, 1>& LPRON = LPRFWB;      // the same array as LPRFWB
inline Array<double, 2> TPROF0;             // NLAY x NWBOD: vertical temperature profile

// Processes
inline Array<Word, 1> WBSW15A;     // NWBOD: "      ON": volume balance
inline Array<Word, 1> WBSW15B;     // NWBOD: "      ON": energy balance
inline Array<Word, 1> WBSW15C;     // NWBOD: "      ON": mass balance
inline Array<Word, 1> WBSW15D;     // NWBOD: "      ON": branch inflows placed by density
inline Array<Word, 1> WBSW15E;     // NWBOD: "      ON": evaporation
inline Array<Word, 1> WBPRECIPSW;  // NWBOD: "      ON": precipitation
inline Array<bool, 1> VOLBALON;    // NWBOD
inline Array<bool, 1> HEATBALON;   // NWBOD
inline Array<bool, 1> MASSBALON;   // NWBOD
inline Array<bool, 1> INFLOWDENS;  // NWBOD
inline Array<bool, 1> EVAPON;      // NWBOD
inline Array<bool, 1> PRECIPON;    // NWBOD

// Input groups switched off ("     OFF")
inline Array<Word, 1> WBSW16A;                 // NWBOD: wind
inline Array<Word, 1> WBSW16B;                 // NWBOD: inflows (and, for any waterbody, every tributary and withdrawal)
inline Array<Word, 1> WBSW16C;                 // NWBOD: outlet outflows
inline Array<Word, 1> WBSW16D;                 // NWBOD: short-wave input and the surface heat exchange
inline Array<bool, 1> WBINPSWD;                // NWBOD: wind inputs set to zero
inline Array<bool, 1>& WINDOFF = WBINPSWD;     // the same array as WBINPSWD
inline Array<bool, 1> WBINPSWA;                // NWBOD: inflows set to zero
inline Array<bool, 1>& INFLOWOFF = WBINPSWA;   // the same array as WBINPSWA
inline Array<bool, 1> WBINPSWB;                // NWBOD: outlet outflows set to zero
inline Array<bool, 1>& OUTFLOWOFF = WBINPSWB;  // the same array as WBINPSWB
inline Array<bool, 1> WBINPSWC;                // NWBOD: short-wave input set to zero, no surface heat exchange
inline Array<bool, 1>& HEATOFF = WBINPSWC;     // the same array as WBINPSWC

// Heat exchange
inline Array<Word, 1> WBSW18A;                  // NWBOD: "    TERM": term-by-term surface heat exchange
inline Array<Word, 1> WBSW18B;                  // NWBOD: "      ON": the meteorology file has a short-wave column
inline Array<Word, 1> WBSW18C;                  // NWBOD: "      ON": virtual-temperature wind function for evaporation
inline Array<Word, 1> WBSW18D;                  // NWBOD: "      ON": interpolate the meteorology
inline Array<Word, 1> WBSW18E;                  // NWBOD: "      ON": fetch correction of the wind
inline Array<double, 1> WBR18F;                 // NWBOD: wind-function constant a
inline Array<double, 1> WBR18G;                 // NWBOD: wind-function factor b
inline Array<double, 1> WBR18H;                 // NWBOD: wind-function exponent c
inline Array<double, 1> WBR18I;                 // NWBOD: height of the wind measurement, m
inline Array<bool, 1> HEATTERM;                 // NWBOD
inline Array<bool, 1> SRONREAD;                 // NWBOD
inline Array<bool, 1> WBHEATSW1;                // NWBOD
inline Array<bool, 1>& VIRTEVAPON = WBHEATSW1;  // the same array as WBHEATSW1
inline Array<bool, 1> METEOINTP;                // NWBOD
inline Array<bool, 1> WBWINDSW;                 // NWBOD

// Ice
inline Array<Word, 1> WBSW19A;    // NWBOD: "      ON": ice computed
inline Array<Word, 1> WBSW19B;    // NWBOD: "  DETAIL": detailed ice-surface heat balance
inline Array<double, 1> WBR19C;   // NWBOD
inline Array<double, 1> WBR19D;   // NWBOD
inline Array<double, 1> WBR19E;   // NWBOD
inline Array<double, 1> WBR19F;   // NWBOD
inline Array<double, 1> WBR19G;   // NWBOD
inline Array<double, 1> WBR19H;   // NWBOD
inline Array<bool, 1> ICECALCWB;  // NWBOD
inline Array<bool, 1> ICEDETAIL;  // NWBOD

// Transport scheme
inline Array<Word, 1> WBSCHEME;    // NWBOD: "  UPWIND", "ULTIMATE" or another word
inline Array<double, 1> WBR20B;    // NWBOD: implicit weight of vertical advection
inline Array<bool, 1> UPWINDON;    // NWBOD
inline Array<bool, 1> ULTIMATEON;  // NWBOD

// Hydraulic coefficients
inline Array<double, 1> WBR21A;    // NWBOD: longitudinal eddy viscosity, m^2/s
inline Array<double, 1> WBR21B;    // NWBOD: longitudinal eddy diffusivity, m^2/s
inline Array<double, 1> WBR21C;    // NWBOD: sediment heat-exchange coefficient
inline Array<double, 1> WBR21D;    // NWBOD: sediment temperature, degC
inline Array<double, 1> WBR21E;    // NWBOD: surface shear friction factor
inline Array<double, 1> WBR21F;    // NWBOD: fraction of short-wave absorbed by the sediment and returned
inline Array<Word, 1> WBFRICTION;  // NWBOD: "    MANN": Manning friction, else Chezy
inline Array<bool, 1> MANNINGON;   // NWBOD

// Turbulence
inline Array<Word, 1> WBCLOSURE;  // NWBOD: turbulence closure word
inline Array<Word, 1> WBWD22B;    // NWBOD: "     IMP": implicit vertical viscosity
inline Array<double, 1> WBR22C;   // NWBOD: largest vertical eddy viscosity, m^2/s
inline Array<bool, 1> VISCIMPL;   // NWBOD

// Head boundaries
inline Array<bool, 1> HEADEXTWB;  // NWBOD: some branch has an external head boundary

}  // namespace veldra
