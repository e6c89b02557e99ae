// Constituents: the concentration arrays and their named views, the kinetic and external
// sources, the constituent names and switches, and the initial concentrations.
#pragma once

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {

// Concentrations and sources, NLAY x NSEG x NCONST
inline Array<double, 3> CONC;     // NLAY x NSEG x NCONST: concentration seen by the kinetics, structures and outputs, g/m^3
inline Array<double, 3> CONCNEW;  // NLAY x NSEG x NCONST: result of the transport solve
inline Array<double, 3> CONCOLD;  // NLAY x NSEG x NCONST: concentration at the old time level
inline Array<double, 3> CEXTSRC;  // NLAY x NSEG x NCONST: external sources and sinks of the step, g/m^3 x m^3/s
inline Array<double, 3> CKINSRC;  // NLAY x NSEG x NCONST: kinetic sources, g/m^3/s

// Views of CONC
inline Array<double, 2> CDSOL;  // view of CONC(..., 1): dissolved solids or salinity
inline Array<double, 3> CGEN;   // view of CONC(..., 2 .. +NGENC): generic constituents
inline Array<double, 3> CSS;    // view of CONC(..., CIXSS1 .. +NSSG): suspended-solids groups
inline Array<double, 2> CPO4;   // view of CONC(..., CIXPO4): phosphate
inline Array<double, 2> CNH4;   // view of CONC(..., CIXNH4): ammonium
inline Array<double, 2> CNO3;   // view of CONC(..., CIXNO3): nitrate
inline Array<double, 2> CDSI;   // view of CONC(..., CIXDSI): dissolved silica
inline Array<double, 2> CPBSI;  // view of CONC(..., CIXPBSI): particulate biogenic silica
inline Array<double, 2> CFE;    // view of CONC(..., CIXFE): iron
inline Array<double, 2> CLDOM;  // view of CONC(..., CIXLDOM): labile dissolved organic matter
inline Array<double, 2> CRDOM;  // view of CONC(..., CIXRDOM): refractory dissolved organic matter
inline Array<double, 2> CLPOM;  // view of CONC(..., CIXLPOM): labile particulate organic matter
inline Array<double, 2> CRPOM;  // view of CONC(..., CIXRPOM): refractory particulate organic matter
inline Array<double, 3> CCBOD;  // view of CONC(..., CIXCBOD1 .. +NCBODG): CBOD groups
inline Array<double, 3> CALG;   // view of CONC(..., CIXALG1 .. +NALG): algal groups
inline Array<double, 2> CDO;    // view of CONC(..., CIXDO): dissolved oxygen
inline Array<double, 2> CTIC;   // view of CONC(..., CIXTIC): total inorganic carbon
inline Array<double, 2> CALK;   // view of CONC(..., CIXALK): alkalinity
inline Array<double, 2> CZOO;   // view of CONC(..., CIXZOO): zooplankton

// Views of CKINSRC (positions 1 and CIXALK have none)
inline Array<double, 3> SGEN;   // view of CKINSRC(..., 2 .. +NGENC)
inline Array<double, 3> SSS;    // view of CKINSRC(..., CIXSS1 .. +NSSG)
inline Array<double, 2> SPO4;   // view of CKINSRC(..., CIXPO4)
inline Array<double, 2> SNH4;   // view of CKINSRC(..., CIXNH4)
inline Array<double, 2> SNO3;   // view of CKINSRC(..., CIXNO3)
inline Array<double, 2> SDSI;   // view of CKINSRC(..., CIXDSI)
inline Array<double, 2> SPBSI;  // view of CKINSRC(..., CIXPBSI)
inline Array<double, 2> SFE;    // view of CKINSRC(..., CIXFE)
inline Array<double, 2> SLDOM;  // view of CKINSRC(..., CIXLDOM)
inline Array<double, 2> SRDOM;  // view of CKINSRC(..., CIXRDOM)
inline Array<double, 2> SLPOM;  // view of CKINSRC(..., CIXLPOM)
inline Array<double, 2> SRPOM;  // view of CKINSRC(..., CIXRPOM)
inline Array<double, 3> SCBOD;  // view of CKINSRC(..., CIXCBOD1 .. +NCBODG)
inline Array<double, 3> SALG;   // view of CKINSRC(..., CIXALG1 .. +NALG)
inline Array<double, 2> SDO;    // view of CKINSRC(..., CIXDO)
inline Array<double, 2> STIC;   // view of CKINSRC(..., CIXTIC)
inline Array<double, 2> SZOO;   // view of CKINSRC(..., CIXZOO)

// Constituent names and switches
inline Word CONSTWORD;             // "      ON": constituents and kinetics are computed
inline bool WQON = false;          // constituents and kinetics are computed
inline Word ALGWORD;               // "      ON": algal groups are printed in the snapshot tables
inline Array<Word, 1> CONSTNAME;   // NCONST: short name, right-adjusted at start-up
inline Array<Word, 1> CONSTTAG;    // NCONST: "      ON": the constituent is computed
inline Array<int, 1> CNLIST;       // NCONST: active constituents in ascending position
inline int NACTIVE = 0;            // number of entries of CNLIST
inline bool SSACTIVE = false;      // suspended solids are simulated
inline bool DOACTIVE = false;      // dissolved oxygen is simulated
inline bool ZOOACTIVE = false;     // zooplankton is simulated
inline Array<double, 1> CONWORK1;  // NCONST: per-constituent work sums

// Initial concentrations and output selection, NCONST x NWBOD
inline Array<double, 2> CONSTINIT;  // NCONST x NWBOD: initial concentration: >= 0 uniform, -1 vertical profile, < -1 longitudinal profile
inline Array<bool, 2> CINITSWA;     // NCONST x NWBOD: uniform initial value
inline Array<bool, 2> CINITSWB;     // NCONST x NWBOD: initial value from the vertical-profile file
inline Array<bool, 2> CINITSWC;     // NCONST x NWBOD: initial value from the longitudinal-profile file
inline Array<double, 3> CONCPROF0;  // NLAY x NCONST x NWBOD: vertical constituent profiles
inline Array<Word, 2> CONSTWBSW;    // NCONST x NWBOD: "      ON": the constituent is written in the waterbody's outputs
inline Array<bool, 2> CONPRINTWB;   // NCONST x NWBOD

}  // namespace veldra
