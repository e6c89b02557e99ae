/*
 * Tests the reading of boundary time series by writing small input files into a scratch directory,
 * opening them through the real entries and comparing the global model state with values worked
 * out by hand. A test sets switches on the model that the fixture built, writes the files those
 * switches call for, runs start() once and then step_to() with rising days. Since the model state,
 * the open units and NEXTUNIT are global, a test that runs several cases calls reset() before each
 * of them. Unit numbers, file names and line numbers in the expectations follow from the fixture's
 * defaults.
 */
#include "boundary/boundary_series.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "boundary/boundary_state.hpp"
#include "core/fatal.hpp"
#include "core/units.hpp"
#include "state/model_state.hpp"
#include "main/input/storage.hpp"
#include "support/allocation_counter.hpp"
#include "support/boundary_files.hpp"
#include "support/model_storage.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::BoundaryKind;
using test::BoundarySeries;

// NEXTUNIT starts here in each built model. The unit numbers written out in the tests, such as 45
// for the inflow file in the failure reports, count from this value and have to move with it.
constexpr int kFirstUnit = 40;
constexpr double kTol = 1e-9;

// The name carries the numeric value of the enumerator: the inflow file of branch 1 is
// "k10_1.npt". The failure test spells such names out, so renumbering BoundaryKind changes the
// reports it expects.
std::string file_of(BoundaryKind k, int item) {
  return "k" + std::to_string(static_cast<int>(k)) + "_" + std::to_string(item) + ".npt";
}
FileName name_of(BoundaryKind k, int item) { return FileName(file_of(k, item)); }

// A small model: waterbody 1 holds branches 1 (segments 1-5, active 2-4)
// and 2 (6-10), waterbody 2 branch 3 (11-15); 14 layers, every bottom layer
// 12 (11 profile values, two lines per profile record); one tributary, three
// withdrawals in two blending groups, two gates, two structure slots.
// Every switch is off; the tests turn on what they use. The files that every
// run opens (sheltering, shade, meteorology, group flow) have records on
// days 0, 1000 and 2000 unless a test writes its own.
class BoundarySeriesTest : public test::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    build_model();
  }

  // The units and BNDSERIESOPEN outlive the fixture object, so they are cleared here; otherwise
  // the next test in the same process would start with files still open.
  void TearDown() override {
    close_files();
    BNDSERIESOPEN = false;
    ScratchDirTest::TearDown();
  }

  // Sweeps units 40 to 139, well beyond the 29 that the largest test opens, so close_unit is also
  // called for units that are not open.
  static void close_files() {
    for (int n = kFirstUnit; n < kFirstUnit + 100; ++n) close_unit(n);
  }

  // Gives a fresh model within one test. The files are closed first because build_model() sets
  // NEXTUNIT back to 40 and the same numbers are handed out again. Files written by an earlier
  // case stay on disk until a later write replaces them.
  void reset() {
    close_files();
    build_model();
  }

  // The order matters: the allocation comes first because the loops and QSTR below use its
  // dimensions, and the zeroing comes before the assignments so that it does not wipe them.
  void build_model() {
    test::allocate_model({.NWBOD = 2, .NBRAN = 3, .NSEG = 15, .NLAY = 14, .NTRIB = 1, .MXBSTR = 2,
                          .NWDRAW = 3, .NGATE = 2, .NGENC = 2, .NSSG = 1, .NALG = 1, .NCBODG = 1});
    zero_model_arrays();
    QSTR.allocate(MXBSTR, NBRAN);  // the structure set-up creates it in a run

    BRFIRST(1) = 1;
    BRLAST(1) = 2;
    BRFIRST(2) = 3;
    BRLAST(2) = 3;
    const int first[] = {2, 7, 12};
    // Gives active segments 2-4, 7-9 and 12-14. The segments on either side of each range (1, 5,
    // 6, 10, 11, 15) are boundary segments, which some wind checks include on purpose.
    for (int b = 1; b <= NBRAN; ++b) {
      USEG(b) = first[b - 1];
      DSEG(b) = USEG(b) + 2;
      CUS(b) = USEG(b);
    }
    // Head profiles start at layer 2, so a bottom layer of 12 gives 11 values per profile.
    KBOT.fill(12);
    // The wind measurement heights differ on purpose: 10 m needs the logarithmic reduction to 2 m,
    // while 2 m gives a factor of exactly 1.
    WBR18I(1) = 10.0;
    WBR18I(2) = 2.0;

    WQON = false;
    NACTIVE = 0;
    ANYTRIB = false;
    ANYGATE = false;
    TTCTRLON = false;
    // Group membership is stored both ways, by withdrawal in WDGROUP and by group in GRPMEM, and
    // the two must agree. The ratios of a group add up to 1: a flow of 10 for group 1 is split
    // into 2.5 and 7.5 for withdrawals 1 and 2, and group 2 passes its whole flow to withdrawal 3.
    NBLENDG = 2;
    WDGROUP(1) = 1;
    WDGROUP(2) = 1;
    WDGROUP(3) = 2;
    GRPNMEM(1) = 2;
    GRPMEM(1, 1) = 1;
    GRPMEM(2, 1) = 2;
    GRPNMEM(2) = 1;
    GRPMEM(1, 2) = 3;
    RATIO(1) = 0.25;
    RATIO(2) = 0.75;
    RATIO(3) = 1.0;
    // Names are right-justified in eight characters. "AGE" is placed between the other two so that
    // a reader which fails to skip it puts the next constituent's block in the wrong slot.
    CONSTNAME(1) = "     TDS";
    CONSTNAME(2) = "     AGE";
    CONSTNAME(3) = "      G2";

    NEXTUNIT = kFirstUnit;
    JDAY = 1.0;
    NXTREAD = JDAY;
    BNDSERIESOPEN = false;
    set_file_names();

    // With the usual start on day 1, the record of day 0 is in force and the next is due on day
    // 1000. These default files therefore do not set the next reading day in tests whose own files
    // have records within a few days.
    const std::vector<double> days{0.0, 1000.0, 2000.0};
    write(BoundaryKind::shelter, 1, test::constant_series(days, std::vector<double>(15, 1.0)));
    write_shade(std::vector<test::ShadeRow>(15));
    for (int w = 1; w <= 2; ++w)
      write(BoundaryKind::meteorology, w,
            test::constant_series(days, {10.0, 5.0, 2.0, 1.0, 5.0, 100.0}));
    write(BoundaryKind::group_flow, 1, test::constant_series(days, {10.0, 40.0}));
  }

  // Names are set for all kinds and items, whether or not a file exists. A test that turns a
  // switch on must also write the files behind it, or the opening fails on the first absent one.
  static void set_file_names() {
    using K = BoundaryKind;
    SHELTERFILE = name_of(K::shelter, 1);
    SHADEFILE = name_of(K::shade, 1);
    QGRPFILE = name_of(K::group_flow, 1);
    TGRPFILE = name_of(K::group_temperature, 1);
    GATEFILE = name_of(K::gate, 1);
    for (int w = 1; w <= NWBOD; ++w) {
      METEOFILE(w) = name_of(K::meteorology, w);
      WBCOEFFILE(w) = name_of(K::extinction, w);
    }
    for (int t = 1; t <= NTRIB; ++t) {
      QTRFILE(t) = name_of(K::tributary_flow, t);
      TTRFILE(t) = name_of(K::tributary_temperature, t);
      CTRFILE(t) = name_of(K::tributary_concentration, t);
    }
    const std::pair<Array<FileName, 1>*, K> per_branch[] = {
        {&QINFILE, K::inflow},
        {&TINFILE, K::inflow_temperature},
        {&CINFILE, K::inflow_concentration},
        {&QSTRFILE, K::outlet_flow},
        {&PRFILE, K::precipitation},
        {&PRTFILE, K::precipitation_temperature},
        {&PRCFILE, K::precipitation_concentration},
        {&QDTRFILE, K::distributed_flow},
        {&TDTRFILE, K::distributed_temperature},
        {&CDTFILE, K::distributed_concentration},
        {&ELUHFILE, K::up_head},
        {&UHTFILE, K::up_head_temperature},
        {&UHCFILE, K::up_head_concentration},
        {&ELDHFILE, K::down_head},
        {&DHTFILE, K::down_head_temperature},
        {&DHCFILE, K::down_head_concentration}};
    for (const auto& [names, kind] : per_branch)
      for (int b = 1; b <= NBRAN; ++b) (*names)(b) = name_of(kind, b);
  }

  static void write(BoundaryKind k, int item, const BoundarySeries& s) {
    test::boundary_file(k, s).save(file_of(k, item));
  }
  static void write_shade(const std::vector<test::ShadeRow>& rows) {
    test::shade_file(rows).save(file_of(BoundaryKind::shade, 1));
  }

  // The start-up reading at the start day.
  static void start(double day) {
    // Start-up reads ahead but does not interpolate, so interpolated inputs are to be checked
    // after a step_to(), which may be for the same day.
    JDAY = day;
    open_boundary_series();
    advance_boundary_series(NXTREAD);
  }
  // A loop head at `day`.
  static void step_to(double day) {
    JDAY = day;
    // Reading comes before interpolation, so that the current day lies between the last and next
    // records. With records on days 1, 2 and 3 and a step to day 2.5, interpolating first would
    // still use days 1 and 2 and run past the end of that interval.
    if (JDAY >= NXTREAD) advance_boundary_series(NXTREAD);
    interpolate_boundary_series();
  }
};

