/*
 * Prints the snapshot listing of one waterbody as a sequence of records edited by Fortran-style
 * formats. The full report takes its waterbody from the global LWB, which the caller must set
 * first, and hands it to one section function after another; that order is the order on the page,
 * with the cell tables last. All sections share one static work space, so what a section gathers
 * must be written before the next one gathers its own. Several loops run on the globals LBR and
 * LCN and leave them changed. The closing run statistics take the waterbody as an argument
 * instead.
 */
#include "main/outputs/snapshot_listing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.hpp"
#include "core/units.hpp"
#include "main/setup/initial_state.hpp"
#include "output/record_writer.hpp"
#include "output/snapshot_tables.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Work space kept from one report to the next (no allocation once grown).
struct Listing {
  // Values added through items() wait here until a write() edits them, so an add without its write
  // would leak into the next record.
  RecordWriter out;
  std::vector<int> numbers;  // layer numbers, or layer pairs, of one record
  std::string control;       // a printer control record
};

// One instance serves every report of the run, built at the first call. Views and references into
// it hold only until the next function refills the same member.
Listing& work() {
  static Listing l;
  return l;
}

// The hours of a day count past its whole days.
double hours_of(double day) { return (day - static_cast<double>(whole(day))) * 24.0; }

// 100 x error / base, 0 when the base is 0.
double percent(double error, double base) { return base != 0.0 ? 100.0 * error / base : 0.0; }

// The layer numbers top..bottom in `numbers`.
std::span<const int> layers(Listing& l, int top, int bottom) {
  // The result is a view of l.numbers, not a copy, so it has to be written before the next refill.
  // With bottom above top the loop adds nothing and the span is empty.
  l.numbers.clear();
  for (int k = top; k <= bottom; ++k) l.numbers.push_back(k);
  return std::span<const int>(l.numbers.data(), l.numbers.size());
}

// Printer control texts, ESC being the escape character PRTESCAPE.
enum class Control { page_setup, table_setup };

// Rebuilds l.control and returns a reference to it, so a second call overwrites the text of the
// first. PRINTII is tested before PRINTIII and wins if both are set.
const std::string& control_text(Listing& l, Control which) {
  const char esc = PRTESCAPE.c[0];
  std::string& s = l.control;
  s.clear();
  // Each sequence needs its own leading escape character, so texts are added through this helper
  // rather than appended directly.
  auto seq = [&](std::string_view text) {
    s += esc;
    s += text;
  };
  if (which == Control::table_setup) {
    seq(PRINTII ? "&l1o4.8C" : "&l1o4e4.8C");
    seq("&a8L");
  } else if (PRINTII) {
    seq("E");
    seq("(s16.66H");
    seq("(10U");
    seq("&a8L");
    seq("&l7E");
  } else if (PRINTIII) {
    seq("E");
    seq("&l6.0C");
    seq("(s0p16.67h8.5v0s0b0T");
    seq("(10U");
    seq("&a8L");
    seq("&l7E");
  } else {
    // The remaining case is PRINTIV; the callers get here only after printer_control() has found
    // one of the three switches set.
    seq("E");
    seq("&l6.0c7E");
    seq("(s0p16.67h8.5v0s0b0T");
    seq("(10U");
    seq("&a8L");
  }
  return s;
}

bool printer_control() { return PRINTII || PRINTIII || PRINTIV; }

// Day counts go out as two items, the whole days and the hours left over: day 123.75 prints as 123
// days and 18.00 hours. The arguments must keep the order of the edit descriptors.
void time_parameters(Listing& l, int u, int w) {
  l.out(u,
        "(/1X,A/3X,'Gregorian date      [GDAY] =',A19,1X,I0,', ',I0"
        "/3X,'Julian date         [JDAY] =',I10,' days',F6.2,' hours'"
        "/3X,'Elapsed time      [ELTMJD] =',I10,' days',F6.2,' hours'"
        "/3X,'Timestep             [DLT] =',I10,' sec'"
        "/5X,'at location  [KLOC,ILOC] = (',I0,',',I0,')'"
        "/3X,'Minimum timestep  [MINDLT] =',I10,' sec '"
        "/3X,'  at Julian day    [JDMIN] =',I10,' days',F6.2,' hours'"
        "/3X,'  at location  [KMIN,IMIN] = (',I0,',',I0,')')",
        "Time Parameters", MONTHNAME, DAYOFMON, CALYEAR, whole(JDAY), hours_of(JDAY), whole(ELTMJD),
        hours_of(ELTMJD), whole(DLTHEAD), KLOC, ILOC, whole(MINDLT), whole(JDMIN), hours_of(JDMIN),
        KMIN, IMIN);
  // The limiting location is a record of its own because it is printed only for waterbodies with
  // LIMSTEPON set.
  if (LIMSTEPON(w))
    l.out(u, "(3X,'Limiting timestep'/3X,'  at location  [KLIM,ILIM] = (',I0,',',I0,')')", KLIM,
          ILIM);
  l.out(u,
        "(3X,'Average timestep   [DLTAV] =',I10,' sec'/3X,'Number of iterations [NIT] =',I10"
        "/3X,'Number of violations  [NV] =',I10/)",
        whole(DLTAV), NIT, NV);
}

