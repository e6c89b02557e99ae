// First stage of a run: opens the control file "vd_con.npt" on unit 10 and
// reads its title card and the four dimension cards.
#pragma once

namespace veldra {

// Records the start CPU time (CPUSTART), opens the control file (it must
// exist), creates HEADLN with 11 lines and reads card 1 (title lines 1 to 10)
// and cards 2 to 5 (NWBOD, NBRAN, NSEG, NLAY; NTRIB, MXBSTR, NINWR, NWDRAW,
// NGATE, NSPILL, NPIPE, NPUMP; NGENC, NSSG, NALG, NEPIG, NCBODG; MXDATES),
// then derives the constituent layout and the slot counts. Unit 10 is left
// on the line after card 5. A negative count or MXDATES < 1 is refused, and
// so are counts whose model would not fit in memory (memory_limit()): the
// report names the counts that make the size, their cards and values, the
// bytes needed and the bytes there are.
void read_control_dimensions();

}  // namespace veldra