// ---------------------------------------------------------------------------

// The value of column j of record r (0-based) of every file of kind k in the
// all-kinds model; unique per kind and column, one step per record.
double value(BoundaryKind k, int j, int r) { return 10.0 * static_cast<int>(k) + r + 0.01 * j; }

// One record a day, and the test stops at day 4.75, so there is still a record after the current
// day to interpolate towards.
const std::vector<double> kDays{1.0, 2.0, 3.0, 4.0, 5.0};

// What a current value should be at day t: the latest due record's value,
// or for an interpolated input the interpolation between it and the next.
double expected(BoundaryKind k, int j, bool interpolated, double t) {
  // Finds the latest record that is due, a record on day t itself included: t = 3.0 gives r = 2,
  // the third record.
  int r = 0;
  while (r + 1 < static_cast<int>(kDays.size()) && kDays[static_cast<std::size_t>(r + 1)] <= t) ++r;
  if (!interpolated) return value(k, j, r);
  // Needs a record after r, so an interpolated value can be asked for only before day 5.
  const double last = kDays[static_cast<std::size_t>(r)], next = kDays[static_cast<std::size_t>(r + 1)];
  // The weight of the earlier record falls from 1 to 0 across the interval. At t = 4.75 it is (5 -
  // 4.75) / 1 = 0.25, so the result is a quarter of record 4 and three quarters of record 5.
  const double b = (next - t) / (next - last);
  return b * value(k, j, r) + (1.0 - b) * value(k, j, r + 1);
}

