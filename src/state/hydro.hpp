// Hydrodynamics: the per-cell hydrodynamic quantities HYDQ and their views, turbulence,
// pressure, sources and sinks, junction and wind forcing, the vertical momentum solve
// and the water-surface solution.
#pragma once

#include "core/array.hpp"
#include "core/kept_value.hpp"

namespace veldra {

// Hydrodynamic quantities, NLAY x NSEG x NTRANQ; one view per slot
inline Array<double, 3> HYDQ;      // NLAY x NSEG x NTRANQ: the 15 per-cell hydrodynamic quantities
inline Array<double, 2> LIMCOUNT;  // view of HYDQ(..., 1): number of time steps limited by the cell
inline Array<double, 2> U;         // view of HYDQ(..., 2): horizontal velocity at the cell's right-hand face, m/s
inline Array<double, 2> WVEL;      // view of HYDQ(..., 3): vertical velocity at the cell's bottom face, m/s (positive downward)
inline Array<double, 2> TOLD;      // view of HYDQ(..., 4): temperature at the previous time level, degC
inline Array<double, 2> RHOCELL;   // view of HYDQ(..., 5): water density, kg/m^3
inline Array<double, 2> EDDYVISC;  // view of HYDQ(..., 6): vertical eddy viscosity at the bottom face, m^2/s
inline Array<double, 2> HYDQ07;    // view of HYDQ(..., 7): squared vertical shear at the bottom face
inline Array<double, 2> HYDQ08;    // view of HYDQ(..., 8): shear at the top of the cell
inline Array<double, 2> HYDQ09;    // view of HYDQ(..., 9): boundary friction plus shear at the bottom of the cell
inline Array<double, 2> HYDQ10;    // view of HYDQ(..., 10): longitudinal advection of momentum
inline Array<double, 2> HYDQ11;    // view of HYDQ(..., 11): longitudinal diffusion of momentum
inline Array<double, 2> HYDQ12;    // view of HYDQ(..., 12): horizontal pressure-gradient term
inline Array<double, 2> HYDQ13;    // view of HYDQ(..., 13): vertical advection of momentum
inline Array<double, 2> HYDQ14;    // view of HYDQ(..., 14): pressure gradient with the new surface-cell thicknesses
inline Array<double, 2> HYDQ15;    // view of HYDQ(..., 15): gravity term along a sloped branch

// Cells, layer by segment
inline Array<double, 2> EDDYDIFF;                // NLAY x NSEG: vertical eddy diffusivity at the bottom face, m^2/s
inline Array<double, 2> EDDYDIFFLIM;             // NLAY x NSEG: EDDYDIFF before the convective override, m^2/s
inline Array<double, 2> DXCELL;                  // NLAY x NSEG: longitudinal diffusivity, m^2/s
inline Array<double, 2> PRESSCELL;               // NLAY x NSEG: hydrostatic pressure at the bottom of the cell
inline Array<double, 2> USAVE;                   // NLAY x NSEG: U at the start of the step
inline Array<double, 2> WVELSAVE;                // NLAY x NSEG: WVEL at the start of the step
inline Array<double, 2> EDDYVSAVE;               // NLAY x NSEG: EDDYVISC at the start of the step
inline Array<double, 2> QCELL;                   // NLAY x NSEG: net source/sink flow of the cell, m^3/s, positive into the cell
inline Array<double, 2> TRANSCELL;               // NLAY x NSEG: net horizontal transport of the transported scalar through the right-hand face
inline Array<double, 2>& HFACEFLUX = TRANSCELL;  // the same array as TRANSCELL
inline Array<double, 2> JUNCMOMX;                // NLAY x NSEG: along-channel momentum brought in by joining branches
inline Array<double, 2> JUNCQCROSS;              // NLAY x NSEG: cross flow from joining branches
inline Array<double, 2> SURFSTRESS;              // NLAY x NSEG: kinematic shear stress of the cross flow, m^2/s^2
inline Array<double, 2> FRICPERIM;               // NLAY x NSEG: friction factor times wetted perimeter of the face cell (HYDQ09 = FRICPERIM U|U| + shear), m
inline Array<double, 2> WINDDECAY;               // NLAY x NSEG: depth decay of the wind-wave shear at the bottom of the cell
inline Array<double, 2> CELLWORK1;               // NLAY x NSEG

// Vertical viscosity solve
inline Array<double, 2> VTRIOFF;   // NLAY x NSEG: sub-diagonal
inline Array<double, 2> VTRIOFF2;  // NLAY x NSEG: super-diagonal
inline Array<double, 2> VTRIAUX;   // NLAY x NSEG: diagonal, then the elimination pivots (the right-hand side and its elimination are swept in U itself)

// Water-surface solution, per segment
inline Array<double, 1> QC;         // NSEG: flow through the downstream face of the segment, m^3/s
inline Array<double, 1> AREARHOF;   // NSEG: sum over the face of area / density of the two columns
inline Array<double, 1> SURFSUB;    // NSEG: sub-diagonal of the surface equation
inline Array<double, 1> SURFSUP;    // NSEG: super-diagonal of the surface equation
inline Array<double, 1> SURFDIAG;   // NSEG: diagonal of the surface equation
inline Array<double, 1> SURFRHS;    // NSEG: right-hand side of the surface equation
inline Array<double, 1> SURFBETA;   // NSEG: eliminated diagonal
inline Array<double, 1> SURFGAMMA;  // NSEG: eliminated right-hand side
inline Array<double, 1> SURFWORK2;  // NSEG
inline Array<double, 1> QFORCE;     // NSEG: explicit momentum terms summed over the face
inline Array<double, 1> QAREACOL;   // NSEG: flow of the column at the current velocities, m^3/s
inline Array<double, 1> QSRCCOL;    // NSEG: sum of the column's QCELL, m^3/s
inline Array<double, 1> PGRADFAC;   // NSEG: factor of the horizontal pressure gradient at the face

// Sources and sinks, per segment
inline Array<double, 1> EV;      // NSEG: evaporation, m^3/s
inline Array<double, 1> PR;      // NSEG: precipitation, m^3/s
inline Array<double, 1> QDTSEG;  // NSEG: distributed-tributary inflow, m^3/s

// Wind, per segment
inline Array<double, 1> WINDSEG;              // NSEG: wind speed at 10 m after sheltering and fetch corrections, m/s
inline Array<double, 1> SEGBNDVAL;            // NSEG: wind speed at 2 m used by the evaporation, m/s
inline Array<double, 1>& WIND2M = SEGBNDVAL;  // the same array as SEGBNDVAL
inline Array<double, 1> WINDSHELT;            // NSEG: wind-sheltering coefficient
inline Array<double, 1> WINDSTRX;             // NSEG: wind stress along the segment axis
inline Array<double, 1> WINDSTRY;             // NSEG: wind stress across the segment axis
inline Array<double, 1> WINDDRAG;             // NSEG: wind drag coefficient
inline Array<double, 1> WINDFETCH;            // NSEG: wind fetch, m

// Values kept with the arguments they were computed from, so that the step does not compute
// them again while their arguments stay the same (core/kept_value.hpp)
inline Array<KeptValue, 2> RADIUSPOWER;  // NLAY x NSEG: hydraulic-radius power of the friction factor of a face cell below the surface cell
inline Array<KeptValue, 1> FETCHFACTOR;  // NSEG: fetch correction of an over-land wind
inline Array<KeptValue, 1> FETCHPOWER;   // NSEG: fetch^0.233 of the wave period
inline Array<KeptValue, 1> WINDCOSINE;   // NSEG: cosine of the angle between the wind and the segment

// Work values
inline double ANGDIFF = 0.0;  // orientation difference of a joining branch, rad
inline double RHOIN = 0.0;    // density of the branch inflow, kg/m^3

}  // namespace veldra