void meteorology(Listing& l, int u, int w) {
  // The calculated values of the waterbody's own surface: the downstream
  // segment of its first branch.
  const int s = DSEG(BRFIRST(w));
  l.out(u, "(1X,A)", "Meteorological Parameters");
  l.out(u,
        "(3X,'Input'/3X,'  Air temperature          [TAIR] =',F9.2,1X,A"
        "/3X,'  Dewpoint temperature     [TDEW] =',F9.2,1X,A"
        "/3X,'  Wind direction            [PHI] =',F9.2,' rad'"
        "/3X,'  Cloud cover             [CLOUD] =',F9.2/3X,'  Calculated'"
        "/5X,'  Equilibrium temperature    [ET] =',F9.2,1X,A"
        "/5X,'  Surface heat exchange    [CSHE] =',E9.2,' m/sec'"
        "/5X,'  Net short wave radiation [SRON] =',E9.2,1X,A,' W/m^2'/)",
        TAIR(w), CELSIUSTXT, TDEW(w), CELSIUSTXT, PHI(w), CLOUD(w), ET(s), CELSIUSTXT, CSHE(s),
        SRON(w), CELSIUSTXT);
}

// Three blocks follow each other: branch inflows, distributed tributaries and tributaries. The
// first two are limited to the branches of w; the tributary block does not look at w.
void inflows(Listing& l, int u, int w) {
  l.out(u, "(1X,A/3X,A)", "Inflows", "Upstream inflows");
  for (LBR = BRFIRST(w); LBR <= BRLAST(w); ++LBR) {
    const int b = LBR;
    if (!QINON(b)) continue;
    l.out(u,
          "(5X,'Branch ',I0/5X,'  Layer       [KQIN] = ',I0,'-',I0"
          "/5X,'  Inflow       [QIN] =',F8.2,' m^3/sec'/5X,'  Temperature  [TIN] =',F8.2,1X,A)",
          b, KTQIN(b), KBQIN(b), QIN(b), TIN(b), CELSIUSTXT);
  }
  for (LBR = BRFIRST(w); LBR <= BRLAST(w); ++LBR) {
    const int b = LBR;
    if (!DTRON(b)) continue;
    // This heading stands inside the loop, so it is repeated for each branch with a distributed
    // tributary.
    l.out(u, "(/3X,'Distributed Tributaries')");
    l.out(u,
          "(5X,'Branch ',I0/5X,'  Inflow      [QDTR] =',F8.2,' m^3/sec'"
          "/5X,'  Temperature [TDTR] =',F8.2,1X,A)",
          b, QDTR(b), TDTR(b), CELSIUSTXT);
  }
  if (ANYTRIB) {
    // The count is held to the smallest extent of the five arrays listed below, so that no row
    // reads past its array when NTRTOT is larger.
    const int n = std::min({NTRTOT, static_cast<int>(ITR.extent(1)),
                            static_cast<int>(TRKTOP.extent(1)), static_cast<int>(TRKBOT.extent(1)),
                            static_cast<int>(QTR.extent(1)), static_cast<int>(TTR.extent(1))});
    // The leading colon ends the format when there are no values, so an empty list prints no
    // heading. Beyond 11 values the last group repeats from column 25: 25 tributaries give lines
    // of 11, 11 and 3.
    l.out(u, "(:/3X,'Tributaries'/5X,'Segment     [ITR] =',11I8:/(T25,11I8))", list_part(ITR, 1, n));
    // Top and bottom layers are interleaved because each I3,'-',I3 group takes two numbers: layers
    // 3 and 7 become one entry, and 11 entries use 22 numbers.
    l.numbers.clear();
    for (int j = 1; j <= n; ++j) {
      l.numbers.push_back(TRKTOP(j));
      l.numbers.push_back(TRKBOT(j));
    }
    l.out(u, "(:5X,'Layer      [KTWB] = ',11(I3,'-',I3,2X):/(T25,11(I0,'-',I0)))",
          std::span<const int>(l.numbers));
    l.out(u, "(:5X,'Inflow      [QTR] =',11F8.2:/(T25,11F8.1))", list_part(QTR, 1, n));
    l.out(u, "(:5X,'Temperature [TTR] =',11F8.2:/(T25,11F8.1))", list_part(TTR, 1, n));
  }
}