// Runs the file kinds together in one model, because unit numbering, the shared next reading day
// and the mapping of columns can only go wrong between files. Where a file has two columns with
// separate interpolation switches, one is interpolated and the other held, so a switch applied to
// the whole record shows up.
TEST_F(BoundarySeriesTest, EveryKindIsReadHeldOrInterpolatedAndNumberedInOrder) {
  using K = BoundaryKind;
  // Waterbody 1: short-wave column, extinction file, interpolated weather,
  // precipitation. Waterbody 2: held weather, nothing else.
  SRONREAD(1) = true;
  WBCON(1) = WBCINTP(1) = true;
  METEOINTP(1) = true;
  PRECIPON(1) = true;
  SRON(2) = -7.0;  // computed elsewhere when the file has no short-wave column
  TTCTRLON = true;
  GRPINTP(1) = true;
  ANYTRIB = true;
  TRINTP(1) = true;
  WQON = true;
  NACTIVE = 3;
  for (int i = 1; i <= 3; ++i) CNLIST(i) = i;  // constituent 2 is "AGE": no block
  // The file has two columns, and CTRSW sends them to constituents 3 and 5. Constituent 4 has no
  // column, which is why CTR(4, 1) is expected to stay 0.
  CTRNCON(1) = 2;
  CTRSW(1, 1) = 3;
  CTRSW(2, 1) = 5;
  QINON(1) = QININTP(1) = true;
  CINNCON(1) = 1;
  CINSW(1, 1) = 1;
  // No inflow file is written for branch 3. An attempt to open one would stop the run, so the test
  // also proves that an internal upstream connection suppresses the opening.
  QINON(3) = UPINTERNAL(3) = true;  // fed by another branch: no files
  STRON(1) = true;
  NSTRBR(1) = 2;
  STRINTP(1, 1) = true;
  PRCNCON(1) = 1;
  CPRSW(1, 1) = 4;
  DTRON(1) = true;
  CDTNCON(1) = 1;
  CDTSW(1, 1) = 2;
  UHEADEXT(1) = HEADINTP(1) = true;
  DHEADEXT(2) = true;
  ANYGATE = true;
  // The mode decides where a gate's column goes: for gate 1 it lands in GATECREST while GATEOPEN
  // stays 1, for gate 2 it lands in GATEOPEN.
  GATEMODE(1) = "     ZGT";
  GATEMODE(2) = "     OFF";

  // Builds a file of n columns whose numbers come from value(), the same function that expected()
  // uses. A nonzero block size splits the record into blocks, as the head concentration files
  // need: 22 values in blocks of 11 are two constituents.
  auto series = [](K k, int n, int block = 0) {
    BoundarySeries s = test::series_of(kDays, [k, n](int r, double) {
      std::vector<double> v;
      for (int j = 1; j <= n; ++j) v.push_back(value(k, j, r));
      return v;
    });
    s.block_size = block;
    s.label = "CONT";
    return s;
  };
  write(K::shelter, 1, series(K::shelter, 15));
  std::vector<test::ShadeRow> rows(15);
  for (int i = 0; i < 15; ++i) {
    // Segment 2 gets a negative shade, which must switch it to dynamic shading; the others keep a
    // fixed 0.8. The angle grows with the segment, so TOPOANG(4, 18) = 0.04 shows that rows and
    // directions are not swapped.
    rows[static_cast<std::size_t>(i)].shade = i == 1 ? -1.0 : 0.8;
    rows[static_cast<std::size_t>(i)].topo[17] = 0.01 * (i + 1);
    rows[static_cast<std::size_t>(i)].leaf_day2 = 300.0;
  }
  write_shade(rows);
  write(K::meteorology, 1, series(K::meteorology, 6));
  // One column fewer than the file of waterbody 1: there is no short-wave column, so the -7 put
  // into SRON(2) has to survive.
  write(K::meteorology, 2, series(K::meteorology, 5));
  write(K::extinction, 1, series(K::extinction, 1));
  write(K::group_flow, 1, series(K::group_flow, 2));
  write(K::group_temperature, 1, series(K::group_temperature, 2));
  write(K::tributary_flow, 1, series(K::tributary_flow, 1));
  write(K::tributary_temperature, 1, series(K::tributary_temperature, 1));
  write(K::tributary_concentration, 1, series(K::tributary_concentration, 2));
  write(K::inflow, 1, series(K::inflow, 1));
  write(K::inflow_temperature, 1, series(K::inflow_temperature, 1));
  write(K::inflow_concentration, 1, series(K::inflow_concentration, 1));
  write(K::outlet_flow, 1, series(K::outlet_flow, 2));
  // Precipitation is switched on by waterbody but read by branch, so both branches of waterbody 1
  // need files. Concentrations are listed for branch 1 alone, hence the single file below.
  for (int b = 1; b <= 2; ++b) {
    write(K::precipitation, b, series(K::precipitation, 1));
    write(K::precipitation_temperature, b, series(K::precipitation_temperature, 1));
  }
  write(K::precipitation_concentration, 1, series(K::precipitation_concentration, 1));
  write(K::distributed_flow, 1, series(K::distributed_flow, 1));
  write(K::distributed_temperature, 1, series(K::distributed_temperature, 1));
  write(K::distributed_concentration, 1, series(K::distributed_concentration, 1));
  write(K::up_head, 1, series(K::up_head, 1));
  write(K::up_head_temperature, 1, series(K::up_head_temperature, 11));
  write(K::up_head_concentration, 1, series(K::up_head_concentration, 22, 11));
  write(K::down_head, 2, series(K::down_head, 1));
  write(K::down_head_temperature, 2, series(K::down_head_temperature, 11));
  write(K::down_head_concentration, 2, series(K::down_head_concentration, 22, 11));
  write(K::gate, 1, series(K::gate, 2));

  start(1.0);

  // Units in the order of opening, from NEXTUNIT; NEXTUNIT is left after them.
  EXPECT_EQ(SHELTERUNIT, 40);
  EXPECT_EQ(METEOUNIT(1), 42);  // 41: the shade table
  EXPECT_EQ(WBCUNIT(1), 43);
  EXPECT_EQ(METEOUNIT(2), 44);
  EXPECT_EQ(QGRPUNIT, 45);
  EXPECT_EQ(TGRPUNIT, 46);
  // The tributary takes 47 to 49. Branch 1 takes 50 to 62: three inflow files, one outlet file,
  // and three each for precipitation, distributed inflow and the upstream head. Branch 2 takes 63
  // to 67, two for precipitation and three for the downstream head. Branch 3 opens none.
  EXPECT_EQ(CTRUNIT(1), 49);
  EXPECT_EQ(QINUNIT(1), 50);
  EXPECT_EQ(QSTRUNIT(1), 53);
  EXPECT_EQ(PRCUNIT(1), 56);
  EXPECT_EQ(QDTRUNIT(1), 57);
  EXPECT_EQ(UHCUNIT(1), 62);
  EXPECT_EQ(PRUNIT(2), 63);
  EXPECT_EQ(DHCUNIT(2), 67);
  EXPECT_EQ(GATEUNIT, 68);
  EXPECT_EQ(NEXTUNIT, 69);
  EXPECT_FALSE(unit_open(41));  // the shade table is read once
  EXPECT_EQ(NXTREAD, 2.0);

  // Shade table
  EXPECT_EQ(SHADE(2), -1.0);
  EXPECT_TRUE(SHADEDYN(2));
  EXPECT_EQ(SHADE(3), 0.8);
  EXPECT_FALSE(SHADEDYN(3));
  EXPECT_NEAR(TOPOANG(4, 18), 0.04, kTol);
  EXPECT_EQ(LEAFDAY2(15), 300.0);
  // The branch inflow proper is set from the first record, at the opening only.
  EXPECT_NEAR(QIN(1), value(K::inflow, 1, 0), kTol);
  EXPECT_NEAR(TIN(1), value(K::inflow_temperature, 1, 0), kTol);

  struct Check {
    const char* what;
    K kind;
    int column;
    bool interpolated;
    // Factor between the column and the model value: 0.94 for short-wave radiation, the blending
    // ratio for a withdrawal, 1 elsewhere.
    double scale;
    std::function<double()> get;
  };
  // For profiles the column is the layer less 1, plus 11 for the second block. UHCPROF(12, 3, 1)
  // is column 11 + 11 = 22 and DHCPROF(3, 3, 2) is column 11 + 2 = 13, because constituent 3 is
  // the second one with a block. The getters read the globals when called, so they give the state
  // after the latest step.
  const Check checks[] = {
      {"WINDSHELT(3)", K::shelter, 3, false, 1.0, [] { return WINDSHELT(3); }},
      {"TAIR(1)", K::meteorology, 1, true, 1.0, [] { return TAIR(1); }},
      {"TDEW(1)", K::meteorology, 2, true, 1.0, [] { return TDEW(1); }},
      {"WINDSPD(1)", K::meteorology, 3, true, 1.0, [] { return WINDSPD(1); }},
      {"PHI(1)", K::meteorology, 4, true, 1.0, [] { return PHI(1); }},
      {"CLOUD(1)", K::meteorology, 5, true, 1.0, [] { return CLOUD(1); }},
      {"SRON(1)", K::meteorology, 6, true, 0.94, [] { return SRON(1); }},
      {"TAIR(2)", K::meteorology, 1, false, 1.0, [] { return TAIR(2); }},
      {"CLOUD(2)", K::meteorology, 5, false, 1.0, [] { return CLOUD(2); }},
      {"EXTWATER(1)", K::extinction, 1, true, 1.0, [] { return EXTWATER(1); }},
      {"QGRP(1)", K::group_flow, 1, true, 1.0, [] { return QGRP(1); }},
      {"QGRP(2)", K::group_flow, 2, false, 1.0, [] { return QGRP(2); }},
      {"QWD(2)", K::group_flow, 1, true, 0.75, [] { return QWD(2); }},
      {"QWD(3)", K::group_flow, 2, false, 1.0, [] { return QWD(3); }},
      {"TGRP(1)", K::group_temperature, 1, true, 1.0, [] { return TGRP(1); }},
      {"TGRP(2)", K::group_temperature, 2, false, 1.0, [] { return TGRP(2); }},
      {"QTR(1)", K::tributary_flow, 1, true, 1.0, [] { return QTR(1); }},
      {"TTR(1)", K::tributary_temperature, 1, true, 1.0, [] { return TTR(1); }},
      {"CTR(3,1)", K::tributary_concentration, 1, true, 1.0, [] { return CTR(3, 1); }},
      {"CTR(5,1)", K::tributary_concentration, 2, true, 1.0, [] { return CTR(5, 1); }},
      {"QINREAD(1)", K::inflow, 1, true, 1.0, [] { return QINREAD(1); }},
      {"TINREAD(1)", K::inflow_temperature, 1, true, 1.0, [] { return TINREAD(1); }},
      {"CINREAD(1,1)", K::inflow_concentration, 1, true, 1.0, [] { return CINREAD(1, 1); }},
      {"QSTR(1,1)", K::outlet_flow, 1, true, 1.0, [] { return QSTR(1, 1); }},
      {"QSTR(2,1)", K::outlet_flow, 2, false, 1.0, [] { return QSTR(2, 1); }},
      {"PRERATE(1)", K::precipitation, 1, false, 1.0, [] { return PRERATE(1); }},
      {"PRERATE(2)", K::precipitation, 1, false, 1.0, [] { return PRERATE(2); }},
      {"PRTEMP(1)", K::precipitation_temperature, 1, false, 1.0, [] { return PRTEMP(1); }},
      {"PRCONC(4,1)", K::precipitation_concentration, 1, false, 1.0, [] { return PRCONC(4, 1); }},
      {"QDTR(1)", K::distributed_flow, 1, false, 1.0, [] { return QDTR(1); }},
      {"TDTR(1)", K::distributed_temperature, 1, false, 1.0, [] { return TDTR(1); }},
      {"CDT(2,1)", K::distributed_concentration, 1, false, 1.0, [] { return CDT(2, 1); }},
      {"ELUH(1)", K::up_head, 1, true, 1.0, [] { return ELUH(1); }},
      {"UHTPROF(2,1)", K::up_head_temperature, 1, true, 1.0, [] { return UHTPROF(2, 1); }},
      {"UHTPROF(12,1)", K::up_head_temperature, 11, true, 1.0, [] { return UHTPROF(12, 1); }},
      {"UHCPROF(2,1,1)", K::up_head_concentration, 1, true, 1.0, [] { return UHCPROF(2, 1, 1); }},
      {"UHCPROF(12,3,1)", K::up_head_concentration, 22, true, 1.0,
       [] { return UHCPROF(12, 3, 1); }},
      {"ELDH(2)", K::down_head, 1, false, 1.0, [] { return ELDH(2); }},
      {"DHTPROF(7,2)", K::down_head_temperature, 6, false, 1.0, [] { return DHTPROF(7, 2); }},
      {"DHCPROF(3,3,2)", K::down_head_concentration, 13, false, 1.0,
       [] { return DHCPROF(3, 3, 2); }},
      {"GATECREST(1)", K::gate, 1, false, 1.0, [] { return GATECREST(1); }},
      {"GATEOPEN(2)", K::gate, 2, false, 1.0, [] { return GATEOPEN(2); }},
  };
  for (double t : {1.0, 2.5, 3.0, 4.75}) {
    {
      // The loop head reads and interpolates without allocating.
      test::AllocationCounter counter;
      // The counter's scope holds little besides the step, because the trace text and the checks
      // that follow build strings of their own and would be counted.
      step_to(t);
      EXPECT_EQ(counter.count(), 0) << "day " << t;
    }
    SCOPED_TRACE("day " + std::to_string(t));
    for (const Check& c : checks)
      EXPECT_NEAR(c.get(), c.scale * expected(c.kind, c.column, c.interpolated, t), kTol)
          << c.what;
    // A next reading day at or before the current day would mean that a due record was left
    // unread.
    EXPECT_GT(NXTREAD, JDAY);
    // Values that no column gives stay as they were.
    EXPECT_EQ(CTR(4, 1), 0.0);
    EXPECT_EQ(UHCPROF(5, 2, 1), 0.0);  // "AGE"
    EXPECT_EQ(UHTPROF(13, 1), 0.0);
    EXPECT_EQ(SRON(2), -7.0);
    EXPECT_EQ(QINREAD(3), 0.0);
    EXPECT_EQ(GATEOPEN(1), 1.0);
    EXPECT_EQ(GATEFOEXP(1), 1.0);
    EXPECT_EQ(GATESOEXP(1), 1.0);
  }
  // Wind at 2 m from the last read-ahead (day 4), boundary segments included.
  const double at2m = std::log(2.0 / 0.003) / std::log(10.0 / 0.003);
  EXPECT_NEAR(WIND2M(1), value(K::meteorology, 3, 3) * value(K::shelter, 1, 3) * at2m, 1e-9);
  EXPECT_NEAR(WIND2M(10), value(K::meteorology, 3, 3) * value(K::shelter, 10, 3) * at2m, 1e-9);
  // Waterbody 2 measures at 2 m, so no reduction applies. At 10 m the factor is ln(666.7) /
  // ln(3333.3) = 6.502 / 8.112, about 0.80. Interpolation is on for waterbody 1, yet its wind at 2
  // m keeps the value of the day-4 record.
  EXPECT_NEAR(WIND2M(15), value(K::meteorology, 3, 3) * value(K::shelter, 15, 3), 1e-9);
}

