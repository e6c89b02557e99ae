// Structure outlets: the branch and waterbody of both ends of every
// spillway, pipe, gate and pump, the counts and switches that size and
// enable the outflows and inflows they turn into during a step, and the
// working outlet structures of every branch.
//
// In a step a structure's water leaves its upstream segment as an extra
// outlet structure of its branch when the structure's word is "    DOWN", it
// sits at the last segment of its branch and that branch's downstream level
// is free; otherwise it leaves as an extra withdrawal. It arrives at its
// downstream segment as an extra tributary unless that segment is the first
// of a branch with a plain inflow boundary, which takes it as inflow. So
// that heat and constituents move with the water, a structure that can
// leave as a withdrawal raises ANYWDRAW and one that can arrive as a
// tributary raises ANYTRIB.
#include <string>

#include "main/input/control_cards.hpp"
#include "main/setup/initial_setup.hpp"
#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

const char* const kPointSink = "   POINT";

using cards::refuse_control_input;

// The branch that holds segment s and that branch's waterbody, or the
// refusal naming the card, the item and the field.
void locate_segment(int s, const std::string& where, const std::string& field, int& branch,
                    int& waterbody) {
  branch = branch_holding_segment(s);
  if (branch == 0)
    refuse_control_input(where, field + " = " + std::to_string(s) +
                                    " lies in no branch (the segments USEG to DSEG of a "
                                    "branch, card 12)");
  waterbody = waterbody_holding_branch(branch);
  if (waterbody == 0)
    refuse_control_input(where, field + " = " + std::to_string(s) + " lies in branch " +
                                    std::to_string(branch) +
                                    ", which belongs to no waterbody (BRFIRST to BRLAST, card "
                                    "13)");
}

// One kind of transfer structure with its columns.
struct StructureKind {
  const char* name;   // "spillway"
  int card;           // card of its segments
  const char* field;  // prefix of its field names, "SPILL"
  int count;
  bool present;
  const Array<int, 1>& useg;
  const Array<int, 1>& dseg;
  const Array<bool, 1>& ctrlev;
  const Array<int, 1>& ubr;
  const Array<int, 1>& uwb;
  const Array<int, 1>& dbr;
  const Array<int, 1>& dwb;
};

void count_kind(const StructureKind& k) {
  if (!k.present) return;
  for (int j = 1; j <= k.count; ++j) {
    const std::string where =
        "card " + std::to_string(k.card) + ", " + k.name + " " + std::to_string(j);
    const std::string prefix(k.field);
    int ub = 0, uw = 0;
    locate_segment(k.useg(j), where, "upstream segment " + prefix + "USEG", ub, uw);
    k.ubr(j) = ub;
    k.uwb(j) = uw;
    const int ds = k.dseg(j);
    if (ds > 0) {
      int db = 0, dw = 0;
      locate_segment(ds, where, "downstream segment " + prefix + "DSEG", db, dw);
      k.dbr(j) = db;
      k.dwb(j) = dw;
    }

    const bool at_outlet_end = k.useg(j) == DSEG(ub);
    // A "    DOWN" structure at the last segment of its branch may be
    // appended to the branch's outlet structures.
    if (!k.ctrlev(j) && at_outlet_end) ++MXBSTR;
    const bool leaves_as_outlet = !k.ctrlev(j) && at_outlet_end && !DNHEADANY(ub);
    if (!leaves_as_outlet) ANYWDRAW = true;
    if (ds > 0) {
      const int db = k.dbr(j);
      const bool arrives_as_tributary = UPHEADANY(db) || UPFLOWJOIN(db) || ds != USEG(db);
      if (k.ctrlev(j) || arrives_as_tributary) ANYTRIB = true;
    }
  }
}

// Tributaries, withdrawals and the transfer's receiving branch must lie in
// the grid's branches and waterbodies.
void check_inflow_and_outflow_segments() {
  int b = 0, w = 0;
  for (int t = 1; t <= NTRIB; ++t)
    locate_segment(ITR(t), "card 60, tributary " + std::to_string(t), "segment ITR", b, w);
  for (int v = 1; v <= NWDRAW; ++v)
    locate_segment(IWD(v), "card 49, withdrawal " + std::to_string(v), "segment IWD", b, w);
  if (TRFBRDST > 0 && waterbody_holding_branch(TRFBRDST) == 0)
    refuse_control_input("card 64",
                         "the receiving branch TRFBRDST = " + std::to_string(TRFBRDST) +
                             " belongs to no waterbody (BRFIRST to BRLAST, card 13)");
}

}  // namespace

void count_structure_outlets() {
  check_inflow_and_outflow_segments();

  count_kind({"spillway", 27, "SPILL", NSPILL, ANYSPILL, SPILLUSEG, SPILLDSEG, SPILLCTRLEV,
              SPILLUBR, SPILLUWB, SPILLDBR, SPILLDWB});
  count_kind({"pipe", 24, "PIPE", NPIPE, ANYPIPE, PIPEUSEG, PIPEDSEG, PIPECTRLEV, PIPEUBR,
              PIPEUWB, PIPEDBR, PIPEDWB});
  count_kind({"gate", 31, "GATE", NGATE, ANYGATE, GATEUSEG, GATEDSEG, GATECTRLEV, GATEUBR,
              GATEUWB, GATEDBR, GATEDWB});
  count_kind({"pump", 36, "PUMP", NPUMP, ANYPUMP, PUMPUSEG, PUMPDSEG, PUMPCTRLEV, PUMPUBR,
              PUMPUWB, PUMPDBR, PUMPDWB});

  // Without a transfer TRFWBDST keeps its value.
  if (TRFBRDST > 0) TRFWBDST = waterbody_holding_branch(TRFBRDST);
}

void create_outlet_structures() {
  for (auto* a : {&STRELEV, &STRWIDTH, &QSTR}) a->allocate(MXBSTR, NBRAN);
  STRKTOP.allocate(MXBSTR, NBRAN);
  STRKBOT.allocate(MXBSTR, NBRAN);
  STRSINK.allocate(MXBSTR, NBRAN);
  STRPOINT.allocate(MXBSTR, NBRAN);
  STRQLAY.allocate(NLAY);
  QSTR.fill(0.0);

  for (int b = 1; b <= NBRAN; ++b) {
    for (int s = 1; s <= NSTRBR(b); ++s) {
      STRELEV(s, b) = STRELEVIN(s, b);
      STRKTOP(s, b) = STRKTOPIN(s, b);
      STRKBOT(s, b) = STRKBOTIN(s, b);
      STRWIDTH(s, b) = STRWIDTHIN(s, b);
      STRSINK(s, b) = STRSINKIN(s, b);
      // Any other word makes a line sink of width STRWIDTH.
      STRPOINT(s, b) = STRSINK(s, b) == kPointSink;
    }
  }

  // Nothing reads the card-23 lists afterwards.
  STRELEVIN.release();
  STRKBOTIN.release();
  STRKTOPIN.release();
  STRWIDTHIN.release();
  STRSINKIN.release();

  for (int i = 1; i <= NWDRAW; ++i) WDPOINT(i) = WDSINK(i) == kPointSink;
}

}  // namespace veldra
