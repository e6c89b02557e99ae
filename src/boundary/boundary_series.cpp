/*
 * Reads the time-varying input files one record ahead and keeps the values that hold at day JDAY.
 * For most files the record in force sits in a LAST array and the one after it in a NEXT array,
 * each with its day, and the model's own arrays get the value to use. open_boundary_series comes
 * first: it checks the run description, allocates, then reads two records of each series that
 * carries values. advance_boundary_series moves on the records that JDAY has reached and reports
 * the earliest day still to come. interpolate_boundary_series then blends LAST and NEXT for the
 * items switched to interpolation; the others step from record to record.
 */
#include "boundary/boundary_series.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "boundary/boundary_state.hpp"
#include "core/fatal.hpp"
#include "core/fields.hpp"
#include "core/units.hpp"
#include "physics/surface_heat.hpp"
#include "state/model_state.hpp"

namespace veldra {
namespace {

constexpr int kHeaderLines = 3;
constexpr int kWrappedPerLine = 9;
constexpr int kShadeColumns = 29;
constexpr int kTopoSectors = 18;
constexpr double kShortWaveFactor = 0.94;  // share of the short-wave value kept

// ---------------------------------------------------------------------------
// Checks of the run description that the reads and loops below rely on. The
// start-up stages produce consistent values; anything else would make the
// reads run past their arrays.

[[noreturn]] void description_error(const std::string& what) {
  fatal_input("Fatal error: time-varying inputs: " + what);
}

// Both bounds are allowed values. When high is below low nothing passes, so a count of at least 1
// is refused if its upper limit is 0.
void check_range(int value, int low, int high, const std::string& what) {
  if (value < low || value > high)
    description_error(what + " is " + std::to_string(value) + ", outside " +
                      std::to_string(low) + ".." + std::to_string(high));
}

void check_list(const Array<int, 2>& list, const Array<int, 1>& count, int item,
                const char* name) {
  const std::string where = std::string(name) + " of item " + std::to_string(item);
  // The count is checked before the entries because the loop below uses it as its bound. The
  // entries later index arrays that have NCONST rows.
  check_range(count(item), 0, NCONST, "the number of columns " + where);
  for (int i = 1; i <= count(item); ++i)
    check_range(list(i, item), 1, NCONST, "column " + std::to_string(i) + " " + where);
}

void check_run_description() {
  for (int w = 1; w <= NWBOD; ++w) {
    // BRFIRST is checked first because it is the lower bound for BRLAST. Together they give every
    // waterbody at least one branch and keep the branch loops inside 1..NBRAN.
    check_range(BRFIRST(w), 1, NBRAN, "BRFIRST(" + std::to_string(w) + ")");
    check_range(BRLAST(w), BRFIRST(w), NBRAN, "BRLAST(" + std::to_string(w) + ")");
    // Written as a negated comparison so that a NaN height is refused too.
    if (!(WBR18I(w) > 1.0 / kInverseRoughness))
      description_error("waterbody " + std::to_string(w) +
                        ": the wind measurement height WBR18I must be above 0.003 m");
  }
  for (int b = 1; b <= NBRAN; ++b) {
    check_range(USEG(b), 1, NSEG, "USEG(" + std::to_string(b) + ")");
    check_range(DSEG(b), USEG(b), NSEG, "DSEG(" + std::to_string(b) + ")");
    if (STRON(b) && NSTRBR(b) > 0) {
      // QSTRLAST and QSTRNEXT get MXBSTR rows in allocate_state, so a larger structure count would
      // write past them. QSTR is not allocated there, hence the check of its extents.
      check_range(NSTRBR(b), 1, MXBSTR, "NSTRBR(" + std::to_string(b) + ")");
      if (QSTR.extent(1) < MXBSTR || QSTR.extent(2) < NBRAN)
        description_error("the outlet-structure outflows QSTR are not created");
    }
    // The bottom layer of the end segment decides how many profile values a record holds
    // (derive_switches), so it is checked for the ends that have an external head.
    if (UHEADEXT(b)) check_range(KBOT(USEG(b)), 0, NLAY, "KBOT at USEG(" + std::to_string(b) + ")");
    if (DHEADEXT(b)) check_range(KBOT(DSEG(b)), 0, NLAY, "KBOT at DSEG(" + std::to_string(b) + ")");
    // Without WQON the concentration files are not opened and these lists are not used, so they
    // are not checked either.
    if (WQON) {
      check_list(CINSW, CINNCON, b, "CINSW");
      check_list(CDTSW, CDTNCON, b, "CDTSW");
      check_list(CPRSW, PRCNCON, b, "CPRSW");
    }
  }
  if (WQON) {
    for (int t = 1; t <= NTRIB; ++t) check_list(CTRSW, CTRNCON, t, "CTRSW");
    check_range(NACTIVE, 0, NCONST, "NACTIVE");
    for (int i = 1; i <= NACTIVE; ++i) check_range(CNLIST(i), 1, NCONST, "CNLIST entry");
  }
  if (NWDRAW > 0) {
    // The group arrays NEXT and LAST of this module are allocated with NWDRAW entries, which is
    // why there may not be more groups than withdrawals.
    check_range(NBLENDG, 1, NWDRAW, "the number of blending groups NBLENDG");
    for (int j = 1; j <= NWDRAW; ++j)
      check_range(WDGROUP(j), 1, NBLENDG, "the blending group of withdrawal " + std::to_string(j));
    // The members are used as indices of QWD and RATIO when a group outflow is interpolated, and
    // WDGROUP as an index of QGRP when a record is taken.
    for (int g = 1; g <= NBLENDG; ++g) {
      check_range(GRPNMEM(g), 0, NWDRAW, "the member count of blending group " + std::to_string(g));
      for (int m = 1; m <= GRPNMEM(g); ++m)
        check_range(GRPMEM(m, g), 1, NWDRAW, "a member of blending group " + std::to_string(g));
    }
  }
  if (QTR.extent(1) < NTRIB || QWD.extent(1) < NWDRAW)
    description_error("the tributary or withdrawal arrays are shorter than their counts");
}

// ---------------------------------------------------------------------------
// Records

// The entry of BNDDAYBEFORE of the file on a unit (0: none).
index_t day_entry(int unit_number) {
  // If BNDFIRSTUNIT were 100, unit 100 would give entry 1 and unit 104 entry 5. For a unit outside
  // the table the result is 0 and record_day skips its order check.
  const index_t i = unit_number - BNDFIRSTUNIT + 1;
  return i >= 1 && i <= BNDDAYBEFORE.extent(1) ? i : 0;
}

// The day of a record, just read from `line` of u: refused when it lies
// before the day of the file's record before it (equal days are a step).
double record_day(const Unit& u, int unit_number, std::string_view line) {
  const double day = field_real(u, line, 1);
  if (const index_t i = day_entry(unit_number)) {
    if (day < BNDDAYBEFORE(i))
      u.fail("columns 1-8: the day " + shortest_text(day) + " is before the day " +
             shortest_text(BNDDAYBEFORE(i)) +
             " of the record before it (the days of a file must not go backwards)");
    // Stored only after the comparison, so that the next record is measured against this one.
    BNDDAYBEFORE(i) = day;
  }
  return day;
}

// Opens an input file on unit c (which then moves on), keeps the unit number
// and skips the header lines.
Unit& open_input(int& c, const FileName& name, int& unit_field) {
  Unit& u = open_named_file(c, name, OpenMode::read, OpenStatus::old);
  // The unit number and the day entry both have to be taken from c before it moves on to the next
  // file.
  unit_field = c;
  // Clears the day left by an earlier use of this entry, so that the first record of the file is
  // not compared with it.
  if (const index_t i = day_entry(c)) BNDDAYBEFORE(i) = kNoDayBefore;
  ++c;
  u.skip_lines(kHeaderLines);
  return u;
}

// A single-line record: the day, then value i (1..n) in columns 8i+1..8i+8.
template <class Put>
void read_single(int unit_number, double& day, int n, Put&& put) {
  Unit& u = unit(unit_number);
  const std::string_view line = u.read_line();
  day = record_day(u, unit_number, line);
  // With fields of 8 columns, value 1 starts in column 9 and value 6 in column 49. For n = 0 the
  // line is still consumed and its day taken.
  for (int i = 1; i <= n; ++i) put(i, field_real(u, line, kFieldWidth * i + 1));
}

// A wrapped record of n >= 1 values: the day and up to 9 values on the first
// line, then continuation lines of an ignored label and up to 9 values.
template <class Put>
void read_wrapped(int unit_number, double& day, int n, Put&& put) {
  Unit& u = unit(unit_number);
  int i = 0;
  bool first = true;
  // A record of 24 values takes three lines with 9, 9 and 6 values; one of 9 values takes a single
  // line, since i has then reached n. The body runs before the test, so n = 0 would still consume
  // a line: callers must not come here without values.
  do {
    const std::string_view line = u.read_line();
    if (first) day = record_day(u, unit_number, line);
    first = false;
    for (int k = 0; k < kWrappedPerLine && i < n; ++k)
      put(++i, field_real(u, line, kFieldWidth * (k + 1) + 1));
  } while (i < n);
}

void read_scalar(int unit_number, double& day, double& value) {
  read_single(unit_number, day, 1, [&value](int, double v) { value = v; });
}

// A concentration record: column i belongs to constituent list(i, item).
void read_listed(int unit_number, double& day, const Array<int, 2>& list,
                 const Array<int, 1>& count, int item, const Array<double, 2>& next) {
  // The file holds only the listed constituents, in list order. With a list of 3 and 7, the first
  // value goes to next(3, item) and the second to next(7, item); other rows keep what they had.
  // The const on the array does not make its elements read-only.
  read_single(unit_number, day, count(item),
              [&](int i, double v) { next(list(i, item), item) = v; });
}

// A profile record: value j is layer j + 1 of the boundary column.
void read_profile(int unit_number, double& day, int nval, const Array<double, 2>& next, int b) {
  // Row 1 is skipped. A bottom layer of 10 gives nval = 9, and the values fill rows 2 to 10.
  read_wrapped(unit_number, day, nval, [&](int j, double v) { next(j + 1, b) = v; });
}

// A group of profile blocks, one per constituent with a block; the day of the
// last block stands.
void read_profile_blocks(int unit_number, double& day, int nval, const Array<double, 3>& next,
                         int b) {
  // Each block is a wrapped record with a day of its own, and record_day compares it with the
  // block before it as well. With no blocks nothing is read and day stays as it was, which would
  // keep advance_file looping on a due file; open_head therefore marks such a file as never due.
  for (int j = 1; j <= NHCBLOCK; ++j) {
    const int c = HCBLOCKCN(j);
    read_wrapped(unit_number, day, nval, [&](int k, double v) { next(k + 1, c, b) = v; });
  }
}

void read_shelter(double& day) {
  read_wrapped(SHELTERUNIT, day, NSEG, [](int i, double v) { SHELTERNEXT(i) = v; });
}

// Only the coming record is stored, with no LAST copy, so the sheltering changes in steps and is
// not interpolated.
void take_shelter() {
  for (int i = 1; i <= NSEG; ++i) WINDSHELT(i) = SHELTERNEXT(i);
}

void read_meteo(int w, double& day) {
  const bool short_wave = SRONREAD(w);
  // The sixth column is read only when the waterbody takes its short-wave radiation from the file.
  // The factor is applied here, once, so the stored and interpolated values already include it:
  // 500 in the file becomes 470.
  read_single(METEOUNIT(w), day, short_wave ? 6 : 5, [w](int i, double v) {
    switch (i) {
      case 1: TAIRNEXT(w) = v; break;
      case 2: TDEWNEXT(w) = v; break;
      case 3: WINDNEXT(w) = v; break;
      case 4: PHINEXT(w) = v; break;
      case 5: CLOUDNEXT(w) = v; break;
      default: SRONNEXT(w) = kShortWaveFactor * v; break;
    }
  });
}

// The meteorology record read last becomes the one in force.
void take_meteo(int w) {
  // The current value is set along with the LAST value, so it is right even when interpolation is
  // off. This has to run before the next read, which overwrites the NEXT values.
  TAIR(w) = TAIRLAST(w) = TAIRNEXT(w);
  TDEW(w) = TDEWLAST(w) = TDEWNEXT(w);
  WINDSPD(w) = WINDLAST(w) = WINDNEXT(w);
  PHI(w) = PHILAST(w) = PHINEXT(w);
  CLOUD(w) = CLOUDLAST(w) = CLOUDNEXT(w);
  if (SRONREAD(w)) SRON(w) = SRONLAST(w) = SRONNEXT(w);
}

void read_group_flow(double& day) {
  read_wrapped(QGRPUNIT, day, NBLENDG, [](int g, double v) { QGRPNEXT(g) = v; });
}

void read_group_temperature(double& day) {
  read_wrapped(TGRPUNIT, day, NBLENDG, [](int g, double v) { TGRPNEXT(g) = v; });
}

// The group outflows come into force and with them the flow of every withdrawal.
void take_group_flow() {
  for (int g = 1; g <= NBLENDG; ++g) QGRP(g) = QGRPLAST(g) = QGRPNEXT(g);
  // Uses the group flows just set in the loop above: a group outflow of 10 and a RATIO of 0.3 give
  // the withdrawal 3.
  for (int j = 1; j <= NWDRAW; ++j) QWD(j) = QGRP(WDGROUP(j)) * RATIO(j);
}

void take_group_temperature() {
  for (int g = 1; g <= NBLENDG; ++g) TGRP(g) = TGRPLAST(g) = TGRPNEXT(g);
}

// A negative outflow pumps water back; only the outlet structures of the
// transfer's source branch can do that, so anywhere else it is refused.
void read_outlet(int b, double& day) {
  const int u = QSTRUNIT(b);
  read_wrapped(u, day, NSTRBR(b), [b, u](int s, double v) {
    // A negative value passes only if b is the source branch and a destination branch is set
    // (TRFBRDST is not 0). The test comes before the store, so the message can name the structure
    // and its value.
    if (v < 0.0 && (b != TRFBRSRC || TRFBRDST == 0)) {
      unit(u).fail("outlet structure " + std::to_string(s) + " of branch " + std::to_string(b) +
                   ": negative outflow " + shortest_text(v) +
                   " (water is pumped back only through the structures of the transfer's "
                   "source branch TRFBRSRC)");
    }
    QSTRNEXT(s, b) = v;
  });
}

// A gate opens by 0 or more; a "     ZGT" gate's value is the crest elevation.
void read_gates(double& day) {
  read_single(GATEUNIT, day, NGATE, [](int g, double v) {
    // A crest elevation may well be below zero, so the sign is checked only for gates whose value
    // is an opening.
    if (v < 0.0 && !(GATEMODE(g) == "     ZGT")) {
      char text[32];
      const auto end = std::to_chars(text, text + sizeof text, v).ptr;
      unit(GATEUNIT).fail("gate " + std::to_string(g) + ": negative opening " +
                          std::string(text, end));
    }
    GATENEXT(g) = v;
  });
}

// A file whose records carry no values in this run is never read past its
// header, and no record of it falls due.
void never_due(double& lastday, double& nextday) {
  // With both days at kNoRecordDay the loop of advance_file does not start, and weight returns 1
  // for days up to it, so an interpolation simply repeats the LAST values.
  lastday = kNoRecordDay;
  nextday = kNoRecordDay;
}

// ---------------------------------------------------------------------------
// Values that several entries set

void set_wind_2m(int w) {
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
    // The range takes in one segment beyond each end of the branch, cut off at the ends of the
    // grid: a branch from 2 to 10 sets 1 to 11. Where the ranges of two branches overlap, the
    // later one stands.
    const int first = std::max(1, USEG(b) - 1);
    const int last = std::min(NSEG, DSEG(b) + 1);
    for (int i = first; i <= last; ++i)
      WIND2M(i) = wind_at_2m(WINDSPD(w) * WINDSHELT(i), WBR18I(w));
  }
}

void apply_gate_record() {
  for (int g = 1; g <= NGATE; ++g) {
    if (GATEMODE(g) == "     ZGT") {
      // For this mode the record moves the crest, so the opening and the two exponents are held at
      // 1. They are set again with each record that comes into force.
      GATECREST(g) = GATENEXT(g);
      GATEOPEN(g) = 1.0;
      GATEFOEXP(g) = 1.0;
      GATESOEXP(g) = 1.0;
    } else {
      GATEOPEN(g) = GATENEXT(g);
    }
  }
}

// The constituent named "AGE" (leading and trailing blanks aside, exact
// case) has no block in the head concentration files.
bool is_age(const Word& name) {
  std::string_view s = name.trimmed();
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s == "AGE";
}

// ---------------------------------------------------------------------------
// Opening

void allocate_state() {
  const int nwb = NWBOD, nbr = NBRAN, ntr = NTRIB, nc = NCONST;
  SHELTERNEXT.allocate(NSEG);
  for (Array<double, 1>* a : {&METEOLASTDAY, &METEONEXTDAY, &TAIRLAST, &TDEWLAST, &WINDLAST,
                              &PHILAST, &CLOUDLAST, &SRONLAST, &TAIRNEXT, &TDEWNEXT, &WINDNEXT,
                              &PHINEXT, &CLOUDNEXT, &SRONNEXT, &WBCLASTDAY, &WBCNEXTDAY, &WBCLAST,
                              &WBCNEXT})
    a->allocate(nwb);
  METEOUNIT.allocate(nwb);
  WBCUNIT.allocate(nwb);
  // Sized by withdrawals and not by groups; check_run_description has made sure that the groups
  // fit.
  for (Array<double, 1>* a : {&QGRPNEXT, &TGRPLAST, &TGRPNEXT}) a->allocate(NWDRAW);
  for (Array<double, 1>* a : {&QTRLASTDAY, &QTRNEXTDAY, &TTRLASTDAY, &TTRNEXTDAY, &QTRLAST,
                              &TTRLAST, &QTRNEXT, &TTRNEXT, &CTRLASTDAY, &CTRNEXTDAY})
    a->allocate(ntr);
  for (Array<int, 1>* a : {&QTRUNIT, &TTRUNIT, &CTRUNIT}) a->allocate(ntr);
  CTROPEN.allocate(ntr);
  CTRLAST.allocate(nc, ntr);
  CTRNEXT.allocate(nc, ntr);
  for (Array<double, 1>* a :
       {&QINLASTDAY, &QINNEXTDAY, &TINLASTDAY, &TINNEXTDAY, &QINLAST, &TINLAST, &QINNEXT,
        &TINNEXT, &CINLASTDAY, &CINNEXTDAY, &QSTRLASTDAY, &QSTRNEXTDAY, &PRLASTDAY, &PRNEXTDAY,
        &PRTLASTDAY, &PRTNEXTDAY, &PRNEXT, &PRTNEXT, &PRCLASTDAY, &PRCNEXTDAY, &QDTRLASTDAY,
        &QDTRNEXTDAY, &TDTRLASTDAY, &TDTRNEXTDAY, &QDTRLAST, &TDTRLAST, &QDTRNEXT, &TDTRNEXT,
        &CDTLASTDAY, &CDTNEXTDAY, &ELUHLASTDAY, &ELUHNEXTDAY, &ELDHLASTDAY, &ELDHNEXTDAY,
        &ELUHLAST, &ELDHLAST, &ELUHNEXT, &ELDHNEXT, &UHTLASTDAY, &UHTNEXTDAY, &DHTLASTDAY,
        &DHTNEXTDAY, &UHCLASTDAY, &UHCNEXTDAY, &DHCLASTDAY, &DHCNEXTDAY})
    a->allocate(nbr);
  for (Array<int, 1>* a :
       {&QINUNIT, &TINUNIT, &CINUNIT, &QSTRUNIT, &PRUNIT, &PRTUNIT, &PRCUNIT, &QDTRUNIT,
        &TDTRUNIT, &CDTUNIT, &ELUHUNIT, &ELDHUNIT, &UHTUNIT, &DHTUNIT, &UHCUNIT, &DHCUNIT,
        &UHNVAL, &DHNVAL})
    a->allocate(nbr);
  for (Array<bool, 1>* a : {&CINOPEN, &PRCOPEN, &CDTOPEN}) a->allocate(nbr);
  for (Array<double, 2>* a : {&CINLAST, &CINNEXT, &PRCNEXT, &CDTLAST, &CDTNEXT})
    a->allocate(nc, nbr);
  QSTRLAST.allocate(MXBSTR, nbr);
  QSTRNEXT.allocate(MXBSTR, nbr);
  for (Array<double, 2>* a : {&UHTLAST, &DHTLAST, &UHTNEXT, &DHTNEXT}) a->allocate(NLAY, nbr);
  for (Array<double, 3>* a : {&UHCLAST, &DHCLAST, &UHCNEXT, &DHCNEXT})
    a->allocate(NLAY, nc, nbr);
  HCBLOCKCN.allocate(nc);
  GATENEXT.allocate(NGATE);
  // One entry for every file that the opening may take a unit for.
  BNDFIRSTUNIT = NEXTUNIT;
  // The 5 are the shelter, shade, group flow, group temperature and gate files. A waterbody has up
  // to 2, a tributary 3 and a branch 16: inflow 3, outlets 1, precipitation 3, distributed inflow
  // 3 and 3 for each head. Two waterbodies, one tributary and three branches give 5 + 4 + 3 + 48 =
  // 60. A new kind of file must be counted here, or units past the end lose their day check
  // without a message.
  BNDDAYBEFORE.allocate(5 + 2 * nwb + 3 * ntr + 16 * nbr);
  BNDDAYBEFORE.fill(kNoDayBefore);

  // Plain variables are not renewed by an allocation, so they are reset by hand; a second opening
  // in the same process then does not start with the days and units of the first.
  SHELTNEXTDAY = 0.0;
  SHELTERUNIT = 0;
  QGRPLASTDAY = QGRPNEXTDAY = TGRPLASTDAY = TGRPNEXTDAY = 0.0;
  QGRPUNIT = TGRPUNIT = 0;
  GATENEXTDAY = 0.0;
  GATEUNIT = 0;
}

void derive_switches() {
  for (int b = 1; b <= NBRAN; ++b) {
    // A concentration file counts as present only if water quality is on and at least one column
    // is listed. Opening, read-ahead and interpolation all test this one switch, so they agree on
    // whether the unit exists.
    CINOPEN(b) = WQON && CINNCON(b) > 0;
    CDTOPEN(b) = WQON && CDTNCON(b) > 0;
    PRCOPEN(b) = WQON && PRCNCON(b) > 0;
    // Profile values per record, fixed for the run.
    UHNVAL(b) = std::max(0, std::min(KBOT(USEG(b)) - 1, NLAY - 1));
    // A bottom layer of 10 in a grid of 24 gives 9 values. A bottom layer of 0 or 1 gives 0, and
    // open_head then reads no profile. The upper limit keeps row j + 1 within NLAY, also for
    // branches without an external head, whose KBOT was not checked.
    DHNVAL(b) = std::max(0, std::min(KBOT(DSEG(b)) - 1, NLAY - 1));
  }
  for (int t = 1; t <= NTRIB; ++t) CTROPEN(t) = WQON && CTRNCON(t) > 0;
  // The blocks of a head concentration file are expected in the order of CNLIST, with AGE left
  // out. The list cannot overflow its NCONST entries because NACTIVE was checked against NCONST.
  NHCBLOCK = 0;
  if (WQON) {
    for (int i = 1; i <= NACTIVE; ++i)
      if (!is_age(CONSTNAME(CNLIST(i)))) HCBLOCKCN(++NHCBLOCK) = CNLIST(i);
  }
}

void open_shelter(int& c) {
  open_input(c, SHELTERFILE, SHELTERUNIT);
  // read_wrapped needs at least one value, so without segments the file is left after its header
  // and marked as never due.
  if (NSEG <= 0) {
    SHELTNEXTDAY = kNoRecordDay;
    return;
  }
  // The first record comes into force at once, whatever its day, and the second waits as the
  // coming one. Both reads use SHELTNEXTDAY because the day in force is not needed without
  // interpolation.
  read_shelter(SHELTNEXTDAY);
  take_shelter();
  read_shelter(SHELTNEXTDAY);
}

void read_shade_table(int& c) {
  int shade_unit = 0;
  Unit& u = open_input(c, SHADEFILE, shade_unit);
  // The order of this list is the order of the columns in the file, so an array cannot be moved
  // without changing the file format.
  Array<double, 1>* const columns[] = {&SHADEIN,    &VEGTOPL,     &VEGTOPR,
                                       &VEGDISTL,   &VEGDISTR,    &VEGDENSLIN,
                                       &VEGDENSLOUT, &VEGDENSRIN, &VEGDENSROUT};
  for (int i = 1; i <= NSEG; ++i) {
    const std::string_view line = u.read_line();
    // Column 1 begins right after the label of the line. The counter k runs on through the nine
    // arrays, the 18 angles and the two days, 29 columns in all, which the assertion below ties
    // together.
    auto column = [&](int k) { return field_real(u, line, kLabelWidth + kFieldWidth * (k - 1) + 1); };
    int k = 1;
    for (Array<double, 1>* a : columns) (*a)(i) = column(k++);
    for (int s = 1; s <= kTopoSectors; ++s) TOPOANG(i, s) = column(k++);
    LEAFDAY1(i) = column(k++);
    LEAFDAY2(i) = column(k++);
    static_assert(kShadeColumns == 9 + kTopoSectors + 2);
    SHADE(i) = SHADEIN(i);
  }
  // The table is read once; its unit number is not kept.
  close_unit(shade_unit);
}

// The first meteorology record must be taken before the second is read, since both pass through
// the same NEXT arrays. The extinction coefficient file below follows the same pattern.
void open_waterbody(int& c, int w) {
  open_input(c, METEOFILE(w), METEOUNIT(w));
  read_meteo(w, METEOLASTDAY(w));
  take_meteo(w);
  read_meteo(w, METEONEXTDAY(w));

  if (WBCON(w)) {
    open_input(c, WBCOEFFILE(w), WBCUNIT(w));
    read_scalar(WBCUNIT(w), WBCLASTDAY(w), WBCNEXT(w));
    EXTWATER(w) = WBCLAST(w) = WBCNEXT(w);
    read_scalar(WBCUNIT(w), WBCNEXTDAY(w), WBCNEXT(w));
  }
  // Needs both the wind speed just taken and the sheltering, so open_shelter must have run before.
  set_wind_2m(w);
}

void open_groups(int& c) {
  open_input(c, QGRPFILE, QGRPUNIT);
  read_group_flow(QGRPLASTDAY);
  take_group_flow();
  read_group_flow(QGRPNEXTDAY);

  // Without temperature control the file is not opened, and TGRP is not touched here.
  if (TTCTRLON) {
    open_input(c, TGRPFILE, TGRPUNIT);
    read_group_temperature(TGRPLASTDAY);
    take_group_temperature();
    read_group_temperature(TGRPNEXTDAY);
  }
}

void open_tributaries(int& c) {
  for (int t = 1; t <= NTRIB; ++t) {
    open_input(c, QTRFILE(t), QTRUNIT(t));
    open_input(c, TTRFILE(t), TTRUNIT(t));
    read_scalar(QTRUNIT(t), QTRLASTDAY(t), QTRNEXT(t));
    read_scalar(TTRUNIT(t), TTRLASTDAY(t), TTRNEXT(t));
    if (CTROPEN(t)) {
      open_input(c, CTRFILE(t), CTRUNIT(t));
      read_listed(CTRUNIT(t), CTRLASTDAY(t), CTRSW, CTRNCON, t, CTRNEXT);
    }
  }
  // Every first record must be copied before the last loop overwrites the NEXT values with the
  // second. The copy runs over all constituents, so those not listed also get a defined start, the
  // value allocate_state left.
  for (int t = 1; t <= NTRIB; ++t) {
    QTR(t) = QTRLAST(t) = QTRNEXT(t);
    TTR(t) = TTRLAST(t) = TTRNEXT(t);
    for (int n = 1; n <= NCONST; ++n) CTR(n, t) = CTRLAST(n, t) = CTRNEXT(n, t);
  }
  for (int t = 1; t <= NTRIB; ++t) {
    read_scalar(QTRUNIT(t), QTRNEXTDAY(t), QTRNEXT(t));
    read_scalar(TTRUNIT(t), TTRNEXTDAY(t), TTRNEXT(t));
    if (CTROPEN(t)) read_listed(CTRUNIT(t), CTRNEXTDAY(t), CTRSW, CTRNCON, t, CTRNEXT);
  }
}

void open_inflow(int& c, int b) {
  const bool files = !UPINTERNAL(b);
  // A branch fed from inside the model has no units, so both the first and the second read are
  // skipped for it.
  if (files) {
    open_input(c, QINFILE(b), QINUNIT(b));
    open_input(c, TINFILE(b), TINUNIT(b));
    read_scalar(QINUNIT(b), QINLASTDAY(b), QINNEXT(b));
    read_scalar(TINUNIT(b), TINLASTDAY(b), TINNEXT(b));
    if (CINOPEN(b)) {
      open_input(c, CINFILE(b), CINUNIT(b));
      read_listed(CINUNIT(b), CINLASTDAY(b), CINSW, CINNCON, b, CINNEXT);
    }
  }
  // A branch fed by another branch gets zero values here and no file.
  QIN(b) = QINREAD(b) = QINLAST(b) = QINNEXT(b);
  // From here on the read-ahead and the interpolation write the file values to QINREAD, TINREAD
  // and CINREAD. QIN, TIN and CIN receive them only at this point.
  TIN(b) = TINREAD(b) = TINLAST(b) = TINNEXT(b);
  for (int n = 1; n <= NCONST; ++n) CIN(n, b) = CINREAD(n, b) = CINLAST(n, b) = CINNEXT(n, b);
  if (files) {
    read_scalar(QINUNIT(b), QINNEXTDAY(b), QINNEXT(b));
    read_scalar(TINUNIT(b), TINNEXTDAY(b), TINNEXT(b));
    if (CINOPEN(b)) read_listed(CINUNIT(b), CINNEXTDAY(b), CINSW, CINNCON, b, CINNEXT);
  }
}

void open_outlets(int& c, int b) {
  open_input(c, QSTRFILE(b), QSTRUNIT(b));
  read_outlet(b, QSTRLASTDAY(b));
  // Runs to MXBSTR and not to NSTRBR, so that the rows of structures the branch does not have are
  // set too.
  for (int s = 1; s <= MXBSTR; ++s) QSTR(s, b) = QSTRLAST(s, b) = QSTRNEXT(s, b);
  read_outlet(b, QSTRNEXTDAY(b));
}

void open_precipitation(int& c, int b) {
  open_input(c, PRFILE(b), PRUNIT(b));
  open_input(c, PRTFILE(b), PRTUNIT(b));
  read_scalar(PRUNIT(b), PRLASTDAY(b), PRNEXT(b));
  read_scalar(PRTUNIT(b), PRTLASTDAY(b), PRTNEXT(b));
  if (PRCOPEN(b)) {
    open_input(c, PRCFILE(b), PRCUNIT(b));
    read_listed(PRCUNIT(b), PRCLASTDAY(b), CPRSW, PRCNCON, b, PRCNEXT);
  }
  // Precipitation has no LAST values and no interpolation: rate, temperature and concentrations
  // hold until the next record falls due.
  PRERATE(b) = PRNEXT(b);
  PRTEMP(b) = PRTNEXT(b);
  for (int n = 1; n <= NCONST; ++n) PRCONC(n, b) = PRCNEXT(n, b);
  read_scalar(PRUNIT(b), PRNEXTDAY(b), PRNEXT(b));
  read_scalar(PRTUNIT(b), PRTNEXTDAY(b), PRTNEXT(b));
  if (PRCOPEN(b)) read_listed(PRCUNIT(b), PRCNEXTDAY(b), CPRSW, PRCNCON, b, PRCNEXT);
}

void open_distributed(int& c, int b) {
  open_input(c, QDTRFILE(b), QDTRUNIT(b));
  open_input(c, TDTRFILE(b), TDTRUNIT(b));
  read_scalar(QDTRUNIT(b), QDTRLASTDAY(b), QDTRNEXT(b));
  read_scalar(TDTRUNIT(b), TDTRLASTDAY(b), TDTRNEXT(b));
  if (CDTOPEN(b)) {
    open_input(c, CDTFILE(b), CDTUNIT(b));
    read_listed(CDTUNIT(b), CDTLASTDAY(b), CDTSW, CDTNCON, b, CDTNEXT);
  }
  // The same sequence as for a tributary: the first records become current and LAST, then the
  // second ones are read over the NEXT values.
  QDTR(b) = QDTRLAST(b) = QDTRNEXT(b);
  TDTR(b) = TDTRLAST(b) = TDTRNEXT(b);
  for (int n = 1; n <= NCONST; ++n) CDT(n, b) = CDTLAST(n, b) = CDTNEXT(n, b);
  read_scalar(QDTRUNIT(b), QDTRNEXTDAY(b), QDTRNEXT(b));
  read_scalar(TDTRUNIT(b), TDTRNEXTDAY(b), TDTRNEXT(b));
  if (CDTOPEN(b)) read_listed(CDTUNIT(b), CDTNEXTDAY(b), CDTSW, CDTNCON, b, CDTNEXT);
}

// The files of one external head boundary (upstream or downstream end).
struct HeadFiles {
  // All members are references to the model's arrays, so building one of these copies no data, and
  // a write through it changes the arrays themselves. It lets one set of functions serve both ends
  // of a branch.
  const Array<FileName, 1>& elevation_file;
  const Array<FileName, 1>& temperature_file;
  const Array<FileName, 1>& concentration_file;
  Array<int, 1>& elevation_unit;
  Array<int, 1>& temperature_unit;
  Array<int, 1>& concentration_unit;
  Array<double, 1>& elevation_lastday;
  Array<double, 1>& elevation_nextday;
  Array<double, 1>& temperature_lastday;
  Array<double, 1>& temperature_nextday;
  Array<double, 1>& concentration_lastday;
  Array<double, 1>& concentration_nextday;
  Array<double, 1>& elevation;
  Array<double, 1>& elevation_last;
  Array<double, 1>& elevation_next;
  Array<double, 2>& temperature;
  Array<double, 2>& temperature_last;
  Array<double, 2>& temperature_next;
  Array<double, 3>& concentration;
  Array<double, 3>& concentration_last;
  Array<double, 3>& concentration_next;
  Array<int, 1>& nval;
};

HeadFiles upstream_head() {
  // The members are filled by position, so this list must follow their declaration order. Many
  // neighbours have the same type: swapping ELUHLASTDAY and ELUHNEXTDAY would compile and exchange
  // the two days.
  return {ELUHFILE, UHTFILE,    UHCFILE,    ELUHUNIT, UHTUNIT,    UHCUNIT,    ELUHLASTDAY,
          ELUHNEXTDAY, UHTLASTDAY, UHTNEXTDAY, UHCLASTDAY, UHCNEXTDAY, ELUH,     ELUHLAST,
          ELUHNEXT,   UHTPROF,    UHTLAST,    UHTNEXT,    UHCPROF,    UHCLAST,    UHCNEXT,
          UHNVAL};
}

HeadFiles downstream_head() {
  return {ELDHFILE, DHTFILE,    DHCFILE,    ELDHUNIT, DHTUNIT,    DHCUNIT,    ELDHLASTDAY,
          ELDHNEXTDAY, DHTLASTDAY, DHTNEXTDAY, DHCLASTDAY, DHCNEXTDAY, ELDH,     ELDHLAST,
          ELDHNEXT,   DHTPROF,    DHTLAST,    DHTNEXT,    DHCPROF,    DHCLAST,    DHCNEXT,
          DHNVAL};
}

void open_head(int& c, int b, const HeadFiles& h) {
  const int nval = h.nval(b);
  const bool profiles = nval > 0;
  // Blocks need water quality, at least one profile value and at least one constituent other than
  // AGE. The same test guards the first and the second read, so the two cannot disagree.
  const bool blocks = WQON && profiles && NHCBLOCK > 0;
  open_input(c, h.elevation_file(b), h.elevation_unit(b));
  open_input(c, h.temperature_file(b), h.temperature_unit(b));
  read_scalar(h.elevation_unit(b), h.elevation_lastday(b), h.elevation_next(b));
  if (profiles)
    read_profile(h.temperature_unit(b), h.temperature_lastday(b), nval, h.temperature_next, b);
  else
    never_due(h.temperature_lastday(b), h.temperature_nextday(b));
  // The file is opened even when there is nothing to read from it. Its days must then be marked,
  // because advance_head looks at them whenever WQON is set.
  if (WQON) {
    open_input(c, h.concentration_file(b), h.concentration_unit(b));
    if (blocks)
      read_profile_blocks(h.concentration_unit(b), h.concentration_lastday(b), nval,
                          h.concentration_next, b);
    else
      never_due(h.concentration_lastday(b), h.concentration_nextday(b));
  }
  h.elevation(b) = h.elevation_last(b) = h.elevation_next(b);
  // Copies the full column, including layers below the bottom that no record fills, so that the
  // current and LAST arrays start out equal to NEXT.
  for (int k = 1; k <= NLAY; ++k)
    h.temperature(k, b) = h.temperature_last(k, b) = h.temperature_next(k, b);
  for (int n = 1; n <= NCONST; ++n)
    for (int k = 1; k <= NLAY; ++k)
      h.concentration(k, n, b) = h.concentration_last(k, n, b) = h.concentration_next(k, n, b);
  // The second reads come last, after the first records have been copied out of the NEXT arrays.
  read_scalar(h.elevation_unit(b), h.elevation_nextday(b), h.elevation_next(b));
  if (profiles)
    read_profile(h.temperature_unit(b), h.temperature_nextday(b), nval, h.temperature_next, b);
  if (blocks)
    read_profile_blocks(h.concentration_unit(b), h.concentration_nextday(b), nval,
                        h.concentration_next, b);
}

void open_gates(int& c) {
  open_input(c, GATEFILE, GATEUNIT);
  // Without gates the record would be a bare day, so none is read and the file never falls due.
  if (NGATE <= 0) {
    GATENEXTDAY = kNoRecordDay;
    return;
  }
  read_gates(GATENEXTDAY);
  apply_gate_record();
  read_gates(GATENEXTDAY);
}

// ---------------------------------------------------------------------------
// Read-ahead

// Consumes every due record of one file: while its next record's day is at
// or before JDAY, the next record becomes the one in force (consume) and the
// record after it is read (read). Then folds the next day into next_read.
template <class Consume, class Read>
inline void advance_file(double& nextday, double* lastday, double& next_read, Consume&& consume,
                         Read&& read) {
  // One call may pass several records. At JDAY 5.2 with records at days 4, 5 and 6, the loop runs
  // twice and ends with 5 as the day in force and 6 as the next. It ends only because read moves
  // nextday on.
  while (JDAY >= nextday) {
    // The day and the values must be saved before read replaces them with those of the following
    // record.
    if (lastday != nullptr) *lastday = nextday;
    consume();
    read();
  }
  next_read = std::min(next_read, nextday);
}

// A file of one value a record: the record in force becomes the value and
// its last value.
inline void advance_scalar(double& nextday, double& lastday, double& next_read, int unit,
                           double& next, double& value, double& last) {
  // The lambdas work on next by reference: the first sees the record that fell due, the second
  // overwrites it with the one after.
  advance_file(
      nextday, &lastday, next_read, [&] { value = last = next; },
      [&] { read_scalar(unit, nextday, next); });
}

void advance_head(int b, const HeadFiles& h, double& next_read) {
  const int nval = h.nval(b);
  advance_scalar(h.elevation_nextday(b), h.elevation_lastday(b), next_read, h.elevation_unit(b),
                 h.elevation_next(b), h.elevation(b), h.elevation_last(b));
  // The three files of a head have their own days and move on independently. Temperature and
  // concentration are skipped by their kNoRecordDay when they hold no values.
  advance_file(
      h.temperature_nextday(b), &h.temperature_lastday(b), next_read,
      [&] {
        for (int k = 2; k <= NLAY - 1; ++k)
          h.temperature(k, b) = h.temperature_last(k, b) = h.temperature_next(k, b);
      },
      [&] {
        read_profile(h.temperature_unit(b), h.temperature_nextday(b), nval, h.temperature_next,
                     b);
      });
  if (!WQON) return;
  advance_file(
      h.concentration_nextday(b), &h.concentration_lastday(b), next_read,
      [&] {
        // AGE can be among the active constituents although it has no block; its NEXT values are
        // not read from the file and are passed on unchanged.
        for (int i = 1; i <= NACTIVE; ++i) {
          const int n = CNLIST(i);
          for (int k = 2; k <= NLAY - 1; ++k)
            h.concentration(k, n, b) = h.concentration_last(k, n, b) =
                h.concentration_next(k, n, b);
        }
      },
      [&] {
        read_profile_blocks(h.concentration_unit(b), h.concentration_nextday(b), nval,
                            h.concentration_next, b);
      });
}

// Consumption of a concentration record: the listed constituents only.
inline void take_listed(const Array<int, 2>& list, const Array<int, 1>& count, int item,
                        const Array<double, 2>& current, const Array<double, 2>* last,
                        const Array<double, 2>& next) {
  // last is null for precipitation, which is not interpolated and so keeps no LAST array.
  for (int i = 1; i <= count(item); ++i) {
    const int n = list(i, item);
    current(n, item) = next(n, item);
    if (last != nullptr) (*last)(n, item) = next(n, item);
  }
}

// A file of the listed concentrations of one item a record (take_listed).
inline void advance_listed(double& nextday, double& lastday, double& next_read, int unit,
                           const Array<int, 2>& list, const Array<int, 1>& count, int item,
                           const Array<double, 2>& current, const Array<double, 2>* last,
                           const Array<double, 2>& next) {
  advance_file(
      nextday, &lastday, next_read, [&] { take_listed(list, count, item, current, last, next); },
      [&] { read_listed(unit, nextday, list, count, item, next); });
}

// The input-off switches of the waterbodies.
void apply_input_off_switches() {
  // Runs after every read-ahead, because the records just read may have brought back values that
  // are switched off. LAST and NEXT are cleared with the current value, otherwise the
  // interpolation would restore part of the flow. Only flows and the precipitation rate are
  // cleared, not temperatures or concentrations.
  bool any_inflow_off = false;
  for (int w = 1; w <= NWBOD; ++w) {
    if (INFLOWOFF(w)) {
      any_inflow_off = true;
      for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
        QIN(b) = QINLAST(b) = QINREAD(b) = QINNEXT(b) = 0.0;
        QDTR(b) = QDTRLAST(b) = QDTRNEXT(b) = 0.0;
        PRERATE(b) = PRNEXT(b) = 0.0;
      }
    }
    if (OUTFLOWOFF(w)) {
      for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
        for (int s = 1; s <= MXBSTR; ++s) QSTR(s, b) = QSTRLAST(s, b) = QSTRNEXT(s, b) = 0.0;
    }
  }
  for (int w = 1; w <= NWBOD; ++w)
    if (WINDOFF(w)) WINDSPD(w) = WINDLAST(w) = WINDNEXT(w) = 0.0;
  for (int w = 1; w <= NWBOD; ++w)
    if (HEATOFF(w)) SRON(w) = SRONLAST(w) = SRONNEXT(w) = 0.0;
  // These arrays are not divided by waterbody here: a single waterbody with INFLOWOFF clears the
  // tributary, group and withdrawal flows of the whole model.
  if (any_inflow_off) {
    for (const Array<double, 1>* a : {&QTR, &QTRLAST, &QTRNEXT, &QWD, &QGRPNEXT, &QGRP, &QGRPLAST})
      a->fill(0.0);
  }
}