void outflows(Listing& l, int u, int w) {
  l.out(u, "(/1X,'Outflows')");
  const int kt = KTSURF(w);
  for (LBR = BRFIRST(w); LBR <= BRLAST(w); ++LBR) {
    const int b = LBR;
    if (!STRON(b)) continue;
    l.out(u, "(3X,'Structure outflows [QSTR]'/3X,'  Branch ',I0,' = ',11F8.2:/(T16,11F8.2))", b,
          column_part(QSTR, 1, NSTRTOT(b), b));
    // The layer range runs from the surface layer of the waterbody to the bottom of the branch's
    // downstream segment, capped at NLAY. Both rows below use it, so with kt 5 and kb 9 five layer
    // numbers stand above five outflows.
    const int kb = std::min(KBOT(DSEG(b)), NLAY);
    l.out(u,
          "(:/3X,'Total outflow [QOUT] =',F8.2,' m^3/s'/5X,'Outlets'"
          "/5X,'  Layer             [KOUT] =',12I7:/(33X,12I7))",
          QOUT(b), layers(l, kt, kb));
    l.out(u, "(:7X,'Outflow (m^3/sec) [QOUT] =',12F7.2:/(33X,12F7.2))",
          column_part(QOUTLAY, kt, kb - kt + 1, b));
  }
  // Withdrawals must stay the last block, since this return skips the rest of the function.
  if (!ANYWDRAW) return;
  // As for the tributaries, the count is capped by the array extents; in QSW the withdrawal is the
  // second index.
  const int nwd = std::min({NWDTOT, static_cast<int>(QWD.extent(1)), static_cast<int>(IWD.extent(1)),
                            static_cast<int>(WDBR.extent(1)), static_cast<int>(QSW.extent(2))});
  for (int jw = 1; jw <= nwd; ++jw) {
    const int b = WDBR(jw);
    // A withdrawal upstream of the active part of its branch is listed at the current upstream
    // segment: with CUS 4 and IWD 2 it shows 4. A branch number outside 1 to NBRAN must not index
    // CUS, so IWD is then printed as it is.
    const int segment = b >= 1 && b <= NBRAN ? std::max(CUS(b), IWD(jw)) : IWD(jw);
    l.out(u,
          "(:5X,'Withdrawals'/5X,'  Segment            [IWD] =',I7"
          "/5X,'  Outflow (m^3/sec)  [QWD] =',F7.2)",
          segment, QWD(jw));
    if (QWD(jw) != 0.0) {
      // The limits are clamped to 1 to NLAY before they index the columns of QSW.
      const int top = std::max(KTW(jw), 1);
      const int bottom = std::min(KBW(jw), NLAY);
      l.out(u, "(5X,'  Layer              [KWD] =',12I7/(33X,12I7))", layers(l, top, bottom));
      l.out(u, "(:5X,'  Outflow (m^3/sec)  [QSW] =',12F7.2/(33X,12F7.2))",
            column_part(QSW, top, bottom - top + 1, jw));
    } else {
      // Without items the format stops at its first I7, so only the label appears. The outflow
      // line after it gets the single value QWD, which is zero in this branch.
      l.out(u, "(5X,'  Layer              [KWD] =',12I7/(33X,12I7))");
      l.out(u, "(:5X,'  Outflow (m^3/sec)  [QSW] =',12F7.2/(33X,12F7.2))", QWD(jw));
    }
  }
}

