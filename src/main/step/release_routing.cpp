// Releases of a pass: pumps, culverts, spillways and gates move water from
// one segment of the grid to another (or out of the model). Each pass turns
// the flow of every one of them into an extra outflow at its intake end and
// an extra inflow at its receiving end, appended after the configured outlet
// structures, withdrawals and tributaries; the next pass starts again from
// the configured counts.
//
// The outflow is an extra outlet structure of the intake branch when the
// intake is the branch's last segment, the branch's downstream level is free
// and the level is taken at the segment's downstream face (direction word
// "    DOWN"); otherwise it is an extra withdrawal, taken off QCELL here. The
// water arrives as upstream inflow of the receiving branch when it enters
// the first segment of a branch whose upstream end is a plain inflow
// boundary, otherwise as an extra tributary. A release carries the
// temperature and constituents of the water it withdrew, weighted by the
// layer flows of its own outflow; below a spillway or gate whose gas word is
// "      ON" its dissolved oxygen is that of the water below the structure.
// A backward flow of a culvert, spillway or gate is always a withdrawal at
// the downstream end and a tributary at the upstream end. A release without
// flow appends nothing.
#include <algorithm>
#include <cmath>

#include "main/step/releases.hpp"
#include "main/step/time_step.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"
#include "structures/culverts.hpp"
#include "structures/dissolved_gas.hpp"
#include "structures/gate_spillway.hpp"
#include "structures/withdrawal_zone.hpp"