// ---------------------------------------------------------------------------
// Interpolation

// Weight of the record in force at day t between the records of days last
// and next: 1 at and before the day in force (the first record holds before
// it), 0 at and after the next day (a step for records of equal days).
inline double weight(double last, double next, double t) {
  // Between records at days 10 and 12, day 10.5 gives 1.5 / 2 = 0.75. The two early returns also
  // cover records of equal days, so the division never meets a zero difference.
  if (t <= last) return 1.0;
  if (t >= next) return 0.0;
  return (next - t) / (next - last);
}

// b is the share of the record in force: 0.75 between 4 and 8 gives 3 + 2 = 5.
inline double blend(double b, double last, double next) { return b * last + (1.0 - b) * next; }

// The wind direction turns along the shorter arc, through north in either
// direction; the result is not brought back into 0..2 pi.
inline double wind_direction(double b, double last, double next) {
  // In radians. Halfway from 6.0 to 0.2 the second angle counts as 6.48, and the result is 6.24,
  // just short of north; a plain mean would give 3.1, nearly the opposite direction. The next line
  // treats the turn the other way round.
  if (last - next > PI) return b * last + (1.0 - b) * (next + 2.0 * PI);
  if (next - last > PI) return b * (last + 2.0 * PI) + (1.0 - b) * next;
  return b * last + (1.0 - b) * next;
}

