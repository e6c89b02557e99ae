// Work storage of the water-quality kinetics: the temperature rate multipliers of every
// kinetic process, the pools and work arrays shared by its entries, and the settling of
// sorbing particles. Rising and falling limbs are kept for the two-limb processes.
#pragma once

#include <initializer_list>

#include "core/array.hpp"

namespace veldra {

// NLAY x NSEG
inline Array<double, 2> OMTMULT;   // organic-matter decay multiplier
inline Array<double, 2> SEDTMULT;  // sediment decay and sediment-oxygen-demand multiplier
inline Array<double, 2> NITTMULT;  // nitrification multiplier
inline Array<double, 2> DNTTMULT;  // denitrification multiplier
inline Array<double, 2> DOMTOT;    // LDOM + RDOM
inline Array<double, 2> POMTOT;    // LPOM + RPOM
inline Array<double, 2> PO4WORK;   // phosphate work array
inline Array<double, 2> NH4WORK;   // ammonium work array
inline Array<double, 2> TICWORK;   // inorganic-carbon work array
inline Array<double, 2> ZTMULT;    // zooplankton multiplier, rising x falling
inline Array<double, 2> ZTMRISE;   // zooplankton rising limb
inline Array<double, 2> ZTMFALL;   // zooplankton falling limb
inline Array<double, 2> ZOOFOOD;   // food available to zooplankton
inline Array<double, 2>& ZGRAZPOM = ZOOFOOD;  // the same array as ZOOFOOD
inline Array<double, 2> PARTSETIN;   // settling gain of sorbing particles from the cell above
inline Array<double, 2> PARTSETOUT;  // settling loss of sorbing particles from the cell

// NLAY x NSEG x NALG
inline Array<double, 3> ATMULT;   // algal multiplier, rising x falling
inline Array<double, 3> ATMRISE;  // algal rising limb
inline Array<double, 3> ATMFALL;  // algal falling limb

// NLAY x NSEG x NEPIG (empty without epiphyton groups)
inline Array<double, 3> ETMULT;   // epiphyton multiplier, rising x falling
inline Array<double, 3> ETMRISE;  // epiphyton rising limb
inline Array<double, 3> ETMFALL;  // epiphyton falling limb

// The ionic strength of the last cell whose pH was computed (0 at the start
// of a run): a waterbody of neither fresh nor salt water keeps it.
inline double IONSTRENGTH = 0.0;

// Creates the 21 work arrays from NLAY, NSEG, NALG and NEPIG.
void allocate_kinetics_arrays();

// Sets each of the cell arrays (flux slots or work arrays) to 0.0 in every
// layer 1..NLAY of the segments SEGUP..SEGDN of the current branch.
void clear_branch_columns(std::initializer_list<const Array<double, 2>*> arrays);

}  // namespace veldra
