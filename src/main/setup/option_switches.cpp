// The option decoding of the start-up: the control file's 8-character option
// words become the logical switches that the rest of the run tests. Runs on
// every run, a restart included, since no switch is in the restart file.
//
// A word matches its keyword only when all 8 characters agree, blanks and
// case included; any other word leaves the switch false. The direction words
// of pipes, spillways, gates and pumps are the exception: every word but
// "    DOWN" sets their switch.
#include "main/setup/initial_state.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr const char* kOn = "      ON";
constexpr const char* kOff = "     OFF";
constexpr const char* kDown = "    DOWN";

// Switch array `sw` from word array `words` of the same extents: true where
// the word is `keyword`.
template <int R>
void decode(const Array<Word, R>& words, const Array<bool, R>& sw, const char* keyword) {
  const index_t n = words.size() < sw.size() ? words.size() : sw.size();
  for (index_t i = 0; i < n; ++i) sw.data()[i] = words.data()[i] == keyword;
}

// Direction switches: true for every word but "    DOWN".
void decode_direction(const Array<Word, 1>& words, const Array<bool, 1>& sw, int n) {
  for (int j = 1; j <= n; ++j) sw(j) = !(words(j) == kDown);
}

// First steps: counts of the groups, start-up flags, the clearing of every
// switch array that the decoding fills only in part, and whether items of
// each kind exist.
void set_start_up_switches() {
  if (!WQON) {
    NALG = 0;
    NEPIG = 0;
    NSSG = 0;
    NCBODG = 0;
  }
  FLUXNEWPG = true;
  VBALONCE = true;

  // A restarted run keeps the ice cover of the restart file.
  if (!RSTREAD) ICEON.fill(false);
  FLUXOUTON.fill(false);
  PUMPSW.fill(false);
  ICESEASON = false;
  RUNFINISHED = false;
  GATEWDSW.fill(false);
  SPILLWDSW.fill(false);
  CELLBLOCK.fill(false);
  FLUXINTON.fill(false);
  CONPRINTWB.fill(false);
  DRVPRINTWB.fill(false);
  RATEUPD = false;
  PBACKSRC.fill(false);
  PBACKON.fill(false);
  TRFINON.fill(false);
  HEADEXTWB.fill(false);
  HQPRINTWB.fill(false);
  ONELAYER.fill(false);
  FLATWB.fill(true);
  UPINTERNAL.fill(false);
  UPINTFLAG2.fill(false);
  UPFLOWJOIN.fill(false);
  ALGPRINT.fill(false);
  LAY2WARNED = false;

  ANYBARR = NINWR > 0;
  ANYGATE = NGATE > 0;
  ANYPIPE = NPIPE > 0;
  ANYPUMP = NPUMP > 0;
  ANYSPILL = NSPILL > 0;
  ANYTRIB = NTRIB > 0;
  ANYWDRAW = NWDRAW > 0;
}

void decode_waterbody_switches() {
  decode(WBSW11A, DIFFLIMON, kOn);
  decode(WBSW11B, WAVELIMON, kOn);
  decode(WBSW15A, VOLBALON, kOn);
  decode(WBSW15B, HEATBALON, kOn);
  decode(WBSW15D, INFLOWDENS, kOn);
  decode(WBSW15E, EVAPON, kOn);
  decode(WBPRECIPSW, PRECIPON, kOn);
  // Card 16 switches an input off.
  decode(WBSW16A, WBINPSWD, kOff);
  decode(WBSW16B, WBINPSWA, kOff);
  decode(WBSW16C, WBINPSWB, kOff);
  decode(WBSW16D, WBINPSWC, kOff);
  decode(WBSW18A, HEATTERM, "    TERM");
  decode(WBSW18B, SRONREAD, kOn);
  decode(WBSW18C, WBHEATSW1, kOn);
  decode(WBSW18D, METEOINTP, kOn);
  decode(WBSW18E, WBWINDSW, kOn);
  decode(WBSW19A, ICECALCWB, kOn);
  decode(WBSCHEME, UPWINDON, "  UPWIND");
  decode(WBSCHEME, ULTIMATEON, "ULTIMATE");
  decode(WBFRICTION, MANNINGON, "    MANN");
  decode(WBWD22B, VISCIMPL, "     IMP");
  decode(WBK87SW, WBCON, kOn);
  decode(WBK87WB, WBCINTP, kOn);
  for (int w = 1; w <= NWBOD; ++w) {
    MASSBALON(w) = WBSW15C(w) == kOn && WQON;
    ICEDETAIL(w) = WBSW19B(w) == "  DETAIL" && ICECALCWB(w);
  }
}

void decode_branch_and_item_switches() {
  decode(BRSW17A, QININTP, kOn);
  decode(BRSW17B, DTRINTP, kOn);
  decode(BRSW17C, HEADINTP, kOn);
  decode(BRDISTRSW, DTRON, kOn);

  decode(STRINTPW, STRINTP, kOn);
  decode(WDINTPW, WDINTP, kOn);
  decode(TRPLACE, TRSPEC, " SPECIFY");
  decode(TRPLACE, TRDENS, " DENSITY");
  decode(TRINTPW, TRINTP, kOn);
  decode_direction(PIPEDIR, PIPECTRLEV, NPIPE);
  decode_direction(SPILLDIR, SPILLCTRLEV, NSPILL);
  decode_direction(GATEDIR, GATECTRLEV, NGATE);
  decode_direction(PUMPDIR, PUMPCTRLEV, NPUMP);
}

// The ice season holds strictly after day 300 and strictly before day 40,
// judged at the restart day on a restart and at the start day otherwise.
void set_ice_season() {
  const double d = RSTREAD ? JDAY : STARTDAY;
  ICESEASON = d > 300.0 || d < 40.0;
  ANYICE = false;
  for (int w = 1; w <= NWBOD; ++w)
    if (ICECALCWB(w)) ANYICE = true;
}

// A waterbody whose light extinction of water comes from its coefficient
// file has no separate inorganic-solids term (the light computations also
// leave the algae out there); its organic particles and zooplankton still
// shade the water through EXTORG. The algal extinction coefficients are
// shared by every waterbody and stay as read.
void apply_extinction_switch() {
  for (int w = 1; w <= NWBOD; ++w)
    if (WBCON(w)) EXTISS(w) = 0.0;
}

// Cells of an internal barrier: from one layer above its listed top layer
// down to its bottom layer, in segments 2 to NSEG - 2 and layers 2 to
// NLAY - 1 only.
void mark_barrier_cells() {
  if (!ANYBARR) return;
  for (int n = 1; n <= NINWR; ++n) {
    const int i = BARSEG(n);
    if (i < 2 || i > NSEG - 2) continue;
    const int ktop = BARKTOP(n) - 1 > 2 ? BARKTOP(n) - 1 : 2;
    const int kbot = BARKBOT(n) < NLAY - 1 ? BARKBOT(n) : NLAY - 1;
    for (int k = ktop; k <= kbot; ++k) CELLBLOCK(k, i) = true;
  }
}

}  // namespace

void decode_option_switches() {
  check_wind_heights();
  set_start_up_switches();
  decode_waterbody_switches();
  decode_branch_and_item_switches();
  set_ice_season();
  apply_extinction_switch();
  mark_barrier_cells();
  LEAPFLAG = CALYEAR % 4 == 0;
  decode_constituent_switches();
  derive_branch_switches();
}

}  // namespace veldra
