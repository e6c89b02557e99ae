// Names and display attributes: the run title, and the names, units, multipliers and
// option words of the constituents, hydrodynamic quantities and derived quantities read
// from the graph file.
#pragma once

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {

// Run title
inline Array<Text<72>, 1> HEADLN;  // 11: title lines; 1-10 from the title card, 11 the run stamp

// Constituents (NCONST)
inline Array<Text<43>, 1> CONTITLE;  // NCONST: display name: name, comma, blank, unit
inline Array<double, 1> CONMULT;     // NCONST: output multiplier
inline Array<double, 1> CONGRAF2;    // NCONST
inline Array<double, 1> CONGRAF3;    // NCONST
inline Array<Word, 1> CONGRAFOPT;    // NCONST
inline Array<bool, 1> CONGRAFON;     // NCONST
inline Array<Text<19>, 1> CONLABEL;  // NCONST: part of CONTITLE before its first comma
inline Array<Text<6>, 1> CONUNIT;    // NCONST: unit text
inline Array<Text<6>, 1> CONCUNIT;   // NCONST: concentration unit of the snapshot listing
inline Array<Text<4>, 1> CONMUNIT;   // NCONST: mass unit
inline Array<Text<10>, 1> CONLAB10;  // NCONST
inline Array<Word, 1> CONLAB8;       // NCONST

// Hydrodynamic quantities (NTRANQ)
inline Array<Text<43>, 1> HQTITLE;  // NTRANQ: display name
inline Array<Text<9>, 1> HQFMT;     // NTRANQ: number format text, left-justified
inline Array<double, 1> HQGRAF1;    // NTRANQ
inline Array<double, 1> HQGRAF2;    // NTRANQ
inline Array<Word, 1> HQGRAFOPT;    // NTRANQ
inline Array<bool, 1> HQGRAFON;     // NTRANQ

// Derived quantities (NDERIV)
inline Array<Text<43>, 1> DRVTITLE;  // NDERIV: display name
inline Array<double, 1> DRVMULT;     // NDERIV: output multiplier
inline Array<double, 1> DRVGRAF2;    // NDERIV
inline Array<double, 1> DRVGRAF3;    // NDERIV
inline Array<Word, 1> DRVGRAFOPT;    // NDERIV
inline Array<bool, 1> DRVGRAFON;     // NDERIV
inline Array<Text<10>, 1> DRVLAB10;  // NDERIV
inline Array<Word, 1> DRVLAB8;       // NDERIV

// Epiphyton groups (NEPIM)
inline Array<Text<10>, 1> EPILAB10;  // NEPIM

}  // namespace veldra