// One inflow file, its days and the inflow QINREAD at chosen days.
struct DaysCase {
  const char* what;
  std::vector<double> days;
  bool interpolated;
  // The days must rise within a case, since the files are read forwards only.
  std::vector<std::pair<double, double>> at;  // day, QINREAD
};

TEST_F(BoundarySeriesTest, RecordDaysGiveHoldsStepsAndInterpolation) {
  // Record n holds 10n, so an expected value shows which records were used. With days 1, 2, 2, 3,
  // 4, day 1.75 gives 17.5; on day 2 both records of that day are due and the later one, 30, takes
  // over; day 2.5 lies halfway to 40 and gives 35. When the first record is later than the start,
  // its value is held until its day instead of being extrapolated backwards.
  const DaysCase cases[] = {
      {"several records due in one step, held", {1, 2, 3, 4, 5}, false, {{1.0, 10}, {3.5, 30}}},
      {"several records due in one step", {1, 2, 3, 4, 5}, true, {{1.0, 10}, {3.5, 35}}},
      {"a record on the day itself", {1, 2, 3}, true, {{2.0, 20}}},
      {"equal days step", {1, 2, 2, 3, 4}, true, {{1.5, 15}, {1.75, 17.5}, {2.0, 30}, {2.5, 35}}},
      {"first two records after the start on one day",
       {3, 3, 4, 5},
       true,
       {{1.0, 10}, {2.9, 10}, {3.0, 20}, {3.5, 25}}},
      {"first record after the start", {2, 3, 4}, true, {{1.0, 10}, {1.5, 10}, {2.5, 15}}},
      {"first record after the start, held", {2, 3, 4}, false, {{1.5, 10}, {2.5, 10}, {3.0, 20}}},
  };
  for (const DaysCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    QINON(1) = true;
    QININTP(1) = c.interpolated;
    std::vector<double> v;
    for (std::size_t r = 0; r < c.days.size(); ++r) v.push_back(10.0 * static_cast<double>(r + 1));
    write(BoundaryKind::inflow, 1, test::scalar_series(c.days, v));
    // An inflow needs its temperature file as well. It gets the same days, so it neither runs out
    // before the flow file nor adds reading days of its own.
    write(BoundaryKind::inflow_temperature, 1, test::constant_series(c.days, {12.0}));
    start(1.0);
    for (const auto& [t, q] : c.at) {
      step_to(t);
      EXPECT_NEAR(QINREAD(1), q, kTol) << "day " << t;
      // The record read ahead must lie strictly after the current day, and the common reading day
      // may not be later than it, or this file would be read too late.
      EXPECT_GT(QINNEXTDAY(1), JDAY);
      EXPECT_LE(NXTREAD, QINNEXTDAY(1));
    }
  }
  // Three records due in one call: all read past, the third one in force.
  reset();
  QINON(1) = true;
  write(BoundaryKind::inflow, 1, test::scalar_series({1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}));
  write(BoundaryKind::inflow_temperature, 1, test::constant_series({1, 2, 3, 4, 5}, {12.0}));
  start(1.0);
  // The records of days 2, 3 and 4 fall due together in this one step. Reading has to go on until
  // the record of day 5 is the one ahead, and no further, which the line count below confirms.
  step_to(4.5);
  EXPECT_EQ(QINLASTDAY(1), 4.0);
  EXPECT_EQ(QINLAST(1), 40.0);
  EXPECT_EQ(QINNEXTDAY(1), 5.0);
  EXPECT_EQ(QINNEXT(1), 50.0);
  EXPECT_EQ(unit(QINUNIT(1)).line(), 8);  // three header lines, five records
}