// One block of inflow concentrations: the heading with the item, then per
// listed constituent its label (18 characters), value and unit.
void concentrations(Listing& l, int u, std::string_view layout, int item,
                    const Array<int, 2>& list, int count, const Array<double, 2>& values) {
  // The items must follow the layout: the item number once, then label, value and unit for each
  // constituent. The last group of the layout repeats, which puts each constituent on its own
  // line.
  FormatItems& items = l.out.items();
  items.add(item);
  for (int j = 1; j <= count; ++j) {
    const int cn = list(j, item);
    // The view has a fixed length of 18 characters, so the label is taken with its padding and no
    // terminator is looked for.
    items.add(std::string_view(CONLABEL(cn).c, 18)).add(values(cn, item)).add(CONCUNIT(cn));
  }
  l.out.write(u, layout);
}

void inflow_concentrations(Listing& l, int u, int w) {
  // The '1' falls in column one, where Fortran carriage control reads it as a new page.
  l.out(u, "(/'1',A)", "Constituent Inflow Concentrations");
  for (LBR = BRFIRST(w); LBR <= BRLAST(w); ++LBR)
    if (QINON(LBR) && CINNCON(LBR) > 0)
      concentrations(l, u, "(3X,'Branch ',I0,' [CIN]'/(5X,A,T25,'=',F9.3,1X,A))", LBR, CINSW,
                     CINNCON(LBR), CIN);
  // This loop is not limited to w, so tributaries are listed whichever waterbody is being
  // reported.
  for (int jt = 1; jt <= NTRIB; ++jt)
    if (CTRNCON(jt) > 0)
      concentrations(l, u, "(3X,'Tributary ',I0,' [CTR]'/(5X,A,T25,'=',F9.3,1X,A))", jt, CTRSW,
                     CTRNCON(jt), CTR);
  for (LBR = BRFIRST(w); LBR <= BRLAST(w); ++LBR)
    if (DTRON(LBR) && CDTNCON(LBR) > 0)
      concentrations(l, u, "(3X,'Distributed tributary ',I0,' [CDT]'/(5X,A,T25,'=',F9.3,1X,A))",
                     LBR, CDTSW, CDTNCON(LBR), CDT);
}

// Evaporation rate of branch b, m/s: its evaporation over its surface area.
double evaporation_rate(int b) {
  // Sums width times length over the active segments, each at its own surface layer. If no segment
  // is active the area stays 0 and the rate is given as 0 instead of dividing.
  double area = 0.0;
  for (int i = CUS(b); i <= DSEG(b); ++i) area += BWIDTH(KTSEG(i), i) * SEGLEN(i);
  return area > 0.0 ? BREVAP(b) / area : 0.0;
}

void surface_calculations(Listing& l, int u, int w) {
  if (!EVAPON(w) && !PRECIPON(w)) return;
  l.out(u, "(/'Surface calculations')");
  if (EVAPON(w)) {
    // All branches are gathered first and written by one call; the repeating group of the format
    // then gives each its line. The same pattern is used for the other lists here and in
    // geometry().
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) l.out.items().add(b).add(evaporation_rate(b));
    l.out.write(u, "(3X,'Evaporation rate [EV]'/(:3X,'  Branch ',I0,' =',F0.4,' m/s'))");
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) l.out.items().add(b).add(VOLEV(b));
    l.out.write(u, "(3X,'Cumulative evaporation [VOLEV]'/(:3X,'  Branch ',I0,' = ',F0.2,' m^3'))");
  }
  if (PRECIPON(w)) {
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) l.out.items().add(b).add(PRFLOWBR(b));
    l.out.write(u, "(3X,'Precipitation [PR]'/(3X,'  Branch ',I0,' =',F8.2/))");
  }
}

void head_boundaries(Listing& l, int u, int w) {
  if (!HEADEXTWB(w)) return;
  l.out(u, "(/1X,'External head boundary elevations'/)");
  for (LBR = BRFIRST(w); LBR <= BRLAST(w); ++LBR) {
    const int b = LBR;
    // The two ends are tested separately, so a branch with external heads at both prints two
    // entries.
    if (UHEADEXT(b))
      l.out(u, "(3X,'Branch ',I0/5X,'Upstream elevation   [ELUH] =',F8.3,' m')", b, ELUH(b));
    if (DHEADEXT(b))
      l.out(u, "(3X,'Branch ',I0/5X,'Downstream elevation [ELDH] =',F8.3,' m')", b, ELDH(b));
  }
}