namespace veldra {

namespace {

const char* const kDensityWord = " DENSITY";
const char* const kSpecifyWord = " SPECIFY";
const char* const kOnWord = "      ON";

// One end of a release.
struct End {
  int seg;             // segment (0 at the receiving end: the water leaves the model)
  int br, wb;          // its branch and waterbody
  int ktop, kbot;      // layer limits of an outflow taken there
  double elev;         // elevation given to an outflow taken there, m
  const Word* place;   // placement word of an inflow there
  double etop, ebot;   // elevations of a specified placement, m
};

// The structure whose water a release is, for the gas below it.
struct GasSource {
  int kind = 0;                          // 0 spillway, 1 gate
  int number = 0;                        // 0: no gas is formed
  const Array<bool, 2>* marks = nullptr;  // gas marks per withdrawal slot and structure
};

// Water withdrawn by one release: its flow and heat sum (flow x
// temperature); the constituent sums are in CONWORK1.
struct Water {
  double q = 0.0;
  double qt = 0.0;
};

// Sums of the water that leaves column i through the layers ktop..kbot with
// the per-layer flows flow(k); the dissolved oxygen of each layer is that
// below the structure when it forms gas.
template <class Flow>
Water withdrawn_water(int i, int ktop, int kbot, Flow&& flow, const GasSource& gas) {
  Water w;
  CONWORK1.fill(0.0);
  for (int k = ktop; k <= kbot; ++k) {
    const double q = flow(k);
    if (q == 0.0) continue;
    w.q += q;
    w.qt += q * TOLD(k, i);
    for (int j = 1; j <= NACTIVE; ++j) {
      const int c = CNLIST(j);
      double conc = CONC(k, i, c);
      if (gas.number != 0 && c == CIXDO) {
        // The oxygen of the released cell enters; the gas equation gives what
        // leaves the structure.
        int kind = gas.kind, s = gas.number;
        double t = TOLD(k, i);
        GASBELOW = conc;
        dissolved_gas_below_structure(kind, s, t, GASBELOW);
        conc = GASBELOW;
      }
      CONWORK1(c) += q * conc;
    }
  }
  return w;
}

// The withdrawn water enters the receiving segment as an extra tributary.
void deliver_as_tributary(const Water& w, const End& to) {
  const int n = ++NTRTOT;
  QTR(n) = w.q;
  ITR(n) = to.seg;
  TRBR(n) = to.br;
  TRDENS(n) = *to.place == kDensityWord;
  TRSPEC(n) = *to.place == kSpecifyWord;
  if (TRSPEC(n)) {
    TRETOP(n) = to.etop;
    TREBOT(n) = to.ebot;
  }
  TTR(n) = w.qt / w.q;
  for (int j = 1; j <= NACTIVE; ++j) {
    const int c = CNLIST(j);
    CTR(c, n) = CONWORK1(c) / w.q;
  }
}

// The withdrawn water reaches the receiving segment: as upstream inflow of a
// branch whose first segment it is and whose upstream end is a plain inflow
// boundary, else as a tributary. True when it went into the upstream inflow.
bool deliver(const Water& w, const End& to) {
  if (to.seg == 0 || w.q == 0.0) return false;
  const int rb = to.br;
  if (UPHEADANY(rb) || UPFLOWJOIN(rb) || to.seg != USEG(rb)) {
    deliver_as_tributary(w, to);
    return false;
  }
  mix_into_upstream_inflow(rb, w.q, w.qt);
  return true;
}

// Sets LWB, LBR and KT for the withdrawal zone at an end.
void enter_end(const End& e) {
  LWB = e.wb;
  LBR = e.br;
  KT = KTSURF(e.wb);
}

// An extra withdrawal of flow q at end `from`, taken off QCELL; returns its
// slot, with the withdrawn water in `w`.
int append_withdrawal(double q, const End& from, const GasSource& gas, Water& w) {
  enter_end(from);
  const int s = ++NWDTOT;
  WDBR(s) = from.br;
  IWD(s) = from.seg;
  QWD(s) = q;
  WDKTOP(s) = from.ktop;
  WDKBOT(s) = from.kbot;
  EWD(s) = from.elev;
  LWB2 = from.wb;
  LSG = std::max(CUS(from.br), from.seg);
  const int i = LSG;
  int ss = s;
  withdrawal_outflow_profile(ss);
  for (int k = KTW(s); k <= KBW(s); ++k) QCELL(k, i) -= QSW(k, s);
  w = withdrawn_water(i, KTW(s), KBW(s), [s](int k) { return QSW(k, s); }, gas);
  return s;
}

// A release of flow q > 0 from `from` to `to`; `level_at_face` is the
// direction switch of the structure being false (the level taken at the
// intake's downstream face).
void release(double q, const End& from, const End& to, bool level_at_face, const GasSource& gas) {
  if (gas.number != 0)
    ALTFAC = altitude_pressure_factor(ELTOP(KTSURF(from.wb), from.seg) -
                                      Z(from.seg) * BRCOS(from.br));
  const int ib = from.br;
  if (from.seg == DSEG(ib) && !DNHEADANY(ib) && level_at_face) {
    enter_end(from);
    const int j = ++NSTRTOT(ib);
    STRKTOP(j, ib) = from.ktop;
    STRKBOT(j, ib) = from.kbot;
    STRPOINT(j, ib) = true;
    QSTR(j, ib) = q;
    STRELEV(j, ib) = from.elev;
    SEGDN = from.seg;
    int jj = j;
    structure_outflow_profile(jj);
    const Water w = withdrawn_water(from.seg, KT, KBOT(from.seg),
                                    [](int k) { return STRQLAY(k); }, gas);
    deliver(w, to);
    // The branch's outflow means keep the water of its cells.
    refresh_outflow_totals(ib, from.seg);
    return;
  }
  Water w;
  const int s = append_withdrawal(q, from, gas, w);
  const bool inflow = deliver(w, to);
  if (inflow) WDLIST2(s) = 1;
  if (gas.number != 0 && to.seg != 0 && w.q != 0.0) (*gas.marks)(s, gas.number) = true;
}

// A backward flow qb > 0 (from the downstream end `down` back to `up`):
// always a withdrawal at the downstream end and a tributary at the upstream
// end, without gas.
void release_backward(double qb, const End& up, const End& down) {
  if (down.seg == 0) return;  // an outfall draws nothing back
  Water w;
  append_withdrawal(qb, down, GasSource{}, w);
  if (w.q != 0.0) deliver_as_tributary(w, up);
}

// A release of flow q of a culvert, spillway or gate in either direction.
void release_either_way(double q, const End& up, const End& down, bool ctrlev,
                        const GasSource& gas) {
  if (q > 0.0)
    release(q, up, down, !ctrlev, gas);
  else if (q < 0.0)
    release_backward(-q, up, down);
}

// ---- pumps

// The level controlling pump p: at the centre of its intake segment, or at
// the segment's downstream face for the direction word "    DOWN".
double pump_level(int p) {
  const int i = PUMPUSEG(p);
  const int b = PUMPUBR(p);
  double e = ELTOP(KTSURF(PUMPUWB(p)), i) - Z(i) * BRCOS(b);
  if (!PUMPCTRLEV(p)) e -= BRSIN(b) * SEGLEN(i) * 0.5;
  return e;
}

void pumps() {
  for (int p = 1; p <= NPUMP; ++p) {
    if (JDAY >= PUMPEND(p)) PUMPSW(p) = false;
    if (!(PUMPSTART(p) <= JDAY && JDAY < PUMPEND(p))) continue;
    const double e = pump_level(p);
    if (e <= PUMPEOFF(p)) PUMPSW(p) = false;
    if (e >= PUMPEON(p)) PUMPSW(p) = true;
    if (!(PUMPSW(p) && PUMPFLOW(p) > 0.0 && e > PUMPEOFF(p))) continue;
    const End from{PUMPUSEG(p), PUMPUBR(p), PUMPUWB(p), PUMPKTOP(p), PUMPKBOT(p),
                   PUMPELEV(p), nullptr,    0.0,         0.0};
    const End to{PUMPDSEG(p), PUMPDBR(p), PUMPDWB(p), 0, 0, 0.0, &PUMPPLACE(p), PUMPETOP(p),
                 PUMPEBOT(p)};
    release(PUMPFLOW(p), from, to, !PUMPCTRLEV(p), GasSource{});
  }
}

// ---- culverts

void culverts() {
  save_culvert_state();
  culvert_discharge(NIT, JDAY);
  for (int j = 1; j <= NPIPE; ++j) {
    const End up{PIPEUSEG(j),    PIPEUBR(j),     PIPEUWB(j),    PIPEUPKTOP(j), PIPEUPKBOT(j),
                 PIPEEUP(j),     &PIPEUPPLACE(j), PIPEUPETOP(j), PIPEUPEBOT(j)};
    const End down{PIPEDSEG(j),    PIPEDBR(j),      PIPEDWB(j),    PIPEDNKTOP(j), PIPEDNKBOT(j),
                   PIPEEDN(j),     &PIPEDNPLACE(j), PIPEDNETOP(j), PIPEDNEBOT(j)};
    release_either_way(PIPEFLOW(j), up, down, PIPECTRLEV(j), GasSource{});
  }
}

// ---- spillways and gates

// Gas below the structure: when its word is "      ON" and dissolved oxygen
// is simulated.
GasSource gas_of(int kind, int s, const Word& word, const Array<bool, 2>& marks) {
  if (!(DOACTIVE && word == kOnWord)) return GasSource{};
  return GasSource{kind, s, &marks};
}

void spillways() {
  spillway_discharge();
  for (int s = 1; s <= NSPILL; ++s) {
    const double crest = SPILLCREST(s);
    const End up{SPILLUSEG(s),  SPILLUBR(s),      SPILLUWB(s),    SPILLUPKTOP(s), SPILLUPKBOT(s),
                 crest,         &SPILLUPPLACE(s), SPILLUPETOP(s), SPILLUPEBOT(s)};
    const End down{SPILLDSEG(s), SPILLDBR(s),      SPILLDWB(s),    SPILLDNKTOP(s), SPILLDNKBOT(s),
                   crest,        &SPILLDNPLACE(s), SPILLDNETOP(s), SPILLDNEBOT(s)};
    release_either_way(SPILLFLOW(s), up, down, SPILLCTRLEV(s),
                       gas_of(0, s, SPILLGASW(s), SPILLWDSW));
  }
}

void gates() {
  gate_discharge();
  for (int g = 1; g <= NGATE; ++g) {
    const double crest = GATECREST(g);
    const End up{GATEUSEG(g),  GATEUBR(g),      GATEUWB(g),    GATEUPKTOP(g), GATEUPKBOT(g),
                 crest,        &GATEUPPLACE(g), GATEUPETOP(g), GATEUPEBOT(g)};
    const End down{GATEDSEG(g), GATEDBR(g),      GATEDWB(g),    GATEDNKTOP(g), GATEDNKBOT(g),
                   crest,       &GATEDNPLACE(g), GATEDNETOP(g), GATEDNEBOT(g)};
    release_either_way(GATEFLOW(g), up, down, GATECTRLEV(g), gas_of(1, g, GATEGASW(g), GATEWDSW));
  }
}

}  // namespace

void release_routing() {
  // Every pass starts again from the configured counts; the releases of the
  // pumps, culverts, spillways and gates append after them.
  WDLIST2.fill(0);
  SPILLWDSW.fill(false);
  GATEWDSW.fill(false);
  NWDTOT = NWDRAW;
  NTRTOT = NTRIB;
  for (int b = 1; b <= NBRAN; ++b) NSTRTOT(b) = NSTRBR(b);

  if (ANYPUMP) pumps();
  if (ANYPIPE) culverts();
  if (ANYSPILL) spillways();
  if (ANYGATE) gates();
}

}  // namespace veldra
