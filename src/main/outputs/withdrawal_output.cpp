// The withdrawal outputs: for every withdrawal-output segment the flow,
// temperature, concentration and derived-quantity files of the water that
// leaves the model there (the withdrawals drawn from the segment and the
// outlet-structure outflow of the branch that ends at it), and for every
// withdrawal that shares its output segment with another its own four
// files; and the headings of the blending-ratio file and the avoidance log,
// whose records the selective-withdrawal control writes.
//
// Temperatures, concentrations and derived quantities are flow-weighted
// means over the release layers. The dissolved oxygen of a withdrawal that
// takes the outflow of a spillway or gate forming gas is that below the
// structure, from the oxygen of each released layer, and its percent of
// saturation follows from it. A withdrawal with files of its own always
// gets its own sums; it counts for its segment unless its water is
// delivered as the inflow of a branch in this step (WDLIST2). Means of no
// flow are written as zero.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.hpp"
#include "core/units.hpp"
#include "main/outputs/output_files.hpp"
#include "output/record_writer.hpp"
#include "physics/surface_heat.hpp"
#include "state/branch_loops.hpp"
#include "state/model_state.hpp"
#include "structures/dissolved_gas.hpp"

namespace veldra {

namespace {

struct WithdrawalWork {
  RecordWriter out;
  CellEditor cell;
};

WithdrawalWork& work() {
  static WithdrawalWork w;
  return w;
}

// The four kinds of withdrawal files, in unit order.
constexpr const char* kPrefix[4] = {"qwo_", "two_", "cwo_", "dwo_"};
constexpr const char* kSegmentTitle[4] = {"Flow file for segment ", "Temperature file for segment ",
                                          "Concentration file for segment ",
                                          "Derived constituent file for segment "};
constexpr const char* kWithdrawalTitle[4] = {
    "Flow file for withdrawal ", "Temperature file for withdrawal ",
    "Concentration file for withdrawal ", "Derived constituent file for withdrawal "};

// Slot of the derived quantity that is the dissolved oxygen in percent of saturation.
constexpr int kOxygenSaturationSlot = 16;

// Layouts of the lines written at the outputs, compiled before the run starts.
const Format& kValueCell = Format::get("(G8.3)");
const Format& kNoFlowLine = Format::get("(2F8.3)");
const Format& kLayerFlowLine = Format::get("(2F8.3,2I5,999F8.3:/(999F8.3))");
const Format& kDayValueLine = Format::get("(F8.3,F8.2)");
const Format& kTextsLine = Format::get("(F8.3,1000A8:/(1000A8))");

void open_withdrawal_file(int unit_number, const std::string& name) {
  open_unit(unit_number, name, OpenMode::write, OpenStatus::unknown, nullptr);
}

// The heading of the concentration (k = 2) or derived (k = 3) file of a
// file whose segment lies in waterbody w, after its title line.
void add_column_names(FormatItems& items, int k, int w) {
  items.add("    JDAY");
  if (k == 2) {
    for (int l = 1; l <= NACTIVE; ++l) items.add(CONSTNAME(CNLIST(l)));
  } else {
    for (int m = 1; m <= NDRVSEL(w); ++m) items.add(DERIVNAME(DRVSEL(m, w)));
  }
}

void write_segment_header(int j, int k) {
  const int u = WDOSEGUNIT(j, k + 1);
  const int s = WDOSEG(j);
  RecordWriter& out = work().out;
  if (k == 0) {
    out(u, "(A,I0//A)", kSegmentTitle[k], s, "    JDAY     QWD");
  } else if (k == 1) {
    out(u, "(A,I0//A)", kSegmentTitle[k], s, "    JDAY       T");
  } else {
    out.items().add(kSegmentTitle[k]).add(s);
    add_column_names(out.items(), k, waterbody_spanning_segment(s));
    out.write(u, "(A,I0//(100A))");
  }
}

void write_withdrawal_header(int jw, int k) {
  const int u = WDOUNIT(jw, k + 1);
  const int s = IWD(jw);
  RecordWriter& out = work().out;
  if (k == 0) {
    out(u, "(A,I0,A,I0//A)", kWithdrawalTitle[k], jw, " in segment ", s,
        "    JDAY     QWD  KTW  KBW     QSW     QSW     QSW     QSW     QSW-->");
  } else if (k == 1) {
    out(u, "(A,I0,A,I0//A)", kWithdrawalTitle[k], jw, " in segment ", s, "    JDAY       T");
  } else {
    out.items().add(kWithdrawalTitle[k]).add(jw).add(" in segment ").add(s);
    add_column_names(out.items(), k, waterbody_spanning_segment(s));
    out.write(u, "(A,I0,A,I0//(100A))");
  }
}

// The text of a value as the files print it: written with G8.3 into the
// 8 characters, then right-adjusted.
void value_text(Word& cell, double v) {
  work().cell(cell, kValueCell, v);
  cell = right_adjusted(cell);
}

// The spillway (kind 0) or, when none, the gate (kind 1) whose outflow
// withdrawal slot jw takes, for the gas below it; false when it takes none.
bool gas_source(int jw, int& kind, int& s) {
  for (s = 1; s <= NSPILL; ++s)
    if (SPILLWDSW(jw, s)) {
      kind = 0;
      return true;
    }
  for (s = 1; s <= NGATE; ++s)
    if (GATEWDSW(jw, s)) {
      kind = 1;
      return true;
    }
  return false;
}

// The sums of withdrawal slot jw drawn from segment i over its release
// layers: SUMQ, SUMQT, CONWORK1 (flow x concentration of every active
// constituent) and DRVWORK1 (flow x derived quantity of those selected in
// its waterbody). Returns its waterbody.
int withdrawal_sums(int jw, int i) {
  SUMQ = 0.0;
  SUMQT = 0.0;
  CONWORK1.fill(0.0);
  DRVWORK1.fill(0.0);
  const int br = WDBR(jw);
  const int jb = waterbody_holding_branch(br);
  ALTFAC = altitude_pressure_factor(ELTOP(KTSURF(jb), i) - Z(i) * BRCOS(br));
  int kind = 0, structure = 0;
  const bool gas = gas_source(jw, kind, structure);
  // (a slot whose zone has not been formed yet has no layers)
  for (int k = std::max(KTW(jw), 1); k <= std::min(KBW(jw), NLAY); ++k) {
    const double q = QSW(k, jw);
    double t = TOLD(k, i);
    SUMQ += q;
    SUMQT += t * q;
    for (int l = 1; l <= NACTIVE; ++l) {
      const int jc = CNLIST(l);
      if (jc == CIXDO && gas) {
        // The oxygen of the released layer enters the structure.
        GASBELOW = CONC(k, i, CIXDO);
        dissolved_gas_below_structure(kind, structure, t, GASBELOW);
        CONWORK1(CIXDO) += GASBELOW * q;
        const double saturation = oxygen_saturation(t, 0.0, ALTFAC, false);
        DRVWORK1(kOxygenSaturationSlot) += 100.0 * GASBELOW / saturation * q;
      } else {
        CONWORK1(jc) += CONC(k, i, jc) * q;
      }
    }
    for (int m = 1; m <= NDRVSEL(jb); ++m) {
      const int jd = DRVSEL(m, jb);
      // With a gas source the percent of saturation comes from the gas alone.
      if (jd == kOxygenSaturationSlot && gas) continue;
      DRVWORK1(jd) += DRVQTY(k, i, jd) * q;
    }
  }
  return jb;
}

// The concentration and derived-quantity lines of a file pair (units uc,
// ud) from CONLAB8 and DRVLAB8; the derived quantities are those selected
// in waterbody w.
void write_text_lines(int uc, int ud, int w) {
  RecordWriter& out = work().out;
  if (WQON) {
    FormatItems& items = out.items();
    items.add(JDAY);
    for (int l = 1; l <= NACTIVE; ++l) items.add(CONLAB8(CNLIST(l)));
    out.write(uc, kTextsLine.text());
  }
  if (DERIVON) {
    FormatItems& items = out.items();
    items.add(JDAY);
    for (int m = 1; m <= NDRVSEL(w); ++m) items.add(DRVLAB8(DRVSEL(m, w)));
    out.write(ud, kTextsLine.text());
  }
}

// The own lines of withdrawal jw (its sums formed when it flows).
void write_own_lines(int jw, int i) {
  RecordWriter& out = work().out;
  if (QWD(jw) == 0.0) {
    out(WDOUNIT(jw, 1), kNoFlowLine.text(), JDAY, QWD(jw));
    return;
  }
  const int layers = KBW(jw) - KTW(jw) + 1;
  out(WDOUNIT(jw, 1), kLayerFlowLine.text(), JDAY, SUMQ, KTW(jw), KBW(jw),
      column_part(QSW, KTW(jw), layers, jw));
  const bool flows = SUMQ != 0.0;
  out(WDOUNIT(jw, 2), kDayValueLine.text(), JDAY, flows ? SUMQT / SUMQ : 0.0);
  for (int l = 1; l <= NACTIVE; ++l) {
    const int jc = CNLIST(l);
    value_text(CONLAB8(jc), flows ? CONWORK1(jc) * CONMULT(jc) / SUMQ : 0.0);
  }
  LWB = waterbody_spanning_segment(i);
  for (int m = 1; m <= NDRVSEL(LWB); ++m) {
    const int jd = DRVSEL(m, LWB);
    value_text(DRVLAB8(jd), flows ? DRVWORK1(jd) * DRVMULT(jd) / SUMQ : 0.0);
  }
  write_text_lines(WDOUNIT(jw, 3), WDOUNIT(jw, 4), LWB);
}

// Output segment j: its withdrawals, its outlet structures, its lines.
void write_segment(int j) {
  const int i = WDOSEG(j);
  WDOWORK1(j) = 0.0;
  WDOWORK2(j) = 0.0;
  for (int jc = 1; jc <= NCONST; ++jc) CDATEWORK(jc, j) = 0.0;
  for (int jd = 1; jd <= NDERIV; ++jd) DRVDATEWORK(jd, j) = 0.0;
  DRVWORK2.fill(0.0);

  for (int jw = 1; jw <= NWDTOT; ++jw) {
    if (IWD(jw) != i) continue;
    const bool counts = WDLIST2(jw) == 0 && QWD(jw) != 0.0;
    const bool own = WDFILEON(jw);
    if (!counts && !(own && QWD(jw) != 0.0)) {
      if (own) write_own_lines(jw, i);
      continue;
    }
    const int jb = withdrawal_sums(jw, i);
    if (counts) {
      WDOWORK1(j) += SUMQ;
      WDOWORK2(j) += SUMQT;
      for (int l = 1; l <= NACTIVE; ++l) {
        const int jc = CNLIST(l);
        CDATEWORK(jc, j) += CONWORK1(jc);
      }
      for (int m = 1; m <= NDRVSEL(jb); ++m) {
        const int jd = DRVSEL(m, jb);
        DRVDATEWORK(jd, j) += DRVWORK1(jd);
      }
    }
    if (own) write_own_lines(jw, i);
  }

  for_each_waterbody([&](int w) {
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      if (DSEG(b) != i) continue;
      const double q = QOUT(b);
      WDOWORK1(j) += q;
      WDOWORK2(j) += BRSINKAUX(b) * q;
      for (int l = 1; l <= NACTIVE; ++l) {
        const int jc = CNLIST(l);
        CDATEWORK(jc, j) += CBRWORK2(jc, b) * q;
      }
      for (int k = KTSURF(w); k <= KBOT(i); ++k)
        for (int m = 1; m <= NDRVSEL(w); ++m) {
          const int jd = DRVSEL(m, w);
          DRVWORK2(jd) += DRVQTY(k, i, jd) * QOUTLAY(k, b);
        }
      for (int m = 1; m <= NDRVSEL(w); ++m) {
        const int jd = DRVSEL(m, w);
        DRVDATEWORK(jd, j) += DRVWORK2(jd);
      }
    }
  });