void balances(Listing& l, int u, int w) {
  if (VOLBALON(w)) {
    l.out(u, "(/'Water Balance')");
    // The waterbody percentage is taken ready-made from VOLPCTERR, whereas the branches below
    // compute theirs.
    l.out(u,
          "(3X,'Waterbody ',I0/3X,'  Spatial change  [VOLSR]  = ',E15.8,' m^3'"
          "/3X,'  Temporal change [VOLTR]  = ',E15.8,' m^3'"
          "/3X,'  Volume error             = ',E15.8,' m^3'"
          "/3X,'  Percent error            = ',E15.8,' %')",
          w, VOLSR(w), VOLTR(w), VOLTR(w) - VOLSR(w), VOLPCTERR(w));
    for (LBR = BRFIRST(w); LBR <= BRLAST(w); ++LBR) {
      const int b = LBR;
      // Temporal minus spatial change, relative to the spatial one: VOLSBR 2000 and VOLTBR 1990
      // give an error of -10 and -0.5 percent.
      const double error = VOLTBR(b) - VOLSBR(b);
      l.out(u,
            "(3X,'Branch ',I0/3X,'  Spatial change  [VOLSBR] = ',E15.8,' m^3'"
            "/3X,'  Temporal change [VOLTBR] = ',E15.8,' m^3'"
            "/3X,'  Volume error             = ',E15.8,' m^3'"
            "/3X,'  Percent error            = ',E15.8,' %')",
            b, VOLSBR(b), VOLTBR(b), error, percent(error, VOLSBR(b)));
    }
  }
  if (HEATBALON(w)) {
    // The energies are held as temperature times volume; 4184 gives kJ.
    constexpr double kJ = 4184.0;
    l.out(u, "(/1X,'Energy Balance'/)");
    // The energy error is spatial minus temporal, the reverse of the water and mass sections. The
    // percentage leaves out the kJ factor because it would cancel.
    l.out(u,
          "(3X,'Waterbody ',I0/3X,'  Spatially integrated energy   [ESR] = ',E15.8,' kJ'"
          "/3X,'  Temporally integrated energy  [ETR] = ',E15.8,' kJ'"
          "/3X,'  Energy error                        = ',E15.8,' kJ'"
          "/3X,'  Percent error                       = ',E15.8,' %')",
          w, kJ * ESR(w), kJ * ETR(w), kJ * (ESR(w) - ETR(w)), percent(ESR(w) - ETR(w), ESR(w)));
    for (LBR = BRFIRST(w); LBR <= BRLAST(w); ++LBR) {
      const int b = LBR;
      l.out(u, "(3X,'Branch ',I0)", b);
      l.out(u,
            "(3X,'  Spatially integrated energy  [ESBR] = ',E15.8,' kJ'"
            "/3X,'  Temporally integrated energy [ETBR] = ',E15.8,' kJ'"
            "/3X,'  Energy error                        = ',E15.8,' kJ'"
            "/3X,'  Percent error                       = ',E15.8,' %')",
            kJ * ESBR(b), kJ * ETBR(b), kJ * (ESBR(b) - ETBR(b)),
            percent(ESBR(b) - ETBR(b), ESBR(b)));
    }
  }
  if (MASSBALON(w)) {
    l.out(u, "(/1X,'Mass Balance'/)");
    for (LBR = BRFIRST(w); LBR <= BRLAST(w); ++LBR) {
      const int b = LBR;
      l.out(u, "(3X,'Branch ',I0)", b);
      for (LCN = 1; LCN <= NACTIVE; ++LCN) {
        // LCN counts positions in the list of active constituents; CNLIST turns the position into
        // the constituent number that indexes the arrays.
        const int cn = CNLIST(LCN);
        // The spatial mass s is the base of the percentage, so a constituent with s equal to 0
        // shows 0 percent even when its mass error is not 0.
        const double s = CMBRS(cn, b), t = CMBRT(cn, b);
        l.out(u,
              "(5X,A/5X,'  Spatially integrated mass  [CMBRS] = ',E15.8,1X,A"
              "/5X,'  Temporally integrated mass [CMBRT] = ',E15.8,1X,A"
              "/5X,'  Mass error                         = ',E15.8,1X,A"
              "/5X,'  Percent error                      = ',E15.8,' %')",
              CONLABEL(cn), s, CONMUNIT(cn), t, CONMUNIT(cn), t - s, CONMUNIT(cn),
              percent(t - s, s));
      }
    }
  }
}

