// Counts of the model: the dimensions read from the control file, the counts derived
// from them, the fixed slot counts, physical constants and the constituent index layout.
#pragma once

namespace veldra {

// Counts read from the dimension cards
inline int NWBOD = 0;    // number of waterbodies
inline int NBRAN = 0;    // number of branches of all waterbodies
inline int NSEG = 0;     // number of segments, the boundary segment at each end of every branch included
inline int NLAY = 0;     // number of layers, counted from the top of the grid down
inline int NTRIB = 0;    // number of tributaries given in the control file
inline int MXBSTR = 0;   // largest number of outlet structures of one branch (raised by the structure set-up)
inline int NINWR = 0;    // number of internal barriers
inline int NWDRAW = 0;   // number of withdrawals given in the control file
inline int NGATE = 0;    // number of gates
inline int NSPILL = 0;   // number of spillways
inline int NPIPE = 0;    // number of pipes (culverts)
inline int NPUMP = 0;    // number of pumps
inline int NGENC = 0;    // number of generic constituents
inline int NSSG = 0;     // number of suspended-solids groups
inline int NALG = 0;     // number of algal groups
inline int NEPIG = 0;    // number of epiphyton groups
inline int NCBODG = 0;   // number of CBOD groups
inline int MXDATES = 0;  // extent of every date and frequency list

// Derived counts
inline int NCONST = 0;  // number of constituents (= CIXZOO)
inline int NSINKA = 0;  // tributary slots: NTRIB + one per gate, spillway, pipe and pump
inline int NSINKB = 0;  // withdrawal slots: NWDRAW + one per gate, spillway, pipe and pump
inline int NEPIM = 0;   // max(1, NEPIG), extent of most per-epiphyton-group arrays

// Fixed counts (arrays are sized from these, never from literals)
inline constexpr int NFLUXK = 79;  // kinetic flux slots
inline constexpr int NTRANQ = 15;  // hydrodynamic-quantity slots of HYDQ
inline constexpr int NDERIV = 23;  // derived-quantity slots of DRVQTY
inline constexpr int NPIPEP = 19;  // node rows of the pipe tables
inline constexpr int NCVUNK = 7;   // solver nodes along a culvert
inline constexpr int NCVWRK = 19;  // extent of the culvert solver work arrays

// Physical and numerical constants
inline constexpr double PI = 3.14159265359;      // pi as the model stores it
inline constexpr double GRAV = 9.81;             // gravitational acceleration, m/s^2
inline constexpr double HEATCAPVOL = 4186000.0;  // volumetric heat capacity of water, J/(m^3 degC)
inline constexpr double CVTTOL = 0.0001;         // tolerance on the end of a culvert's sub-steps, s
inline constexpr double CVCOUR = 0.8;            // Courant factor of a culvert sub-step

// Constituent index layout: position of each constituent in the third index of CONC.
// Position 1 is dissolved solids or salinity; a group of count 0 has last = first - 1.
inline int CIXGENN = 0;   // last generic constituent (the first is position 2)
inline int CIXSS1 = 0;    // first suspended-solids group
inline int CIXSSN = 0;    // last suspended-solids group
inline int CIXPO4 = 0;    // phosphate
inline int CIXNH4 = 0;    // ammonium
inline int CIXNO3 = 0;    // nitrate
inline int CIXDSI = 0;    // dissolved silica
inline int CIXPBSI = 0;   // particulate biogenic silica
inline int CIXFE = 0;     // iron
inline int CIXLDOM = 0;   // labile dissolved organic matter
inline int CIXRDOM = 0;   // refractory dissolved organic matter
inline int CIXLPOM = 0;   // labile particulate organic matter
inline int CIXRPOM = 0;   // refractory particulate organic matter
inline int CIXCBOD1 = 0;  // first CBOD group
inline int CIXCBODN = 0;  // last CBOD group
inline int CIXALG1 = 0;   // first algal group
inline int CIXALGN = 0;   // last algal group
inline int CIXDO = 0;     // dissolved oxygen
inline int CIXTIC = 0;    // total inorganic carbon
inline int CIXALK = 0;    // alkalinity
inline int CIXZOO = 0;    // zooplankton, the last position

}  // namespace veldra