  // Means of the segment's outflow; sums of no flow are printed as they are
  // (zero).
  const double qs = WDOWORK1(j);
  if (qs != 0.0) WDOWORK2(j) /= qs;
  LWB = waterbody_spanning_segment(i);
  const int w = LWB;
  for (int l = 1; l <= NACTIVE; ++l) {
    const int jc = CNLIST(l);
    if (qs != 0.0) CDATEWORK(jc, j) /= qs;
    value_text(CONLAB8(jc), CDATEWORK(jc, j) * CONMULT(jc));
  }
  for (int m = 1; m <= NDRVSEL(w); ++m) {
    const int jd = DRVSEL(m, w);
    if (qs != 0.0) DRVDATEWORK(jd, j) /= qs;
    value_text(DRVLAB8(jd), DRVDATEWORK(jd, j) * DRVMULT(jd));
  }
  RecordWriter& out = work().out;
  out(WDOSEGUNIT(j, 1), kDayValueLine.text(), JDAY, qs);
  out(WDOSEGUNIT(j, 2), kDayValueLine.text(), JDAY, WDOWORK2(j));
  write_text_lines(WDOSEGUNIT(j, 3), WDOSEGUNIT(j, 4), w);
}

}  // namespace

bool withdrawal_file_written(int kind) { return kind <= 2 || (kind == 3 ? WQON : DERIVON); }

