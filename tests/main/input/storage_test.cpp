/*
 * Checks how the model's arrays are sized, laid out, shared, cleared and planned for, using small
 * counts whose results can be worked out by hand. A test fills a `Counts`, passes it to
 * `set_model_counts` when only derived numbers matter or to `allocate_model` when arrays are
 * needed, then reads the global counts, positions and arrays. Those globals are shared by all the
 * tests, so the fixture allocates the small default model again after each one. Array indices
 * start at 1, and many expectations compare element addresses rather than values, because the
 * subject is where data lies in memory.
 */
#include "main/input/storage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "state/model_state.hpp"
#include "structures/culvert_arrays.hpp"
#include "support/allocation_counter.hpp"
#include "support/model_storage.hpp"
#include "transport/connection_arrays.hpp"
#include "transport/transport_arrays.hpp"

namespace veldra {
namespace {

// The counts of a small model, which every test leaves behind.
struct Counts : test::ModelCounts {
  // Counts not named here keep the defaults of `ModelCounts`. Layers (5) and segments (6) differ,
  // so a mix-up of these two dimensions changes sizes and strides and shows up in the tests.
  Counts()
      : ModelCounts{.NWBOD = 1, .NBRAN = 1, .NSEG = 6, .NLAY = 5, .MXBSTR = 1, .MXDATES = 3} {}
};

using test::allocate_model;
using test::set_model_counts;

// Every test leaves a small model behind, whatever it built.
class StorageTest : public ::testing::Test {
 protected:
  // Runs after failed tests too, and after the one that ends in a fatal report with huge counts
  // still set, so the next test does not inherit them.
  void TearDown() override { allocate_model(Counts{}); }
};

// One row of the layout table: four group sizes and the 21 positions they lead to. The row is
// compared as a whole vector, so its order must match that of `got` in the test below.
struct LayoutCase {
  int ngenc, nssg, ncbodg, nalg;
  // CIXGENN CIXSS1 CIXSSN CIXPO4 CIXNH4 CIXNO3 CIXDSI CIXPBSI CIXFE CIXLDOM CIXRDOM CIXLPOM
  // CIXRPOM CIXCBOD1 CIXCBODN CIXALG1 CIXALGN CIXDO CIXTIC CIXALK CIXZOO
  std::vector<int> positions;
};

// Groups of variable size sit between constituents that are present in every layout. An empty
// group has its last position one below its first: with no suspended solids and no generics CIXSS1
// is 2 and CIXSSN is 1, so a loop from first to last does nothing and the next constituent takes
// position 2.
TEST_F(StorageTest, LayoutFollowsTheFixedOrderOfConstituents) {
  const LayoutCase cases[] = {
      {2, 1, 1, 2, {3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 16, 17, 18, 19, 20, 21}},
      {0, 0, 0, 0, {1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 11, 12, 11, 12, 13, 14, 15}},
      {0, 3, 0, 1, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 14, 15, 15, 16, 17, 18, 19}},
  };
  for (const LayoutCase& t : cases) {
    Counts c;
    c.NGENC = t.ngenc;
    c.NSSG = t.nssg;
    c.NCBODG = t.ncbodg;
    c.NALG = t.nalg;
    // Positions depend on the counts alone, so no array is allocated here.
    set_model_counts(c);
    const std::vector<int> got = {CIXGENN, CIXSS1,  CIXSSN,   CIXPO4,   CIXNH4,  CIXNO3,  CIXDSI,
                                  CIXPBSI, CIXFE,   CIXLDOM,  CIXRDOM,  CIXLPOM, CIXRPOM, CIXCBOD1,
                                  CIXCBODN, CIXALG1, CIXALGN, CIXDO,    CIXTIC,  CIXALK,  CIXZOO};
    SCOPED_TRACE(testing::Message() << "NGENC " << t.ngenc << " NSSG " << t.nssg << " NCBODG "
                                    << t.ncbodg << " NALG " << t.nalg);
    EXPECT_EQ(got, t.positions);
    // The 15 are the single constituents: position 1, the ten from CIXPO4 to CIXRPOM, and the four
    // from CIXDO to CIXZOO. The first row gives 2 + 1 + 1 + 2 + 15 = 21, which is also the
    // position of CIXZOO, the last one.
    EXPECT_EQ(NCONST, t.ngenc + t.nssg + t.ncbodg + t.nalg + 15);
    EXPECT_EQ(NCONST, CIXZOO);
    // The closed forms of the chain.
    EXPECT_EQ(CIXSS1, t.ngenc + 2);
    EXPECT_EQ(CIXPO4, t.ngenc + t.nssg + 2);
    EXPECT_EQ(CIXRPOM, t.ngenc + t.nssg + 11);
    EXPECT_EQ(CIXCBOD1, t.ngenc + t.nssg + 12);
    EXPECT_EQ(CIXALG1, t.ngenc + t.nssg + t.ncbodg + 12);
    EXPECT_EQ(CIXDO, t.ngenc + t.nssg + t.ncbodg + t.nalg + 12);
  }
}

// Each spillway, gate, pipe and pump takes a slot both after the tributaries (NSINKA) and after
// the withdrawals (NSINKB). Here 1 gate and 2 pumps add 3 to each: 2 tributaries + 3 = 5 and 1
// withdrawal + 3 = 4.
TEST_F(StorageTest, SinkCountsAddOneSlotPerStructure) {
  Counts c;
  c.NTRIB = 2;
  c.NWDRAW = 1;
  c.NGATE = 1;
  c.NPUMP = 2;
  set_model_counts(c);
  EXPECT_EQ(NSINKA, 5);
  EXPECT_EQ(NSINKB, 4);

  c = Counts{};
  c.NSPILL = 3;
  c.NPIPE = 1;
  set_model_counts(c);
  EXPECT_EQ(NSINKA, 4);
  EXPECT_EQ(NSINKB, 4);

  // NEPIM is NEPIG but at least 1, so arrays sized by it keep one group even when the model has no
  // epiphyton.
  for (auto [nepig, nepim] : {std::pair{0, 1}, {1, 1}, {3, 3}}) {
    c = Counts{};
    c.NEPIG = nepig;
    set_model_counts(c);
    EXPECT_EQ(NEPIM, nepim) << "NEPIG " << nepig;
  }
}

// Each count must be raised to zero before anything is derived from it. Clamping only the sums
// would let a negative count cancel a real item: -1 tributary plus 1 gate would give 0 slots
// instead of 1, and NCONST would be -2 - 1 + 15 = 12 instead of 15.
TEST_F(StorageTest, NegativeCountsAreTakenAsZero) {
  Counts c;
  c.NGENC = -2;
  c.NALG = -1;
  c.NTRIB = -1;
  c.NGATE = 1;
  c.NEPIG = -4;
  c.NLAY = -3;
  allocate_model(c);
  EXPECT_EQ(NGENC, 0);
  EXPECT_EQ(NTRIB, 0);
  EXPECT_EQ(NLAY, 0);
  EXPECT_EQ(NCONST, 15);
  EXPECT_EQ(CIXPO4, 2);
  EXPECT_EQ(NSINKA, 1);  // the gate's inflow slot is not lost to the negative count
  EXPECT_EQ(NEPIM, 1);
  EXPECT_EQ(QTR.extent(1), 1);
  // With no layers the cell arrays hold no elements, although the segment and constituent counts
  // are above zero.
  EXPECT_EQ(CONC.size(), 0);
  EXPECT_EQ(CDO.size(), 0);
  EXPECT_EQ(CALG.extent(3), 0);
}

// Layers (7), segments (9), branches (3), waterbodies (2) and dates (4) all differ, so an extent
// taken from the wrong one of these counts fails.
TEST_F(StorageTest, ExtentsFollowTheCounts) {
  Counts c;
  c.NWBOD = 2;
  c.NBRAN = 3;
  c.NSEG = 9;
  c.NLAY = 7;
  c.NTRIB = 0;
  c.NGATE = 1;
  c.NPUMP = 2;
  c.NWDRAW = 2;
  c.NALG = 2;
  c.NEPIG = 0;
  c.NPIPE = 0;
  c.MXDATES = 4;
  allocate_model(c);
  // Later lines use NCONST as an extent and as an index, so the test stops here if it is wrong: 15
  // + 2 algal groups = 17.
  ASSERT_EQ(NCONST, 17);

  // No epiphyton groups: most epiphyton arrays keep one group, the rates and limits none.
  EXPECT_EQ(EPIRATE.extent(1), 7);
  EXPECT_EQ(EPIRATE.extent(2), 9);
  EXPECT_EQ(EPIRATE.extent(3), 0);
  EXPECT_EQ(EPIRATE.extent(4), 5);
  EXPECT_EQ(EPICONC.extent(3), 1);
  EXPECT_EQ(EPIBIO.extent(3), 1);
  EXPECT_EQ(EPILIMLT.extent(3), 0);
  EXPECT_EQ(EGROW.extent(3), 0);
  EXPECT_EQ(ETMULT.size(), 0);
  EXPECT_EQ(EPIWBSW.extent(2), 1);
  EXPECT_EQ(EPIPROF0.size(), 0);

  // No pipes: empty pipe arrays and node tables of 19 rows by 0.
  EXPECT_EQ(PIPEFLOWOLD.size(), 0);
  EXPECT_EQ(PIPENODE1.extent(1), NPIPEP);
  EXPECT_EQ(PIPENODE1.extent(2), 0);
  EXPECT_EQ(PIPEFLAG2.size(), 0);
  EXPECT_EQ(PIPEVEL.size(), 0);

  // Tributary and withdrawal arrays carry the structure slots.
  EXPECT_EQ(QTR.extent(1), 3);
  EXPECT_EQ(ITR.extent(1), 3);
  EXPECT_EQ(CTR.extent(1), NCONST);
  EXPECT_EQ(CTR.extent(2), 3);
  EXPECT_EQ(TRINTP.extent(1), 0);
  EXPECT_EQ(QWD.extent(1), 5);
  EXPECT_EQ(QSW.extent(2), 5);
  EXPECT_EQ(GATEWDSW.extent(1), 5);
  EXPECT_EQ(GATEWDSW.extent(2), 1);

  // Fixed extents.
  EXPECT_EQ(OUTUNIT.extent(2), 7);
  EXPECT_EQ(WDOUNIT.extent(1), 2);
  EXPECT_EQ(WDOUNIT.extent(2), 4);
  EXPECT_EQ(HYDQ.extent(3), 15);
  EXPECT_EQ(KINFLUX.extent(3), 79);
  EXPECT_EQ(DRVQTY.extent(3), 23);
  EXPECT_EQ(ALGRATE.extent(4), 6);
  EXPECT_EQ(ZOORATE.extent(3), 4);
  EXPECT_EQ(TOPOANGLE.extent(2), 18);
  EXPECT_EQ(SHADEAZ.extent(1), 18);
  EXPECT_EQ(SNAPDATE.extent(1), 4);
  EXPECT_EQ(SNAPDATE.extent(2), 2);
  EXPECT_EQ(CDATEWORK.extent(2), 4);
  EXPECT_EQ(CQUPJOIN.extent(2), NCONST);
  EXPECT_EQ(CQUPJOIN.extent(3), 3);

  // The work arrays of the transport, kinetics, connection and culvert procedures.
  EXPECT_EQ(HLINUW.extent(3), 2);
  EXPECT_EQ(VLINUW.extent(1), 7);
  EXPECT_EQ(VLINUW.extent(2), 2);
  EXPECT_EQ(VLINUW.extent(3), 2);
  EXPECT_EQ(VDZFACE.extent(2), 2);
  EXPECT_EQ(HCURVL.extent(1), 9);
  EXPECT_EQ(TRIG.extent(1), 7);
  EXPECT_EQ(ATMULT.extent(3), 2);
  EXPECT_EQ(ZOOFOOD.extent(2), 9);
  EXPECT_EQ(CONNSUM.extent(1), NCONST);
  EXPECT_EQ(QDNCONN.extent(2), 9);
  EXPECT_EQ(CVMATRIX.extent(1), NCVWRK);
  EXPECT_EQ(CVMATRIX.extent(2), NCVWRK);
  EXPECT_EQ(CVWORKX2.extent(2), 2);
  EXPECT_EQ(CVPIVOT.extent(1), NCVWRK);

  // Elements start value-initialised.
  EXPECT_TRUE(CONSTNAME(NCONST).blank());
  EXPECT_EQ(GEOFILE(2), "");
  EXPECT_FALSE(CELLBLOCK(7, 9));
  EXPECT_EQ(KBOT(9), 0);
  // Index (7, 9, 15) is the last element of the array, so this also reads the far corner of the
  // storage.
  EXPECT_EQ(HYDQ(7, 9, 15), 0.0);
}

// The first index moves fastest. With 5 layers and 6 segments the next layer is 1 element away,
// the next segment 5 and the next constituent 30. Loops and views that rely on contiguous layers
// or whole constituent slices depend on this order.
TEST_F(StorageTest, CellArraysStoreTheLayerFastest) {
  Counts c;
  c.NALG = 1;
  allocate_model(c);
  EXPECT_EQ(&CONC(2, 1, 1), &CONC(1, 1, 1) + 1);
  EXPECT_EQ(&CONC(1, 2, 1), &CONC(1, 1, 1) + NLAY);
  EXPECT_EQ(&CONC(1, 1, 2), &CONC(1, 1, 1) + NLAY * NSEG);
  EXPECT_EQ(&ALGRATE(1, 1, 1, 2), &ALGRATE(1, 1, 1, 1) + NLAY * NSEG * NALG);
}

// The counts match the first row of the layout test, so the literal positions below can be read
// from there: phosphate 5, CBOD 15, algae 16 and 17, zooplankton 21. A group view starts at its
// group's first position, so group g of CALG is constituent CIXALG1 + g - 1.
TEST_F(StorageTest, ViewsShareTheStorageOfTheirParents) {
  Counts c;
  c.NWBOD = 3;
  c.NGENC = 2;
  c.NSSG = 1;
  c.NCBODG = 1;
  c.NALG = 2;
  c.NEPIG = 2;
  allocate_model(c);

  // Writes seen through the other name, both ways.
  CDO(3, 4) = 7.5;
  EXPECT_EQ(CONC(3, 4, CIXDO), 7.5);
  CONC(2, 5, CIXALG1 + 1) = 1.25;
  EXPECT_EQ(CALG(2, 5, 2), 1.25);
  // The unit views are single columns of OUTUNIT, which has one row per waterbody: SNAPUNIT is
  // column 1 and FLUXUNIT column 6.
  for (int w = 1; w <= NWBOD; ++w) {
    OUTUNIT(w, 1) = 100 + w;
    EXPECT_EQ(SNAPUNIT(w), 100 + w);
    FLUXUNIT(w) = 200 + w;
    EXPECT_EQ(OUTUNIT(w, 6), 200 + w);
  }

  // Each view element is its parent's element.
  struct Pair {
    const char* name;
    const double* view;
    const double* parent;
  };
  const Pair pairs[] = {
      {"CDSOL", &CDSOL(2, 3), &CONC(2, 3, 1)},
      {"CGEN", &CGEN(2, 3, 2), &CONC(2, 3, 3)},
      {"CSS", &CSS(2, 3, 1), &CONC(2, 3, CIXSS1)},
      {"CPO4", &CPO4(1, 1), &CONC(1, 1, 5)},
      {"CCBOD", &CCBOD(4, 6, 1), &CONC(4, 6, 15)},
      {"CZOO", &CZOO(5, 6), &CONC(5, 6, 21)},
      {"SALG", &SALG(1, 2, 2), &CKINSRC(1, 2, 17)},
      {"STIC", &STIC(1, 2), &CKINSRC(1, 2, CIXTIC)},
      {"SZOO", &SZOO(1, 2), &CKINSRC(1, 2, CIXZOO)},
      {"U", &U(3, 2), &HYDQ(3, 2, 2)},
      {"TOLD", &TOLD(3, 2), &HYDQ(3, 2, 4)},
      {"HYDQ15", &HYDQ15(3, 2), &HYDQ(3, 2, 15)},
      {"FLX01", &FLX01(2, 2), &KINFLUX(2, 2, 1)},
      {"FLX79", &FLX79(2, 2), &KINFLUX(2, 2, 79)},
      {"DQDOC", &DQDOC(4, 4), &DRVQTY(4, 4, 1)},
      {"DQCO3", &DQCO3(4, 4), &DRVQTY(4, 4, 23)},
      {"AGROW", &AGROW(1, 3, 2), &ALGRATE(1, 3, 2, 1)},
      {"AGRAZE", &AGRAZE(1, 3, 2), &ALGRATE(1, 3, 2, 6)},
      {"ERATE5", &ERATE5(2, 3, 2), &EPIRATE(2, 3, 2, 5)},
      {"ZSETTLE", &ZSETTLE(2, 3), &ZOORATE(2, 3, 4)},
  };
  // Addresses are compared because most elements are still zero, and a view bound to the wrong
  // slice would pass a comparison of values. This must come before the next allocation, since the
  // pointers belong to the present storage.
  for (const Pair& p : pairs) EXPECT_EQ(p.view, p.parent) << p.name;
  EXPECT_EQ(CALG.extent(3), 2);
  EXPECT_EQ(SCBOD.extent(3), 1);
  EXPECT_EQ(ASETTLE.extent(3), 2);

  // Without suspended solids the group view is empty and phosphate follows the generics.
  c.NSSG = 0;
  allocate_model(c);
  EXPECT_EQ(CSS.extent(3), 0);
  EXPECT_EQ(CSS.size(), 0);
  // With NGENC = 2 the last generic is at 3 and phosphate moves from 5 to 4.
  EXPECT_EQ(&CPO4(1, 1), &CONC(1, 1, CIXGENN + 1));

  // Allocating again binds the views to the new parents.
  c.NALG = 3;
  allocate_model(c);
  EXPECT_EQ(CALG.extent(3), 3);
  EXPECT_EQ(&CALG(1, 1, 3), &CONC(1, 1, CIXALGN));
  EXPECT_EQ(&SNAPUNIT(3), &OUTUNIT(3, 1));
}

// Unlike the views, which have a shape of their own over part of a parent, these are second names
// for one array object. The addresses compared are those of the arrays themselves, so sizing or
// releasing one name does the same to the other.
TEST_F(StorageTest, AliasesNameTheSameArray) {
  allocate_model(Counts{});
  EXPECT_EQ(&WIND2M, &SEGBNDVAL);
  EXPECT_EQ(&HFACEFLUX, &TRANSCELL);
  EXPECT_EQ(&SEDMASS, &SEDCELL);
  EXPECT_EQ(&SNAPKMAX, &SNAPKBOTMAX);
  EXPECT_EQ(&SNAPINACT, &SNAPSKIP);
  EXPECT_EQ(&SNAPNINACT, &NSNAPSKIP);
  EXPECT_EQ(&VIRTEVAPON, &WBHEATSW1);
  EXPECT_EQ(&WINDOFF, &WBINPSWD);
  EXPECT_EQ(&INFLOWOFF, &WBINPSWA);
  EXPECT_EQ(&OUTFLOWOFF, &WBINPSWB);
  EXPECT_EQ(&HEATOFF, &WBINPSWC);
  EXPECT_EQ(&CELLTEXT, &CELLLAB1);
  EXPECT_EQ(&LIMTEXT, &CELLLAB3);
  EXPECT_EQ(&UHEADANY, &UPHEADANY);
  EXPECT_EQ(&DHEADANY, &DNHEADANY);
  EXPECT_EQ(&WBFLAT, &FLATWB);
  EXPECT_EQ(&VPRON, &VPRFWB);
  EXPECT_EQ(&LPRON, &LPRFWB);
  EXPECT_EQ(&ZGRAZPOM, &ZOOFOOD);
  WIND2M(2) = 3.5;
  EXPECT_EQ(SEGBNDVAL(2), 3.5);
}

// Units run from 40 in threes, one geometry, one vertical and one longitudinal profile unit per
// waterbody: waterbody w starts at 40 + 3(w - 1). GRAPHUNIT follows the last triple and NEXTUNIT
// is one more, so three waterbodies give 49 and 50, and none give 40 and 41.
TEST_F(StorageTest, FileUnitsAreNumberedByWaterbody) {
  struct Case {
    int nwbod;
    std::vector<int> geo, vpr, lpr;
    int graph, next;
  };
  const Case cases[] = {
      {0, {}, {}, {}, 40, 41},
      {1, {40}, {41}, {42}, 43, 44},
      {3, {40, 43, 46}, {41, 44, 47}, {42, 45, 48}, 49, 50},
  };
  for (const Case& t : cases) {
    Counts c;
    c.NWBOD = t.nwbod;
    allocate_model(c);
    number_file_units();
    std::vector<int> geo, vpr, lpr;
    for (int w = 1; w <= NWBOD; ++w) {
      geo.push_back(GEOUNIT(w));
      vpr.push_back(VPRUNIT(w));
      lpr.push_back(LPRUNIT(w));
    }
    EXPECT_EQ(geo, t.geo) << t.nwbod;
    EXPECT_EQ(vpr, t.vpr) << t.nwbod;
    EXPECT_EQ(lpr, t.lpr) << t.nwbod;
    EXPECT_EQ(GRAPHUNIT, t.graph) << t.nwbod;
    EXPECT_EQ(NEXTUNIT, t.next) << t.nwbod;
  }
  // WRNUNIT lies below 40 and so cannot collide with the numbered units, whatever the number of
  // waterbodies.
  EXPECT_EQ(WRNUNIT, 32);
}

TEST_F(StorageTest, ZeroingClearsTributariesAndStartDates) {
  Counts c;
  c.NWBOD = 2;
  c.NTRIB = 1;
  c.NSPILL = 1;
  c.NPIPE = 1;
  c.MXDATES = 5;
  allocate_model(c);
  ASSERT_EQ(NSINKA, 3);
  // Filling with 9 first makes the check meaningful: freshly allocated elements are already zero.
  // TSFREQ and SNAPFREQ are filled too, to show later that they keep their values.
  for (Array<int, 1>* a : {&ITR, &TRBR, &TRKTOP, &TRKBOT}) a->fill(9);
  for (Array<double, 1>* a : {&QTR, &TTR, &TRETOP, &TREBOT, &TSDATE, &WDODATE, &RSODATE, &TSFREQ})
    a->fill(9.0);
  for (Array<double, 2>* a : {&CTR, &TRQLAY, &SNAPDATE, &PROFDATE, &SPRDDATE, &CONTDATE, &VECDATE,
                              &SCRNDATE, &FLUXDATE, &SNAPFREQ})
    a->fill(9.0);

  zero_model_arrays();

  for (Array<int, 1>* a : {&ITR, &TRBR, &TRKTOP, &TRKBOT})
    for (int v : *a) EXPECT_EQ(v, 0);
  for (Array<double, 1>* a : {&QTR, &TTR, &TRETOP, &TREBOT, &TSDATE, &WDODATE, &RSODATE})
    for (double v : *a) EXPECT_EQ(v, 0.0);
  for (Array<double, 2>* a :
       {&CTR, &TRQLAY, &SNAPDATE, &PROFDATE, &SPRDDATE, &CONTDATE, &VECDATE, &SCRNDATE, &FLUXDATE})
    for (double v : *a) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(QTR(3), 0.0);  // the pipe's slot after the tributary and the spillway
  // Clearing keeps the extents: 5 dates, and 5 dates for each of 2 waterbodies.
  EXPECT_EQ(TSDATE.size(), 5);
  EXPECT_EQ(SNAPDATE.size(), 10);
  // The frequency lists are not touched.
  EXPECT_EQ(TSFREQ(5), 9.0);
  EXPECT_EQ(SNAPFREQ(5, 2), 9.0);
}

TEST_F(StorageTest, AllocationEntriesGiveTheirStartValues) {
  Counts c;
  c.NPIPE = 2;
  allocate_model(c);
  // Stale values are written before allocating a second time with the same counts, to show that
  // nothing of the old contents survives, even though the sizes are unchanged.
  TRANSCELL(1, 1) = 4.0;
  CONNSUM(1) = 4.0;
  PIPEVEL(2) = 4.0;
  allocate_model_storage();
  for (int j = 1; j <= 2; ++j) {
    // Pipe flow and velocity of the previous step start at 0.01 and both flags at true, while
    // PIPEFLOW and the work arrays start at zero. Zeroing every array alike would lose these
    // values.
    EXPECT_EQ(PIPEFLOWOLD(j), 0.01);
    EXPECT_EQ(PIPEVEL(j), 0.01);
    EXPECT_TRUE(PIPEFLAG2(j));
    EXPECT_TRUE(PIPENOFLOW(j));
  }
  EXPECT_EQ(PIPEFLOW(1), 0.0);
  EXPECT_EQ(TRANSCELL(1, 1), 0.0);
  EXPECT_EQ(CONNSUM(1), 0.0);
  EXPECT_EQ(TRIA(NLAY, NSEG), 0.0);
}

// The memory plan takes nothing and counts what the allocation takes: every
// further suspended-solids group adds the same bytes, at least those of the
// five layer-by-segment-by-constituent arrays and of the branch and
// waterbody tables by constituent.
TEST_F(StorageTest, PlanCountsTheStorageWithoutTakingIt) {
  int nconst = 0;
  auto plan = [&nconst](int nssg) {
    Counts c;
    c.NSSG = nssg;
    set_model_counts(c);
    nconst = NCONST;
    // Created after the counts are set, so that it sees only allocations made by the plan itself.
    test::AllocationCounter counter;
    const index_t bytes = planned_model_storage_bytes();
    EXPECT_EQ(counter.count(), 0);
    return bytes;
  };
  // Released first, so that finding them still empty afterwards proves that planning did not
  // allocate them.
  for (Array<double, 3>* a : {&CONC, &CKINSRC}) a->release();
  const index_t one = plan(1);
  // Copied now because the next call of `plan` overwrites `nconst`.
  const int nconst_one = nconst;
  const index_t two = plan(2), three = plan(3);
  EXPECT_TRUE(CONC.empty());
  EXPECT_TRUE(CKINSRC.empty());
  EXPECT_EQ(three - two, two - one);
  const Counts c;
  // The plan varies only NSSG, so the default layers and segments apply: 8 bytes x 5 x 6 = 240 per
  // constituent and array. The cast comes first so that the whole product is computed in
  // `index_t`.
  const index_t cell_bytes = static_cast<index_t>(sizeof(double)) * c.NLAY * c.NSEG;
  EXPECT_GE(two - one, 5 * cell_bytes);
  EXPECT_GT(one, 5 * cell_bytes * nconst_one);
}

TEST_F(StorageTest, ASizeBeyondTheSizeTypeIsTheFatalMemoryReport) {
  Counts c;
  // Each count fits an int, and the 4e18 cells fit a signed 64-bit integer, but at 8 bytes each
  // they need 3.2e19 bytes, more than the 1.8e19 an unsigned 64-bit size can hold. The size
  // calculation must notice this itself, since a wrapped product could look like a small, valid
  // request.
  c.NLAY = 2000000000;
  c.NSEG = 2000000000;
  set_model_counts(c);
  try {
    allocate_model_storage();
    FAIL() << "no fatal report";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), kExitInputOutput);
    EXPECT_NE(std::string(e.report()).find("insufficient memory"), std::string::npos)
        << e.report();
  }
}

}  // namespace
}  // namespace veldra