inline void blend_listed(double b, const Array<int, 2>& list, const Array<int, 1>& count,
                         int item, const Array<double, 2>& current, const Array<double, 2>& last,
                         const Array<double, 2>& next) {
  // Constituents that are not listed have no records, so their current values are left alone.
  for (int i = 1; i <= count(item); ++i) {
    const int n = list(i, item);
    current(n, item) = blend(b, last(n, item), next(n, item));
  }
}

void interpolate_head(int b, double t, const HeadFiles& h) {
  double wt = weight(h.elevation_lastday(b), h.elevation_nextday(b), t);
  h.elevation(b) = blend(wt, h.elevation_last(b), h.elevation_next(b));
  // A fresh weight for each file, because the records of elevation, temperature and concentration
  // need not fall on the same days.
  wt = weight(h.temperature_lastday(b), h.temperature_nextday(b), t);
  for (int k = 2; k <= NLAY - 1; ++k)
    h.temperature(k, b) = blend(wt, h.temperature_last(k, b), h.temperature_next(k, b));
  if (!WQON) return;
  wt = weight(h.concentration_lastday(b), h.concentration_nextday(b), t);
  for (int i = 1; i <= NACTIVE; ++i) {
    const int n = CNLIST(i);
    for (int k = 2; k <= NLAY - 1; ++k)
      h.concentration(k, n, b) =
          blend(wt, h.concentration_last(k, n, b), h.concentration_next(k, n, b));
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void open_boundary_series() {
  // Cleared first and set only at the very end, so an opening that stops part way does not leave
  // the series marked as open.
  BNDSERIESOPEN = false;
  // The order matters: the checks protect the sizes and loops that follow, and the switches are
  // written to arrays that allocate_state creates.
  check_run_description();
  allocate_state();
  derive_switches();

  // Passed by reference through all the opening functions, each of which takes the next number for
  // every file it opens. It starts at the same value as BNDFIRSTUNIT, on which day_entry depends.
  int c = NEXTUNIT;
  open_shelter(c);
  read_shade_table(c);
  // Has to follow open_shelter, whose WINDSHELT goes into the wind at 2 m.
  for (int w = 1; w <= NWBOD; ++w) open_waterbody(c, w);
  if (NWDRAW > 0) open_groups(c);
  if (ANYTRIB) open_tributaries(c);
  const HeadFiles up = upstream_head();
  const HeadFiles down = downstream_head();
  for (int w = 1; w <= NWBOD; ++w) {
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      if (QINON(b)) open_inflow(c, b);
      if (STRON(b) && NSTRBR(b) > 0) open_outlets(c, b);
      if (PRECIPON(w)) open_precipitation(c, b);
      if (DTRON(b)) open_distributed(c, b);
      if (UHEADEXT(b)) open_head(c, b, up);
      if (DHEADEXT(b)) open_head(c, b, down);
    }
  }
  if (ANYGATE) open_gates(c);
  // A negative shade in the table acts as a flag: the segment is marked in SHADEDYN, while SHADE
  // was started with the table value as it stands.
  for (int i = 1; i <= NSEG; ++i) SHADEDYN(i) = SHADEIN(i) < 0.0;

  // Nothing else numbers its units from NEXTUNIT, but the next free unit
  // stays true.
  NEXTUNIT = c;
  BNDSERIESOPEN = true;
}

// Brings every file up to JDAY and returns in NXTREAD the earliest day on which a record falls
// due. Until JDAY reaches that day a further call would find nothing to consume. The conditions
// around each file repeat those of the opening; if they differed, a unit that was never opened
// could be read.
void advance_boundary_series(double& NXTREAD) {
  if (!BNDSERIESOPEN)
    fatal_input("Fatal error: the time-varying inputs are read ahead before they are opened");
  // The starting value for the minimum, and also the result when no file has a record to come.
  double next_read = kNoRecordDay;

  // No address for the day in force is passed, since the sheltering is not interpolated; the gates
  // below do the same.
  advance_file(SHELTNEXTDAY, nullptr, next_read, [] { take_shelter(); },
               [] { read_shelter(SHELTNEXTDAY); });

  for (int w = 1; w <= NWBOD; ++w) {
    advance_file(
        METEONEXTDAY(w), &METEOLASTDAY(w), next_read,
        [w] { take_meteo(w); }, [w] { read_meteo(w, METEONEXTDAY(w)); });
    if (WBCON(w))
      advance_scalar(WBCNEXTDAY(w), WBCLASTDAY(w), next_read, WBCUNIT(w), WBCNEXT(w), EXTWATER(w),
                     WBCLAST(w));
  }

  if (NWDRAW > 0) {
    advance_file(QGRPNEXTDAY, &QGRPLASTDAY, next_read, [] { take_group_flow(); },
                 [] { read_group_flow(QGRPNEXTDAY); });
    if (TTCTRLON)
      advance_file(TGRPNEXTDAY, &TGRPLASTDAY, next_read, [] { take_group_temperature(); },
                   [] { read_group_temperature(TGRPNEXTDAY); });
  }

  if (ANYTRIB) {
    for (int t = 1; t <= NTRIB; ++t) {
      advance_scalar(QTRNEXTDAY(t), QTRLASTDAY(t), next_read, QTRUNIT(t), QTRNEXT(t), QTR(t),
                     QTRLAST(t));
      advance_scalar(TTRNEXTDAY(t), TTRLASTDAY(t), next_read, TTRUNIT(t), TTRNEXT(t), TTR(t),
                     TTRLAST(t));
      if (CTROPEN(t))
        advance_listed(CTRNEXTDAY(t), CTRLASTDAY(t), next_read, CTRUNIT(t), CTRSW, CTRNCON, t, CTR,
                       &CTRLAST, CTRNEXT);
    }
  }

  const HeadFiles up = upstream_head();
  const HeadFiles down = downstream_head();
  for (int w = 1; w <= NWBOD; ++w) {
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      // open_inflow is also called for branches fed from inside the model but opens no file for
      // them, hence the second condition.
      if (QINON(b) && !UPINTERNAL(b)) {
        advance_scalar(QINNEXTDAY(b), QINLASTDAY(b), next_read, QINUNIT(b), QINNEXT(b), QINREAD(b),
                       QINLAST(b));
        advance_scalar(TINNEXTDAY(b), TINLASTDAY(b), next_read, TINUNIT(b), TINNEXT(b), TINREAD(b),
                       TINLAST(b));
        if (CINOPEN(b))
          advance_listed(CINNEXTDAY(b), CINLASTDAY(b), next_read, CINUNIT(b), CINSW, CINNCON, b,
                         CINREAD, &CINLAST, CINNEXT);
      }
      if (STRON(b) && NSTRBR(b) > 0)
        advance_file(
            QSTRNEXTDAY(b), &QSTRLASTDAY(b), next_read,
            [b] {
              for (int s = 1; s <= NSTRBR(b); ++s) QSTR(s, b) = QSTRLAST(s, b) = QSTRNEXT(s, b);
            },
            [b] { read_outlet(b, QSTRNEXTDAY(b)); });
      if (DTRON(b)) {
        advance_scalar(QDTRNEXTDAY(b), QDTRLASTDAY(b), next_read, QDTRUNIT(b), QDTRNEXT(b), QDTR(b),
                       QDTRLAST(b));
        advance_scalar(TDTRNEXTDAY(b), TDTRLASTDAY(b), next_read, TDTRUNIT(b), TDTRNEXT(b), TDTR(b),
                       TDTRLAST(b));
        if (CDTOPEN(b))
          advance_listed(CDTNEXTDAY(b), CDTLASTDAY(b), next_read, CDTUNIT(b), CDTSW, CDTNCON, b,
                         CDT, &CDTLAST, CDTNEXT);
      }
      if (PRECIPON(w)) {
        // The step from record to record is the whole treatment of precipitation;
        // interpolate_boundary_series does not touch it.
        advance_file(
            PRNEXTDAY(b), &PRLASTDAY(b), next_read, [b] { PRERATE(b) = PRNEXT(b); },
            [b] { read_scalar(PRUNIT(b), PRNEXTDAY(b), PRNEXT(b)); });
        advance_file(
            PRTNEXTDAY(b), &PRTLASTDAY(b), next_read, [b] { PRTEMP(b) = PRTNEXT(b); },
            [b] { read_scalar(PRTUNIT(b), PRTNEXTDAY(b), PRTNEXT(b)); });
        if (PRCOPEN(b))
          advance_listed(PRCNEXTDAY(b), PRCLASTDAY(b), next_read, PRCUNIT(b), CPRSW, PRCNCON, b,
                         PRCONC, nullptr, PRCNEXT);
      }
      if (UHEADEXT(b)) advance_head(b, up, next_read);
      if (DHEADEXT(b)) advance_head(b, down, next_read);
    }
  }

  if (ANYGATE)
    advance_file(GATENEXTDAY, nullptr, next_read, [] { apply_gate_record(); },
                 [] { read_gates(GATENEXTDAY); });

  apply_input_off_switches();
  // The wind at 2 m follows the wind speed as it stands now, after the
  // input-off switches, so that a waterbody without wind has none at 2 m.
  for (int w = 1; w <= NWBOD; ++w) set_wind_2m(w);

  // Written last, so the caller's value changes only once every file has been brought up to date.
  NXTREAD = next_read;
}