// The record days of the files are interleaved, so the earliest next day keeps passing from one
// file to another. A file left out of the minimum would make one of the expected days disappear.
TEST_F(BoundarySeriesTest, NextReadIsTheEarliestNextDayOfEveryFile) {
  using K = BoundaryKind;
  write(K::shelter, 1, test::constant_series({1, 1.05, 1.3, 2, 4}, std::vector<double>(15, 1.0)));
  write(K::meteorology, 1, test::constant_series({1, 1.2, 1.5, 3, 4}, {10, 5, 2, 1, 5}));
  WBCON(1) = true;
  write(K::extinction, 1, test::constant_series({1, 1.15, 1.6, 3, 4}, {0.5}));
  QINON(1) = true;
  write(K::inflow, 1, test::constant_series({1, 1.1, 1.4, 3, 4}, {5.0}));
  write(K::inflow_temperature, 1, test::constant_series({0, 4}, {5.0}));
  // A head concentration file without blocks: the only active constituent
  // is "AGE". It never falls due and never holds the read-ahead.
  WQON = true;
  NACTIVE = 1;
  CNLIST(1) = 2;
  UHEADEXT(1) = true;
  write(K::up_head, 1, test::constant_series({1, 2.5, 4}, {101.0}));
  write(K::up_head_temperature, 1, test::constant_series({1, 2.5, 4}, std::vector<double>(11, 9.0)));
  // Any attempt to read a record from this file would hit its end and stop the run, so the file
  // must be opened without a read-ahead.
  BoundarySeries none;  // header lines only
  write(K::up_head_concentration, 1, none);

  start(1.0);
  EXPECT_EQ(UHCNEXTDAY(1), kNoRecordDay);
  // The sorted union of the record days after the start, with days shared by several files listed
  // once: 1.05 comes from sheltering, 1.1 from inflow, 1.15 from extinction, 1.2 from meteorology
  // and 2.5 from the head files.
  const double due[] = {1.05, 1.1, 1.15, 1.2, 1.3, 1.4, 1.5, 1.6, 2.0, 2.5, 3.0, 4.0};
  for (double d : due) {
    EXPECT_DOUBLE_EQ(NXTREAD, d);
    // Stepping past day 4 would ask for a record after it and fail with an end of file.
    if (d == 4.0) break;  // the files end with their day-4 records
    // The loop head clips the step to end at most one second past NXTREAD.
    step_to(NXTREAD + 0.5 / 86400.0);
    EXPECT_GT(NXTREAD, JDAY);
  }
  EXPECT_EQ(UHCPROF(3, 2, 1), 0.0);
}