std::string withdrawal_file_name(int kind, int segment, int withdrawal) {
  std::string name = kPrefix[kind - 1] + std::to_string(segment);
  if (withdrawal > 0) name += "_" + std::to_string(withdrawal);
  return name + ".opt";
}

void open_withdrawal_files() {
  if (!WDOUTON) return;
  for (int j = 1; j <= NSEGOUT; ++j)
    for (int k = 0; k < 4; ++k) {
      if (!withdrawal_file_written(k + 1)) continue;
      open_withdrawal_file(WDOSEGUNIT(j, k + 1), withdrawal_file_name(k + 1, WDOSEG(j), 0));
      write_segment_header(j, k);
    }
  for (int jw = 1; jw <= NWDRAW; ++jw) {
    if (!WDFILEON(jw)) continue;
    for (int k = 0; k < 4; ++k) {
      if (!withdrawal_file_written(k + 1)) continue;
      open_withdrawal_file(WDOUNIT(jw, k + 1), withdrawal_file_name(k + 1, IWD(jw), jw));
      write_withdrawal_header(jw, k);
    }
  }
}

void open_blending_files() {
  RecordWriter& out = work().out;
  if (BLENDOUT) {
    open_withdrawal_file(BLENDUNIT, kBlendRatioFile);
    FormatItems& items = out.items();
    items.add("Blend ratios and withdrawal elevations for all withdrawals").add("    JDAY");
    // Each heading right-adjusted in 8 characters (A8), cut to 8 when longer.
    std::vector<std::string> texts;
    for (int jw = 1; jw <= NWDRAW; ++jw)
      for (const char* prefix : {"QWD_", "RATIO_", "EWD_"})
        texts.push_back(prefix + std::to_string(jw));
    for (const std::string& t : texts) items.add(t);
    out.write(BLENDUNIT, "(A//(100A8))");
  }
  if (AVOIDON) {
    const int u = AVOIDUNIT;
    open_withdrawal_file(u, kAvoidanceLogFile);
    out(u, "(A//A//A/A)", "Log of actions taken to enforce avoidance rules.",
        "The rules are as follows:", " Rule   Withdrawal",
        "Number    Group     Constituent                                   Min/Max  Threshold");
    for (int r = 1; r <= NAVRULE; ++r) {
      out(u, "(I4,A,$)", r, "    ");
      if (AVGROUP(r) <= 0)
        out(u, "(A,$)", "   All      ");
      else
        out(u, "(I5,A,$)", AVGROUP(r), "       ");
      const int x = AVINDEX(r);
      const bool regular = AVKIND(r) == " REGULAR";
      const Text<43>& title = regular ? CONTITLE(x) : DRVTITLE(x);
      std::string_view t = title.trimmed();
      t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
      const double limit = AVLIMIT(r) * (regular ? CONMULT(x) : DRVMULT(x));
      out(u, "(A,A,5X,F0.4)", Text<43>(t), AVMINMAX(r), limit);
    }
    out(u, "(/A)", "    JDAY  ACTION");
  }
}

void write_withdrawal_files() {
  for (int j = 1; j <= NSEGOUT; ++j) write_segment(j);
}

}  // namespace veldra
