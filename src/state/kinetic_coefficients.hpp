// Kinetic coefficients: light extinction and the coefficients of the generic constituents,
// suspended solids, algae, epiphyton, zooplankton, organic matter, CBOD, nutrients, iron,
// oxygen, the sediment compartment, the sediment oxygen demand and reaeration. Rates are
// read per day and converted once to per second when constituents are computed.
#pragma once

#include "core/array.hpp"
#include "core/text.hpp"

namespace veldra {

// Light extinction, per waterbody
inline Array<double, 1> EXTWATER;  // NWBOD: extinction of water, 1/m
inline Array<double, 1> EXTISS;    // NWBOD: extinction per unit inorganic suspended solids, m^2/g
inline Array<double, 1> EXTORG;    // NWBOD: extinction per unit particulate organic matter, m^2/g
inline Array<double, 1> SWSURFFR;  // NWBOD: fraction of the short-wave absorbed at the surface
inline Array<Word, 1> WBK87SW;     // NWBOD: "      ON": EXTWATER from the waterbody's coefficient file
inline Array<Word, 1> WBK87WB;     // NWBOD: "      ON": that file is interpolated
inline Array<bool, 1> WBCON;       // NWBOD
inline Array<bool, 1> WBCINTP;     // NWBOD

// Generic constituents (NGENC) and suspended solids (NSSG)
inline Array<double, 1> GENTHETA;  // NGENC: temperature coefficient of first-order decay (0: none)
inline Array<double, 1> GENK0;     // NGENC: zero-order decay rate
inline Array<double, 1> GENK1;     // NGENC: first-order decay rate
inline Array<double, 1> GENSETV;   // NGENC: settling velocity
inline Array<double, 1> SSSETV;    // NSSG: settling velocity

// Algal groups (NALG)
inline Array<double, 1> ALGEXT;    // NALG: extinction per unit algal biomass, m^2/g
inline Array<double, 1> ALGGMAX;   // NALG: maximum growth rate
inline Array<double, 1> ALGRMAX;   // NALG: maximum respiration rate
inline Array<double, 1> ALGEMAX;   // NALG: maximum excretion rate
inline Array<double, 1> ALGMMAX;   // NALG: maximum mortality rate
inline Array<double, 1> ALGSETV;   // NALG: settling velocity (negative: rising)
inline Array<double, 1> ALGKSP;    // NALG: phosphorus half-saturation, g/m^3
inline Array<double, 1> ALGKSN;    // NALG: nitrogen half-saturation, g/m^3
inline Array<double, 1> ALGKSSI;   // NALG: silica half-saturation, g/m^3
inline Array<double, 1> ALGISAT;   // NALG: light saturation, W/m^2
inline Array<double, 1> ALGTC1;    // NALG
inline Array<double, 1> ALGTC2;    // NALG
inline Array<double, 1> ALGTC3;    // NALG
inline Array<double, 1> ALGTC4;    // NALG
inline Array<double, 1> ALGKC1;    // NALG
inline Array<double, 1> ALGKC2;    // NALG
inline Array<double, 1> ALGKC3;    // NALG
inline Array<double, 1> ALGKC4;    // NALG
inline Array<double, 1> ALGPFR;    // NALG: phosphorus content
inline Array<double, 1> ALGNFR;    // NALG: nitrogen content
inline Array<double, 1> ALGCFR;    // NALG: carbon content
inline Array<double, 1> ALGSIFR;   // NALG: silica content
inline Array<double, 1> ALGCHLR;   // NALG: biomass to chlorophyll-a ratio
inline Array<double, 1> ALGPOMFR;  // NALG: fraction of mortality that becomes POM
inline Array<int, 1> ALGNH4OPT;    // NALG: ammonium-preference option
inline Array<double, 1> ALGNH4KS;  // NALG: half-saturation of ammonium option 2, g/m^3
inline Array<double, 1> ALGZPREF;  // NALG: zooplankton preference for the group
inline Array<double, 1> ALGO2R;    // NALG: oxygen per unit respiration
inline Array<double, 1> ALGO2G;    // NALG: oxygen per unit growth

// Epiphyton: words and initial values per waterbody and group (NWBOD x NEPIM)
inline Array<Word, 2> EPIWBSW;     // NWBOD x NEPIM: "      ON": the group is computed in the waterbody
inline Array<Word, 2> EPIWBSWB;    // NWBOD x NEPIM: "      ON": the group is printed
inline Array<double, 2> EPIINIT;   // NWBOD x NEPIM: initial epiphyton, g/m^2: >= 0 uniform, -1 vertical, < -1 longitudinal profile
inline Array<bool, 2> EPIONWB;     // NWBOD x NEPIM
inline Array<bool, 2> EPIPRINTWB;  // NWBOD x NEPIM
inline Array<bool, 2> EPIINITSWA;  // NWBOD x NEPIM: uniform initial value
inline Array<bool, 2> EPIINITSWB;  // NWBOD x NEPIM: initial value from the vertical-profile file
inline Array<bool, 2> EPIINITSWC;  // NWBOD x NEPIM: initial value from the longitudinal-profile file
inline Array<double, 3> EPIPROF0;  // NLAY x NWBOD x NEPIG: vertical epiphyton profiles

// Epiphyton coefficients (NEPIM)
inline Array<double, 1> EPIGMAX;   // NEPIM: maximum growth rate
inline Array<double, 1> EPIRMAX;   // NEPIM: maximum respiration rate
inline Array<double, 1> EPIEMAX;   // NEPIM: maximum excretion rate
inline Array<double, 1> EPIMMAX;   // NEPIM: maximum mortality rate
inline Array<double, 1> EPIK97E;   // NEPIM: fifth loss rate
inline Array<double, 1> EPIKSP;    // NEPIM: phosphorus half-saturation, g/m^3
inline Array<double, 1> EPIKSN;    // NEPIM: nitrogen half-saturation, g/m^3
inline Array<double, 1> EPIKSSI;   // NEPIM: silica half-saturation, g/m^3
inline Array<double, 1> EPIISAT;   // NEPIM: light saturation, W/m^2
inline Array<double, 1> EPIKSB;    // NEPIM: half-saturation biomass of the space limit, g/m^2
inline Array<int, 1> EPINH4OPT;    // NEPIM: ammonium-preference option
inline Array<double, 1> EPINH4KS;  // NEPIM: half-saturation of ammonium option 2, g/m^3
inline Array<double, 1> EPITC1;    // NEPIM
inline Array<double, 1> EPITC2;    // NEPIM
inline Array<double, 1> EPITC3;    // NEPIM
inline Array<double, 1> EPITC4;    // NEPIM
inline Array<double, 1> EPIKC1;    // NEPIM
inline Array<double, 1> EPIKC2;    // NEPIM
inline Array<double, 1> EPIKC3;    // NEPIM
inline Array<double, 1> EPIKC4;    // NEPIM
inline Array<double, 1> EPIPFR;    // NEPIM: phosphorus content
inline Array<double, 1> EPINFR;    // NEPIM: nitrogen content
inline Array<double, 1> EPICFR;    // NEPIM: carbon content
inline Array<double, 1> EPISIFR;   // NEPIM: silica content
inline Array<double, 1> EPIS100E;  // NEPIM: read and not used
inline Array<double, 1> EPIPOMFR;  // NEPIM: fraction of mortality that becomes POM
inline Array<double, 1> EPIO2R;    // NEPIM: oxygen per unit respiration
inline Array<double, 1> EPIO2G;    // NEPIM: oxygen per unit growth

// Zooplankton
inline double ZOOGRZMAX = 0.0;   // maximum ingestion rate
inline double ZOORATE2 = 0.0;    // maximum respiration rate
inline double ZOORATE3 = 0.0;    // maximum mortality rate
inline double ZOOASSIM = 0.0;    // assimilation efficiency
inline double ZOOHSAT = 0.0;     // half-saturation food concentration, g/m^3
inline double ZOOPOMPREF = 0.0;  // preference for POM as food
inline double ZOOFDMIN = 0.0;    // food concentration below which there is no ingestion, g/m^3
inline double ZOOFLOOR = 0.0;    // lower bound of the zooplankton concentration, g/m^3
inline double STOICHP = 0.0;     // phosphorus content
inline double STOICHN = 0.0;     // nitrogen content
inline double STOICHC = 0.0;     // carbon content
inline double SETLVEL = 0.0;     // settling velocity
inline double TCZOOT1 = 0.0;
inline double TCZOOT2 = 0.0;
inline double TCZOOT3 = 0.0;
inline double TCZOOT4 = 0.0;
inline double TCZOOK1 = 0.0;
inline double TCZOOK2 = 0.0;
inline double TCZOOK3 = 0.0;
inline double TCZOOK4 = 0.0;

// Organic matter, per waterbody
inline Array<double, 1> LDOMDK;   // NWBOD: labile DOM decay rate
inline Array<double, 1> RDOMDK;   // NWBOD: refractory DOM decay rate
inline Array<double, 1> LRDOMK;   // NWBOD: labile-to-refractory DOM rate
inline Array<double, 1> LPOMDK;   // NWBOD: labile POM decay rate
inline Array<double, 1> RPOMDK;   // NWBOD: refractory POM decay rate
inline Array<double, 1> LRPOMK;   // NWBOD: labile-to-refractory POM rate
inline Array<double, 1> POMSETV;  // NWBOD: POM settling velocity
inline Array<double, 1> OMPFR;    // NWBOD: phosphorus content
inline Array<double, 1> OMNFR;    // NWBOD: nitrogen content
inline Array<double, 1> OMCFR;    // NWBOD: carbon content
inline Array<double, 1> OMSIFR;   // NWBOD: silica content
inline Array<double, 1> OMTC1;    // NWBOD
inline Array<double, 1> OMTC2;    // NWBOD
inline Array<double, 1> OMKC1;    // NWBOD
inline Array<double, 1> OMKC2;    // NWBOD

// CBOD groups (NCBODG)
inline Array<double, 1> CBODK;      // NCBODG: decay rate
inline Array<double, 1> CBODTHETA;  // NCBODG: temperature coefficient
inline Array<double, 1> CBODRATIO;  // NCBODG: oxygen per unit CBOD decayed
inline Array<double, 1> CBODPFR;    // NCBODG: phosphorus released per unit CBOD decayed
inline Array<double, 1> CBODNFR;    // NCBODG: nitrogen released per unit CBOD decayed
inline Array<double, 1> CBODCFR;    // NCBODG: carbon released per unit CBOD decayed

// Nutrients, iron and oxygen, per waterbody
inline Array<double, 1> PO4SODFR;  // NWBOD: phosphate release per unit SOD
inline Array<double, 1> PO4PART;   // NWBOD: phosphate partition coefficient, m^3/g
inline Array<double, 1> NH4SODFR;  // NWBOD: ammonium release per unit SOD
inline Array<double, 1> NH4NITK;   // NWBOD: nitrification rate
inline Array<double, 1> NITTC1;    // NWBOD
inline Array<double, 1> NITTC2;    // NWBOD
inline Array<double, 1> NITKC1;    // NWBOD
inline Array<double, 1> NITKC2;    // NWBOD
inline Array<double, 1> DENITK;    // NWBOD: denitrification rate
inline Array<double, 1> NO3SEDK;   // NWBOD: sediment nitrate uptake rate
inline Array<double, 1> DNTTC1;    // NWBOD
inline Array<double, 1> DNTTC2;    // NWBOD
inline Array<double, 1> DNTKC1;    // NWBOD
inline Array<double, 1> DNTKC2;    // NWBOD
inline Array<double, 1> DSISODFR;  // NWBOD: dissolved-silica release per unit SOD
inline Array<double, 1> PBSIDK;    // NWBOD: biogenic silica dissolution rate
inline Array<double, 1> PBSISETV;  // NWBOD: biogenic silica settling velocity
inline Array<double, 1> DSIPART;   // NWBOD: dissolved-silica partition coefficient, m^3/g
inline Array<double, 1> FESODFR;   // NWBOD: iron release per unit SOD
inline Array<double, 1> FESETV;    // NWBOD: iron settling velocity
inline Array<double, 1> TICSODFR;  // NWBOD: inorganic-carbon release per unit SOD
inline Array<double, 1> O2NH4R;    // NWBOD: oxygen per unit ammonium nitrified
inline Array<double, 1> O2OMR;     // NWBOD: oxygen per unit organic matter decayed
inline double DOANOX = 0.0;        // oxygen concentration separating oxic from anoxic, g/m^3
inline double DOSINKCOEF = 0.0;    // factor of one oxygen sink term

// Sediment and sediment oxygen demand
inline Array<Word, 1> SEDWORD1;                 // NWBOD: "      ON": the sediment compartment is computed
inline Array<Word, 1> SEDWORD2;                 // NWBOD: "      ON": the sediment is printed
inline Array<double, 1> SEDINIT;                // NWBOD: initial sediment: >= 0 uniform, -1 vertical, < -1 longitudinal profile
inline Array<double, 1> SEDDK;                  // NWBOD: sediment decay rate
inline Array<double, 1> SEDK122E;               // NWBOD: factor of the waterbody's sediment oxygen demand
inline Array<double, 1> SEDK122F;               // NWBOD: factor of the initial sediment
inline Array<double, 1> SEDTC1;                 // NWBOD
inline Array<double, 1> SEDTC2;                 // NWBOD
inline Array<double, 1> SEDKC1;                 // NWBOD
inline Array<double, 1> SEDKC2;                 // NWBOD
inline Array<bool, 1> SEDWB;                    // NWBOD
inline Array<bool, 1> SEDPRINTWB;               // NWBOD
inline Array<bool, 1> SEDUNIFWB;                // NWBOD: uniform initial sediment
inline Array<bool, 1>& SEDINITSWA = SEDUNIFWB;  // the same array as SEDUNIFWB
inline Array<bool, 1> SEDVPRFWB;                // NWBOD: initial sediment from the vertical-profile file
inline Array<bool, 1>& SEDINITSWB = SEDVPRFWB;  // the same array as SEDVPRFWB
inline Array<bool, 1> SEDLPRFWB;                // NWBOD: initial sediment from the longitudinal-profile file
inline Array<bool, 1>& SEDINITSWC = SEDLPRFWB;  // the same array as SEDLPRFWB
inline Array<double, 2> SEDPROF0;               // NLAY x NWBOD: vertical sediment profile
inline Array<double, 1> SODSEG;                 // NSEG: sediment oxygen demand of each segment, g/m^2 per day
inline Array<double, 1> SODRATE;                // NSEG

// Reaeration, per waterbody
inline Array<Word, 1> REAWORD;     // NWBOD: "   RIVER", "    LAKE" or " ESTUARY"
inline Array<int, 1> REAEQN;       // NWBOD: equation number within the family
inline Array<double, 1> REAK125A;  // NWBOD
inline Array<double, 1> REAK125B;  // NWBOD
inline Array<double, 1> REAK125C;  // NWBOD
inline Array<double, 1> REAK125D;  // NWBOD
inline Array<int, 1> REAHUNDREDTHS;  // NWBOD: bit f (0..3) set when coefficient f + 1 was typed without a decimal point (read in hundredths)

}  // namespace veldra