struct WindCase {
  // Directions in radians: those of the first and the following records, and the value expected
  // midway between them.
  double last, next, halfway;
};

TEST_F(BoundarySeriesTest, WindDirectionTurnsAlongTheShorterArc) {
  // When the two directions are more than PI apart, the smaller one is raised by a full turn
  // before averaging: 6.0 and 0.2 become 6.0 and 6.483, with the middle at 6.242 rather than 3.1.
  // The pairs 3.2 and 3.0 rad apart lie just on either side of PI = 3.1416.
  const WindCase cases[] = {
      {6.0, 0.2, 0.5 * 6.0 + 0.5 * (0.2 + 2.0 * PI)},  // through north, clockwise
      {0.2, 6.0, 0.5 * (0.2 + 2.0 * PI) + 0.5 * 6.0},  // through north, the other way
      {4.2, 1.0, 0.5 * 4.2 + 0.5 * (1.0 + 2.0 * PI)},  // 3.2 rad apart: through north
      {1.0, 4.0, 2.5},                                 // 3.0 rad apart: directly
      {1.0, 2.0, 1.5},
  };
  for (const WindCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.last) + " to " + std::to_string(c.next));
    reset();
    METEOINTP(1) = true;
    write(BoundaryKind::meteorology, 1,
          test::series_of({1.0, 2.0, 3.0}, [&](int r, double) {
            return std::vector<double>{10, 5, 2, r == 0 ? c.last : c.next, 5};
          }));
    start(1.0);
    step_to(1.5);
    EXPECT_NEAR(PHI(1), c.halfway, 1e-12);
    // The direction halfway lies on the shorter arc between the two.
    const double arc = std::remainder(c.next - c.last, 2.0 * PI);
    // std::remainder gives the signed turn within half a circle, for 6.0 to 0.2 about +0.483.
    // Comparing sine and cosine leaves out full turns, so this check does not depend on which of
    // the two directions was raised.
    EXPECT_NEAR(std::cos(PHI(1)), std::cos(c.last + 0.5 * arc), 1e-9);
    EXPECT_NEAR(std::sin(PHI(1)), std::sin(c.last + 0.5 * arc), 1e-9);
  }
}

