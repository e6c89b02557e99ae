// Temperature and surface heat: the temperature fields, the meteorology of each
// waterbody, the surface heat terms, shading and ice.
#pragma once

#include "core/array.hpp"
#include "core/kept_value.hpp"

namespace veldra {

// Temperature, layer by segment (the old level is the HYDQ view TOLD)
inline Array<double, 2> T2;       // NLAY x NSEG: temperature, new time level, degC
inline Array<double, 2> TSSHEAT;  // NLAY x NSEG: heat source/sink of the cell, degC m^3/s

// Meteorology of each waterbody (current values of the meteorology input)
inline Array<double, 1> TAIR;      // NWBOD: air temperature, degC
inline Array<double, 1> TDEW;      // NWBOD: dew-point temperature, degC
inline Array<double, 1> WINDSPD;   // NWBOD: wind speed, m/s
inline Array<double, 1> PHI;       // NWBOD: wind direction, rad
inline Array<double, 1> CLOUD;     // NWBOD: cloud cover (0 to 10)
inline Array<double, 1> SRON;      // NWBOD: short-wave radiation at the water surface, W/m^2
inline Array<double, 1> SKYLWRAD;  // NWBOD: incoming long-wave radiation from the sky, W/m^2

// Surface heat exchange, per segment
inline Array<double, 1> CSHE;               // NSEG: coefficient of surface heat exchange, m/s
inline Array<double, 1> ET;                 // NSEG: equilibrium temperature, degC
inline Array<double, 1> RSHORT;             // NSEG: short-wave radiation absorbed, W/m^2
inline Array<double, 1> RNET;               // NSEG: net radiation, W/m^2
inline Array<double, 1> RBACK;              // NSEG: back radiation, W/m^2
inline Array<double, 1>& BACKRAD = RBACK;   // the same array as RBACK
inline Array<double, 1> RCOND;              // NSEG: conductive heat flux, W/m^2
inline Array<double, 1>& CONDHEAT = RCOND;  // the same array as RCOND
inline Array<double, 1> REVAP;              // NSEG: evaporative heat flux, W/m^2
inline Array<double, 1>& EVAPHEAT = REVAP;  // the same array as REVAP
// Kept with its exponent (core/kept_value.hpp): a layer's thickness is the same in every
// segment, and so is its extinction when it is the water's own
inline Array<KeptValue, 1> LAYERTRANSMIT;   // NLAY: share of the short-wave that passes a layer below the surface cell

// Shading
inline Array<double, 1> SHADE;                 // NSEG: shade factor of the segment
inline Array<bool, 1> SHADEDYN;                // NSEG: the segment's shade is computed from the sun position
inline Array<double, 2> TOPOANGLE;             // NSEG x 18: terrain horizon angle per azimuth sector, rad
inline Array<double, 2>& TOPOANG = TOPOANGLE;  // the same array as TOPOANGLE
inline Array<double, 1> SHADEAZ;               // 18: azimuth of each sector, rad
inline Array<double, 1>& SECTORAZ = SHADEAZ;   // the same array as SHADEAZ
inline Array<double, 1> SHADESEG01;            // NSEG
inline Array<double, 1>& SHADEIN = SHADESEG01;       // the same array: shade factor as read (negative: computed each step)
inline Array<double, 1> SHADESEG02;            // NSEG
inline Array<double, 1>& VEGTOPL = SHADESEG02;       // the same array: top elevation of the left-bank vegetation, m
inline Array<double, 1> SHADESEG03;            // NSEG
inline Array<double, 1>& VEGTOPR = SHADESEG03;       // the same array: top elevation of the right-bank vegetation, m
inline Array<double, 1> SHADESEG04;            // NSEG
inline Array<double, 1>& VEGDISTL = SHADESEG04;      // the same array: distance of the left-bank vegetation from the centre line, m
inline Array<double, 1> SHADESEG05;            // NSEG
inline Array<double, 1>& VEGDISTR = SHADESEG05;      // the same array: distance of the right-bank vegetation from the centre line, m
inline Array<double, 1> SHADESEG06;            // NSEG
inline Array<double, 1>& VEGDENSLIN = SHADESEG06;    // the same array: left-bank vegetation shade factor, leaf season
inline Array<double, 1> SHADESEG07;            // NSEG
inline Array<double, 1>& VEGDENSLOUT = SHADESEG07;   // the same array: left-bank vegetation shade factor, other days
inline Array<double, 1> SHADESEG08;            // NSEG
inline Array<double, 1>& VEGDENSRIN = SHADESEG08;    // the same array: right-bank vegetation shade factor, leaf season
inline Array<double, 1> SHADESEG09;            // NSEG
inline Array<double, 1>& VEGDENSROUT = SHADESEG09;   // the same array: right-bank vegetation shade factor, other days
inline Array<double, 1> SHADESEG10;            // NSEG
inline Array<double, 1>& LEAFDAY1 = SHADESEG10;      // the same array: day of the year after which the leaf season begins
inline Array<double, 1> SHADESEG11;            // NSEG
inline Array<double, 1>& LEAFDAY2 = SHADESEG11;      // the same array: last day of the leaf season
inline Array<double, 1> SHADEWB1;              // NWBOD
inline Array<double, 1> SHADEWB2;              // NWBOD
inline Array<double, 1> SHADEWB3;              // NWBOD

// Ice
inline Array<double, 1> ICETH;    // NSEG: ice thickness, m
inline Array<double, 1> ICEFREE;  // NSEG: open-water factor (1 without ice)
inline Array<bool, 1> ICEON;      // NSEG: the segment is ice-covered
inline Array<bool, 1> COLDCOL;    // NSEG: every cell of the column is at or below the ice-formation temperature
inline Array<bool, 1> ICEINBR;    // NBRAN: every segment of the branch carries ice
inline bool ICESEASON = false;    // the day lies in the ice season
inline bool ANYICE = false;       // ice is computed in at least one waterbody
inline double ICEHTA = 0.0;
inline double ICEHTB = 0.0;

}  // namespace veldra