void geometry(Listing& l, int u, int w) {
  l.out(u, "(/1X,A/3X,'Surface layer [KT] = ',I0/3X,'Elevation   [ELKT] =',F10.3,' m')", "Geometry",
        KTSURF(w), ELKT(w));
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) l.out.items().add(b).add(CUS(b));
  l.out.write(u, "(/3X,'Current upstream segment [CUS]'/(3X,'  Branch ',I0,' = ',I0))");
}

}  // namespace

void write_snapshot_printer_setup() {
  if (!printer_control()) return;
  Listing& l = work();
  const std::string& text = control_text(l, Control::page_setup);
  // A '+' in column one is the carriage control for staying on the current line; for PRINTIV the
  // text goes out without it.
  l.out(SNAPUNIT(LWB), PRINTIV ? "(A)" : "('+',A)", text);
}

void write_snapshot_file() {
  Listing& l = work();
  const int w = LWB;
  const int u = SNAPUNIT(w);

  // The 11 title lines are passed as one range starting at HEADLN(1), and the group (1X,A72)
  // repeats once for each.
  l.out.items().add_range(&HEADLN(1), 11);
  l.out.write(u, "('VELDRA V3.1'/(1X,A72))");
  time_parameters(l, u, w);
  meteorology(l, u, w);
  inflows(l, u, w);
  outflows(l, u, w);
  if (WQON) inflow_concentrations(l, u, w);
  surface_calculations(l, u, w);
  head_boundaries(l, u, w);
  balances(l, u, w);
  geometry(l, u, w);

  // The cell tables are bracketed by control records: the table setup before them and the page
  // setup after them, so that later output starts from the page settings again.
  if (printer_control()) l.out(u, "(A)", control_text(l, Control::table_setup));
  snapshot_cell_tables(JDAY, SNAPFIRST(w), SNAPNSEG(w), SNAPKBOTMAX(w), SNAPSEG, SNAPSKIP.slice(w),
                       NSNAPSKIP(w));
  if (printer_control()) l.out(u, "(A)", control_text(l, Control::page_setup));
}

void write_snapshot_run_statistics(int w) {
  // The clock is stamped before its text is fetched, and CPUEND is set here for the runtime on the
  // last line.
  stamp_run_clock();
  CPUEND = cpu_seconds();

  const Text<20> clock = run_clock_text();
  char when[64];
  // The precision limits the copy to the 20 characters of the clock text, so it needs no
  // terminator; with the 22 characters in front the result fits the buffer.
  std::snprintf(when, sizeof when, "Normal termination at %.20s", clock.c);

  RecordWriter& out = work().out;
  const int u = SNAPUNIT(w);
  out(u, "(/A/)", std::string_view(when));
  out(u, "(A)", "Runtime statistics");
  out(u, "(2(A,I0))", "  Grid                 = ", NSEG, " x ", NLAY);
  out(u, "(A,I0)", "  Maximum active cells = ", NCELLMAX);
  out(u, "(A,I0)", "  Minimum active cells = ", NCELLMIN);
  // The format allows three pairs but only two are given; it stops at the third A without printing
  // anything more.
  out(u, "(3(A,F0.1))", "  Segment lengths, m   = ", SEGLENMIN, "-", SEGLENMAX);
  out(u, "(3(A,F0.1))", "  Layer heights, m     = ", LAYHMIN, "-", LAYHMAX);
  out(u, "(A)", "  Timestep");
  out(u, "(A,I0)", "    Total iterations   = ", NIT);
  // In the percentage that follows, 100.0 comes first so that the division is not done in
  // integers: 5 violations in 200 iterations give 2.50.
  out(u, "(A,I0)", "    # of violations    = ", NV);
  // A run of no step has no violations to count.
  out(u, "(A,F0.2)", "    % violations       = ", NIT > 0 ? 100.0 * NV / NIT : 0.0);
  out(u, "(A,I0,A)", "    Average timestep   = ", whole(DLTAV), " sec");
  out(u, "(A,I0,A,F0.2,A)", "  Simulation time      = ", whole(ELTMJD), " days ", hours_of(ELTMJD),
      " hours");
  // The difference of the two processor times is in seconds and is printed in minutes: 150 s shows
  // as 2.50.
  out(u, "(A,F0.2,A)", "  Total cpu runtime    = ", (CPUEND - CPUSTART) / 60.0, " min");
}

}  // namespace veldra