// Both waterbodies get the same weather, and branches 1 and 3 the same inflows and outlets, so a
// difference in the results comes from the switches of waterbody 1 alone.
TEST_F(BoundarySeriesTest, InputOffSwitchesClearTheirInputs) {
  using K = BoundaryKind;
  const std::vector<double> days{1.0, 2.0, 3.0, 4.0};
  for (int w = 1; w <= 2; ++w) {
    SRONREAD(w) = true;
    METEOINTP(w) = true;
    write(K::meteorology, w, test::constant_series(days, {10, 5, 3.0, 1, 5, 200}));
  }
  // Waterbody 1 has everything off, waterbody 2 nothing.
  WINDOFF(1) = INFLOWOFF(1) = OUTFLOWOFF(1) = HEATOFF(1) = true;
  PRECIPON(1) = true;
  GRPINTP(1) = GRPINTP(2) = true;
  write(K::group_flow, 1, test::constant_series(days, {10.0, 40.0}));
  ANYTRIB = true;
  TRINTP(1) = true;
  write(K::tributary_flow, 1, test::constant_series(days, {7.0}));
  write(K::tributary_temperature, 1, test::constant_series(days, {17.0}));
  for (int b : {1, 3}) {
    QINON(b) = QININTP(b) = true;
    write(K::inflow, b, test::constant_series(days, {5.0}));
    write(K::inflow_temperature, b, test::constant_series(days, {15.0}));
    STRON(b) = true;
    NSTRBR(b) = 2;
    STRINTP(1, b) = true;
    write(K::outlet_flow, b, test::constant_series(days, {3.0, 4.0}));
  }
  DTRON(1) = DTRINTP(1) = true;
  write(K::distributed_flow, 1, test::constant_series(days, {2.0}));
  write(K::distributed_temperature, 1, test::constant_series(days, {12.0}));
  for (int b : {1, 2}) {
    write(K::precipitation, b, test::constant_series(days, {1e-6}));
    write(K::precipitation_temperature, b, test::constant_series(days, {11.0}));
  }

  start(1.0);
  // Day 1 follows the start-up reading and day 2.5 a later one with interpolation between records;
  // a cleared input must not come back through either.
  for (double t : {1.0, 2.5}) {
    SCOPED_TRACE("day " + std::to_string(t));
    step_to(t);
    for (int b : {1, 2}) {
      EXPECT_EQ(QIN(b), 0.0);
      EXPECT_EQ(QDTR(b), 0.0);
      EXPECT_EQ(PRERATE(b), 0.0);
      EXPECT_EQ(PRNEXT(b), 0.0);
      EXPECT_EQ(QSTR(1, b), 0.0);
      EXPECT_EQ(QSTR(2, b), 0.0);
    }
    EXPECT_EQ(QINREAD(1), 0.0);
    // The stored records have to be zero as well as the current value, because the interpolation
    // forms the current value anew from them at each loop head.
    EXPECT_EQ(QINLAST(1), 0.0);
    EXPECT_EQ(QINNEXT(1), 0.0);
    EXPECT_EQ(QDTRNEXT(1), 0.0);
    EXPECT_EQ(QSTRNEXT(1, 1), 0.0);
    EXPECT_EQ(WINDSPD(1), 0.0);
    EXPECT_EQ(SRON(1), 0.0);
    // Segments 1 to 10 are both branches of waterbody 1, with their boundary segments.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(WIND2M(i), 0.0) << "segment " << i;
    // Any waterbody's inflows off: every tributary and withdrawal of the model.
    EXPECT_EQ(QTR(1), 0.0);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(QWD(j), 0.0);
    EXPECT_EQ(QGRP(2), 0.0);
    // Temperatures stay; waterbody 2 keeps its inputs.
    EXPECT_EQ(TINREAD(1), 15.0);
    EXPECT_EQ(TDTR(1), 12.0);
    EXPECT_EQ(PRTEMP(1), 11.0);
    EXPECT_EQ(TTR(1), 17.0);
    EXPECT_EQ(QINREAD(3), 5.0);
    EXPECT_EQ(QSTR(1, 3), 3.0);
    EXPECT_EQ(QSTR(2, 3), 4.0);
    EXPECT_EQ(WINDSPD(2), 3.0);
    // The file gives 200 and the reading keeps 0.94 of it.
    EXPECT_NEAR(SRON(2), 188.0, 1e-12);
    EXPECT_NEAR(WIND2M(12), 3.0 * std::log(2.0 / 0.003) / std::log(2.0 / 0.003), 1e-12);
  }
}

// The number of values in a profile record is a property of the file, fixed by the bottom layer at
// the opening. The bottom layer may move during a run, and a reader that counted from the current
// KBOT would take too few or too many values and lose its place in the file.
TEST_F(BoundarySeriesTest, HeadProfileKeepsItsRecordLengthWhenTheBottomLayerMoves) {
  using K = BoundaryKind;
  const std::vector<double> days{1.0, 2.0, 3.0, 4.0, 5.0};
  // Upstream head of branch 1 at segment 2 (KBOT 12: 11 values, two lines);
  // downstream head at segment 4 (KBOT 5: 4 values, one line).
  KBOT(4) = 5;
  UHEADEXT(1) = DHEADEXT(1) = true;
  WQON = true;
  NACTIVE = 3;
  for (int i = 1; i <= 3; ++i) CNLIST(i) = i;
  // Value j of record r is base + 10r + j, and layer k holds value j = k - 1. In record 2 of the
  // upstream temperatures, layer 12 is 100 + 20 + 11 = 131.
  auto profile = [](int n, double base) {
    return [n, base](int r, double) {
      std::vector<double> v;
      for (int j = 1; j <= n; ++j) v.push_back(base + 10.0 * r + j);
      return v;
    };
  };
  write(K::up_head, 1, test::constant_series(days, {105.0}));
  write(K::down_head, 1, test::constant_series(days, {104.0}));
  write(K::up_head_temperature, 1, test::series_of(days, profile(11, 100.0)));
  write(K::down_head_temperature, 1, test::series_of(days, profile(4, 200.0)));
  BoundarySeries uhc = test::series_of(days, profile(22, 300.0));
  uhc.block_size = 11;
  uhc.block_days = {{1.0, 1.0}, {1.5, 2.0}, {3.0, 3.0}, {4.0, 4.0}};  // the last block's day stands
  write(K::up_head_concentration, 1, uhc);
  BoundarySeries dhc = test::series_of(days, profile(8, 400.0));
  dhc.block_size = 4;
  write(K::down_head_concentration, 1, dhc);

  start(1.0);
  EXPECT_EQ(UHNVAL(1), 11);
  EXPECT_EQ(DHNVAL(1), 4);
  // The two blocks of the second record carry days 1.5 and 2.0, and the later block's 2.0 is the
  // one kept.
  EXPECT_EQ(UHCNEXTDAY(1), 2.0);
  // The bottom layers move; the records keep their length.
  const int kbot_up[] = {6, 13, 2};
  // Both segments pass through bottom layers above and below their opening ones (12 upstream, 5
  // downstream). Upstream, the current KBOT would suggest 5, 12 and 1 values instead of 11.
  const int kbot_down[] = {9, 3, 5};
  for (int r = 1; r <= 3; ++r) {
    KBOT(2) = kbot_up[r - 1];
    KBOT(4) = kbot_down[r - 1];
    // Half a day past record r. Head interpolation is off in this test, so the values of that
    // record are expected unchanged.
    step_to(days[static_cast<std::size_t>(r)] + 0.5);
    SCOPED_TRACE("record " + std::to_string(r));
    for (int k = 2; k <= 12; ++k) {
      EXPECT_EQ(UHTPROF(k, 1), 100.0 + 10.0 * r + (k - 1)) << "layer " << k;
      EXPECT_EQ(UHCPROF(k, 1, 1), 300.0 + 10.0 * r + (k - 1));
      EXPECT_EQ(UHCPROF(k, 3, 1), 300.0 + 10.0 * r + 11 + (k - 1));
      EXPECT_EQ(UHCPROF(k, 2, 1), 0.0);  // "AGE" has no block
    }
    // Stays 0 even for record 2, when the bottom layer of segment 2 is 13. The downstream check of
    // layer 6 below does the same with KBOT at 9.
    EXPECT_EQ(UHTPROF(13, 1), 0.0);
    for (int k = 2; k <= 5; ++k) {
      EXPECT_EQ(DHTPROF(k, 1), 200.0 + 10.0 * r + (k - 1));
      EXPECT_EQ(DHCPROF(k, 3, 1), 400.0 + 10.0 * r + 4 + (k - 1));
    }
    EXPECT_EQ(DHTPROF(6, 1), 0.0);
  }
}

