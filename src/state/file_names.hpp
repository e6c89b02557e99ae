// File names of the run, as read from the file-name cards (72 characters, blank-padded;
// trailing blanks are not part of the name when a file is opened).
#pragma once

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {

// Single files
inline FileName RSTFILE;      // restart file to start from
inline FileName QGRPFILE;     // blending-group outflows
inline FileName TGRPFILE;     // blending-group target temperatures
inline FileName GATEFILE;     // gate openings or crest elevations
inline FileName SHELTERFILE;  // wind sheltering
inline FileName SHADEFILE;    // shading table
inline FileName TSFILE;       // stem of the time-series file names
inline FileName FNAME163;     // read and not used
inline Text<24> RSOFILE;      // name of the restart file being written

// Per waterbody
inline Array<FileName, 1> GEOFILE;     // NWBOD: geometry
inline Array<FileName, 1> METEOFILE;   // NWBOD: meteorology
inline Array<FileName, 1> WBCOEFFILE;  // NWBOD: light-extinction coefficient of water
inline Array<FileName, 1> VPROFILE;    // NWBOD: vertical initial profiles
inline Array<FileName, 1> LPROFILE;    // NWBOD: longitudinal initial profiles
inline Array<FileName, 1> SNAPFILE;    // NWBOD: snapshot listing
inline Array<FileName, 1> PROFFILE;    // NWBOD: profile file
inline Array<FileName, 1> VECFILE;     // NWBOD: vector file
inline Array<FileName, 1> CONTFILE;    // NWBOD: contour file
inline Array<FileName, 1> SPRDFILE;    // NWBOD: spreadsheet file
inline Array<FileName, 1> FLUXFILE;    // NWBOD: kinetic-flux file

// Per branch
inline Array<FileName, 1> QINFILE;   // NBRAN: inflow
inline Array<FileName, 1> TINFILE;   // NBRAN: inflow temperature
inline Array<FileName, 1> CINFILE;   // NBRAN: inflow concentrations
inline Array<FileName, 1> QSTRFILE;  // NBRAN: outlet-structure outflows
inline Array<FileName, 1> QDTRFILE;  // NBRAN: distributed-tributary inflow
inline Array<FileName, 1> TDTRFILE;  // NBRAN: distributed-tributary temperature
inline Array<FileName, 1> CDTFILE;   // NBRAN: distributed-tributary concentrations
inline Array<FileName, 1> PRFILE;    // NBRAN: precipitation
inline Array<FileName, 1> PRTFILE;   // NBRAN: precipitation temperature
inline Array<FileName, 1> PRCFILE;   // NBRAN: precipitation concentrations
inline Array<FileName, 1> ELUHFILE;  // NBRAN: upstream head elevation
inline Array<FileName, 1> UHTFILE;   // NBRAN: upstream head temperature profile
inline Array<FileName, 1> UHCFILE;   // NBRAN: upstream head concentration profiles
inline Array<FileName, 1> ELDHFILE;  // NBRAN: downstream head elevation
inline Array<FileName, 1> DHTFILE;   // NBRAN: downstream head temperature profile
inline Array<FileName, 1> DHCFILE;   // NBRAN: downstream head concentration profiles

// Per tributary
inline Array<FileName, 1> QTRFILE;  // NTRIB: inflow
inline Array<FileName, 1> TTRFILE;  // NTRIB: temperature
inline Array<FileName, 1> CTRFILE;  // NTRIB: concentrations

}  // namespace veldra