// Expects advance_boundary_series to have run for the same JDAY, so that the day lies between the
// two records held. Each value is computed afresh from LAST and NEXT, so repeated calls do not
// build on one another. Before the opening it returns without doing anything, where the read-ahead
// stops with an error.
void interpolate_boundary_series() {
  if (!BNDSERIESOPEN) return;
  const double t = JDAY;

  for (int w = 1; w <= NWBOD; ++w) {
    if (!METEOINTP(w)) continue;
    // One weight serves all the columns, as they come from the same record.
    const double b = weight(METEOLASTDAY(w), METEONEXTDAY(w), t);
    TDEW(w) = blend(b, TDEWLAST(w), TDEWNEXT(w));
    WINDSPD(w) = blend(b, WINDLAST(w), WINDNEXT(w));
    PHI(w) = wind_direction(b, PHILAST(w), PHINEXT(w));
    TAIR(w) = blend(b, TAIRLAST(w), TAIRNEXT(w));
    CLOUD(w) = blend(b, CLOUDLAST(w), CLOUDNEXT(w));
    if (SRONREAD(w)) SRON(w) = blend(b, SRONLAST(w), SRONNEXT(w));
  }
  for (int w = 1; w <= NWBOD; ++w) {
    if (WBCON(w) && WBCINTP(w))
      EXTWATER(w) = blend(weight(WBCLASTDAY(w), WBCNEXTDAY(w), t), WBCLAST(w), WBCNEXT(w));
  }

  if (NWDRAW > 0) {
    // All groups share one flow file and so one weight, but each has its own switch; a group
    // without it keeps the stepped value from take_group_flow.
    const double bq = weight(QGRPLASTDAY, QGRPNEXTDAY, t);
    for (int g = 1; g <= NBLENDG; ++g) {
      if (!GRPINTP(g)) continue;
      QGRP(g) = blend(bq, QGRPLAST(g), QGRPNEXT(g));
      // The withdrawals follow their group at once, otherwise they would still carry the flow of
      // the last record. With RATIO 0.3, a group flow blended to 8 gives 2.4.
      for (int m = 1; m <= GRPNMEM(g); ++m) {
        const int j = GRPMEM(m, g);
        QWD(j) = QGRP(g) * RATIO(j);
      }
    }
    if (TTCTRLON) {
      const double bt = weight(TGRPLASTDAY, TGRPNEXTDAY, t);
      for (int g = 1; g <= NBLENDG; ++g)
        if (GRPINTP(g)) TGRP(g) = blend(bt, TGRPLAST(g), TGRPNEXT(g));
    }
  }

  if (ANYTRIB) {
    for (int j = 1; j <= NTRIB; ++j) {
      if (!TRINTP(j)) continue;
      // Flow, temperature and concentration come from separate files, so each gets a weight from
      // its own pair of days, although one switch governs all three.
      QTR(j) = blend(weight(QTRLASTDAY(j), QTRNEXTDAY(j), t), QTRLAST(j), QTRNEXT(j));
      TTR(j) = blend(weight(TTRLASTDAY(j), TTRNEXTDAY(j), t), TTRLAST(j), TTRNEXT(j));
      if (CTROPEN(j))
        blend_listed(weight(CTRLASTDAY(j), CTRNEXTDAY(j), t), CTRSW, CTRNCON, j, CTR, CTRLAST,
                     CTRNEXT);
    }
  }

  const HeadFiles up = upstream_head();
  const HeadFiles down = downstream_head();
  for (int br = 1; br <= NBRAN; ++br) {
    // The result goes to the READ arrays, as in the read-ahead. Branches fed from inside the model
    // have no records to blend and are passed over.
    if (QINON(br) && !UPINTERNAL(br) && QININTP(br)) {
      QINREAD(br) = blend(weight(QINLASTDAY(br), QINNEXTDAY(br), t), QINLAST(br), QINNEXT(br));
      TINREAD(br) = blend(weight(TINLASTDAY(br), TINNEXTDAY(br), t), TINLAST(br), TINNEXT(br));
      if (CINOPEN(br))
        blend_listed(weight(CINLASTDAY(br), CINNEXTDAY(br), t), CINSW, CINNCON, br, CINREAD,
                     CINLAST, CINNEXT);
    }
    if (STRON(br) && NSTRBR(br) > 0) {
      // The structures of a branch share one record and one weight, while the switch is set for
      // each structure: one can be interpolated and its neighbour stepped.
      const double b = weight(QSTRLASTDAY(br), QSTRNEXTDAY(br), t);
      for (int s = 1; s <= NSTRBR(br); ++s)
        if (STRINTP(s, br)) QSTR(s, br) = blend(b, QSTRLAST(s, br), QSTRNEXT(s, br));
    }
    if (DTRON(br) && DTRINTP(br)) {
      QDTR(br) = blend(weight(QDTRLASTDAY(br), QDTRNEXTDAY(br), t), QDTRLAST(br), QDTRNEXT(br));
      TDTR(br) = blend(weight(TDTRLASTDAY(br), TDTRNEXTDAY(br), t), TDTRLAST(br), TDTRNEXT(br));
      if (CDTOPEN(br))
        blend_listed(weight(CDTLASTDAY(br), CDTNEXTDAY(br), t), CDTSW, CDTNCON, br, CDT, CDTLAST,
                     CDTNEXT);
    }
    // A single switch per branch covers both of its ends.
    if (UHEADEXT(br) && HEADINTP(br)) interpolate_head(br, t, up);
    if (DHEADEXT(br) && HEADINTP(br)) interpolate_head(br, t, down);
  }
}

}  // namespace veldra