struct FailureCase {
  const char* what;
  std::function<void()> prepare;  // writes the inflow files (branch 1)
  // On 0 the start-up reading itself must throw; otherwise it must succeed and the reading at this
  // day must throw.
  double day;                     // day of the read-ahead that fails; 0: the opening fails
  std::string report;             // expected part of the report
};

TEST_F(BoundarySeriesTest, ReadFailuresNameUnitFileAndLine) {
  using K = BoundaryKind;
  const std::vector<double> days{1.0, 2.0, 3.0};
  auto temperature = [days] { write(K::inflow_temperature, 1, test::constant_series(days, {9.0})); };
  const FailureCase cases[] = {
      {"a file with one record",
       [&] {
         write(K::inflow, 1, test::constant_series({1.0}, {5.0}));
         temperature();
       },
       0.0, "unit 45, file \"k10_1.npt\", line 5: unexpected end of file"},
      {"a bad number",
       [&] {
         write(K::inflow, 1, test::constant_series(days, {5.0}));
         test::InputFile f = test::boundary_file(K::inflow_temperature,
                                                 test::constant_series(days, {9.0}));
         f.replace_field(5, 1, "  12.3.4");
         f.save(file_of(K::inflow_temperature, 1));
       },
       0.0, "unit 46, file \"k11_1.npt\", line 5: columns 9-16"},
      {"a file that ends before the run",
       [&] {
         write(K::inflow, 1, test::constant_series(days, {5.0}));
         temperature();
       },
       3.0, "unit 45, file \"k10_1.npt\", line 7: unexpected end of file"},
      {"a wrapped record one line short",
       [&] {
         test::InputFile f = test::boundary_file(
             K::shelter, test::constant_series({0.0, 1000.0}, std::vector<double>(15, 1.0)));
         f.remove_last_line();
         f.save(file_of(K::shelter, 1));
         write(K::inflow, 1, test::constant_series(days, {5.0}));
         temperature();
       },
       0.0, "unit 40, file \"k1_1.npt\", line 7: unexpected end of file"},
      {"a missing file",
       [&] {
         write(K::inflow, 1, test::constant_series(days, {5.0}));
         // Earlier cases have written this file and reset() does not delete it, so it has to be
         // removed explicitly.
         std::filesystem::remove(file_of(K::inflow_temperature, 1));
       },
       0.0, "unit 46, file \"k11_1.npt\""},
      {"days going backwards in the first two records",
       [&] {
         write(K::inflow, 1, test::constant_series({2.0, 1.0, 3.0}, {5.0}));
         temperature();
       },
       0.0,
       "unit 45, file \"k10_1.npt\", line 5: columns 1-8: the day 1 is before the day 2 of the "
       "record before it (the days of a file must not go backwards)"},
      {"days going backwards in a wrapped record read ahead",
       [&] {
         // Days 0 and 2 are in order and pass the opening. The record of day 1.5 is first read
         // when day 2 falls due, so the order must also be checked while reading ahead.
         write(K::shelter, 1,
               test::constant_series({0.0, 2.0, 1.5, 9.0}, std::vector<double>(15, 1.0)));
         write(K::inflow, 1, test::constant_series(days, {5.0}));
         temperature();
       },
       2.0, "unit 40, file \"k1_1.npt\", line 8: columns 1-8: the day 1.5 is before the day 2"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    QINON(1) = true;
    c.prepare();
    try {
      JDAY = 1.0;
      open_boundary_series();
      advance_boundary_series(NXTREAD);
      // Reached only when the start-up reading went through, which is wrong for a case with day 0.
      // The assertion leaves the whole test, so the cases after it do not run.
      ASSERT_GT(c.day, 0.0) << "the opening should have failed";
      JDAY = c.day;
      advance_boundary_series(NXTREAD);
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status(), 1);
      // Looks for the text anywhere in the report, so a case may give just the beginning of a long
      // message.
      EXPECT_NE(std::string(e.report()).find("Fatal error: " + c.report), std::string::npos)
          << e.report();
    }
  }
}

// Each case breaks one description after reset() and calls the opening alone. The group number 3
// exceeds NBLENDG = 2, a wind height of 0 has no usable logarithm, and NCONST + 1 is one past the
// last constituent.
TEST_F(BoundarySeriesTest, InconsistentDescriptionsAreReportedBeforeAnyRead) {
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* report;
  };
  const Case cases[] = {
      {"withdrawal group", [] { WDGROUP(2) = 3; }, "the blending group of withdrawal 2 is 3"},
      {"wind height", [] { WBR18I(2) = 0.0; }, "waterbody 2: the wind measurement height"},
      {"listed constituent",
       [] {
         WQON = true;
         QINON(1) = true;
         CINNCON(1) = 1;
         CINSW(1, 1) = NCONST + 1;
       },
       "column 1 CINSW of item 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    c.set();
    try {
      open_boundary_series();
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status(), 1);
      EXPECT_NE(std::string(e.report()).find(c.report), std::string::npos) << e.report();
    }
    // Unit 40 is the first number the opening would hand out, so finding it closed shows that the
    // description was rejected before the sheltering file was opened.
    EXPECT_FALSE(unit_open(kFirstUnit));
  }
}

}  // namespace
}  // namespace veldra
