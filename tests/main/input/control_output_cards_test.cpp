// Cards 63 to 85: schedules, segment lists, stations, withdrawal outputs,
// restart and constituents words read back from the builder's files, plain
// and poisoned; every range check refused with its card, item and value;
// field errors; the numbering of the output units.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "main/input/late_cards_fixture.hpp"
#include "main/input/startup.hpp"

namespace veldra {
namespace {

using late_cards_test::read_plain_and_poisoned;
using late_cards_test::refusal;
using late_cards_test::text_of;
using late_cards_test::word;
using test::AUTO;
using test::AUTO_INT;
using test::InputFile;
using test::ModelInput;
using test::ModelLayout;
using test::OFF;
using test::ON;
using test::OutputSchedule;
using test::WaterbodyInput;

// Expected reals are rounded before the comparison so that they match what a card field can hold;
// the checks on real arrays use exact equality, with no tolerance.
double R(double v) { return test::round_for_field(v); }

// The control file that the fixture wrote for a test named `name`.
std::string scratch_file(const std::string& name) {
  // The path must agree with the directory the fixture makes for the same name, since the refusal
  // tests compare it as part of the report. The name "refused_flux_dates", for example, gives
  // scratch/late_cards_refused_flux_dates/vd_con.npt under the current directory.
  return (std::filesystem::current_path() / "scratch" / ("late_cards_" + name) / "vd_con.npt")
      .string();
}

// Segments are gathered branch by branch, so the boundary segments between two branches are left
// out. With two waterbodies of two branches of four segments, waterbody 2 yields 14 to 17 and then
// 20 to 23. Waterbody and branch numbers start at 1 while the layout vectors start at 0, hence the
// "- 1" in each index.
std::vector<int> active_segments(const ModelLayout& L, int w) {
  std::vector<int> s;
  for (int b = L.brfirst[w - 1]; b <= L.brlast[w - 1]; ++b)
    for (int i = L.useg[b - 1]; i <= L.dseg[b - 1]; ++i) s.push_back(i);
  return s;
}

// Cards 63 to 85 as the description says they are written.
void expect_output_cards_hold(const ModelInput& m, const std::string& name) {
  // The expectations read the global model state, so a read of the same description must come
  // directly before this call. The function has to return void because the ASSERT macros leave it
  // with a plain return; the caller then carries on with its next shape.
  SCOPED_TRACE(name);
  const ModelLayout L = test::layout_of(m);
  // A NaN date stands for the start day of the run. It has to be found with isnan because NaN does
  // not compare equal even to itself. With a start day of 30.5, an automatic first date is
  // therefore expected to read back as 30.5.
  auto date = [&](double d) { return R(std::isnan(d) ? m.start_day : d); };
  for (int b = 1; b <= L.NBRAN; ++b)
    EXPECT_EQ(text_of(BRDISTRSW(b)), word(m.branches[b - 1].distributed_tributary)) << b;
  // The six transfer values run in card order: branch, top layer and bottom layer of the source,
  // then the same three for the receiving side.
  EXPECT_EQ(TRFBRSRC, m.transfer[0]);
  EXPECT_EQ(TRFKTSRC, m.transfer[1]);
  EXPECT_EQ(TRFKBSRC, m.transfer[2]);
  EXPECT_EQ(TRFBRDST, m.transfer[3]);
  EXPECT_EQ(TRFKTDST, m.transfer[4]);
  EXPECT_EQ(TRFKBDST, m.transfer[5]);
  EXPECT_EQ(text_of(PRINTWORD), word(m.printer));
  for (int q = 1; q <= NTRANQ; ++q) {
    // A quantity missing from the map is expected to hold the default word. Looking it up with
    // find, not with the subscript operator, is required here because the description is const.
    auto it = m.hydro.find(q);
    test::HydroQuantityInput h = it == m.hydro.end() ? test::HydroQuantityInput{} : it->second;
    // A list per waterbody takes precedence over the single word and must then have an entry for
    // each waterbody. In several_outputs, quantity 1 gives ON and OFF to the two waterbodies,
    // while quantity 15 gives ON to both.
    for (int w = 1; w <= L.NWBOD; ++w)
      EXPECT_EQ(text_of(SLOTSW(q, w)), word(h.by_wb.empty() ? h.word : h.by_wb[w - 1]))
          << q << " " << w;
  }

  // One row ties a schedule of the description to the state arrays its cards fill, so that seven
  // schedules share one set of checks. The rows hold pointers to the arrays, not copies. A null
  // nseg marks a schedule without a segment list, and segs is not touched in that case.
  struct Kind {
    OutputSchedule WaterbodyInput::*member;
    const Array<Word, 1>* word;
    const Array<int, 1>* ndate;
    const Array<double, 2>* dates;
    const Array<double, 2>* freqs;
    const Array<int, 1>* nseg;
    const Array<int, 2>* segs;
  };
  const Kind kinds[] = {
      {&WaterbodyInput::snapshot, &SNAPWORD, &SNAPNDATE, &SNAPDATE, &SNAPFREQ, &SNAPNSEG,
       &SNAPSEG},
      {&WaterbodyInput::screen, &SCRNWORD, &SCRNNDATE, &SCRNDATE, &SCRNFREQ, nullptr, nullptr},
      {&WaterbodyInput::profile, &PROFWORD, &PROFNDATE, &PROFDATE, &PROFFREQ, &PROFNSEG,
       &PROFSEG},
      {&WaterbodyInput::spreadsheet, &SPRDWORD, &SPRDNDATE, &SPRDDATE, &SPRDFREQ, &SPRDNSEG,
       &SPRDSEG},
      {&WaterbodyInput::vector, &VECWORD, &VECNDATE, &VECDATE, &VECFREQ, nullptr, nullptr},
      {&WaterbodyInput::contour, &CONTWORD, &CONTNDATE, &CONTDATE, &CONTFREQ, nullptr, nullptr},
      {&WaterbodyInput::flux, &FLUXWORD, &FLUXNDATE, &FLUXDATE, &FLUXFREQ, nullptr, nullptr},
  };
  for (const Kind& k : kinds) {
    for (int w = 1; w <= L.NWBOD; ++w) {
      const OutputSchedule& o = m.waterbodies[w - 1].*k.member;
      // The reference points into the table itself, so the pointer difference is the row number: a
      // failure under "schedule 0" belongs to the snapshot and one under "schedule 6" to the flux
      // output.
      SCOPED_TRACE("schedule " + std::to_string(&k - kinds) + ", waterbody " + std::to_string(w));
      EXPECT_EQ(text_of((*k.word)(w)), word(o.word));
      // The count is asserted, not merely expected, because the loop below indexes the state
      // arrays by the description's length and could run past them if the two disagreed.
      ASSERT_EQ((*k.ndate)(w), static_cast<int>(o.dates.size()));
      for (std::size_t i = 0; i < o.dates.size(); ++i) {
        // The first index is the position in the list and the second the waterbody. Frequencies
        // are looked up by the position of the date, so a description must give as many
        // frequencies as dates.
        EXPECT_EQ((*k.dates)(static_cast<int>(i) + 1, w), date(o.dates[i]));
        EXPECT_EQ((*k.freqs)(static_cast<int>(i) + 1, w), R(o.freqs[i]));
      }
      if (k.nseg) {
        // An empty list has two meanings, told apart by all_segments: when set, every active
        // segment of the waterbody is expected; when cleared, a count of 0. A list that is given
        // is expected as it stands, even if the flag is set.
        std::vector<int> s =
            o.segments.empty() && o.all_segments ? active_segments(L, w) : o.segments;
        ASSERT_EQ((*k.nseg)(w), static_cast<int>(s.size()));
        for (std::size_t i = 0; i < s.size(); ++i)
          EXPECT_EQ((*k.segs)(static_cast<int>(i) + 1, w), s[i]);
      }
    }
  }

  const test::TimeSeriesOutput& ts = m.time_series;
  EXPECT_EQ(text_of(TSWORD), word(ts.word));
  ASSERT_EQ(NTSDATE, static_cast<int>(ts.dates.size()));
  for (int i = 1; i <= NTSDATE; ++i) {
    EXPECT_EQ(TSDATE(i), date(ts.dates[i - 1]));
    EXPECT_EQ(TSFREQ(i), R(ts.freqs[i - 1]));
  }
  ASSERT_EQ(NTSOUT, static_cast<int>(ts.stations.size()));
  // The station arrays must have exactly NTSOUT elements, so one left at the size of an earlier
  // model is caught as well as a wrong count.
  ASSERT_EQ(TSSEG.size(), NTSOUT);
  ASSERT_EQ(TSDEPTH.size(), NTSOUT);
  for (int j = 1; j <= NTSOUT; ++j) {
    int s = ts.stations[j - 1].segment;
    // An automatic station segment resolves to the downstream segment of branch 1, whichever
    // waterbody the other stations lie in. In several_outputs that is segment 5.
    EXPECT_EQ(TSSEG(j), s == AUTO_INT ? L.dseg[0] : s);
    EXPECT_EQ(TSDEPTH(j), R(ts.stations[j - 1].depth));
  }

  const test::WithdrawalOutput& wo = m.withdrawal_output;
  EXPECT_EQ(text_of(WDOUTWORD), word(wo.word));
  EXPECT_EQ(text_of(WDOUTWDWORD), word(wo.per_withdrawal));
  EXPECT_EQ(text_of(BLENDOUTWORD), word(wo.blending));
  ASSERT_EQ(NWDODATE, static_cast<int>(wo.dates.size()));
  for (int i = 1; i <= NWDODATE; ++i) {
    EXPECT_EQ(WDODATE(i), date(wo.dates[i - 1]));
    EXPECT_EQ(WDOFREQ(i), R(wo.freqs[i - 1]));
  }
  ASSERT_EQ(NSEGOUT, static_cast<int>(wo.segments.size()));
  ASSERT_EQ(WDOSEG.size(), NSEGOUT);
  for (int k = 1; k <= NSEGOUT; ++k) EXPECT_EQ(WDOSEG(k), wo.segments[k - 1]);

  const test::RestartControl& rs = m.restart;
  EXPECT_EQ(text_of(RSTWRWORD), word(rs.write));
  EXPECT_EQ(text_of(RSTRDWORD), word(rs.read));
  ASSERT_EQ(NRSODATE, static_cast<int>(rs.dates.size()));
  // Each whole-model list is walked by the count read into the state, which the assertion before
  // it has already matched to the description's length.
  for (int i = 1; i <= NRSODATE; ++i) {
    EXPECT_EQ(RSODATE(i), date(rs.dates[i - 1]));
    EXPECT_EQ(RSOFREQ(i), R(rs.freqs[i - 1]));
  }
  EXPECT_EQ(text_of(CONSTWORD), word(m.constituents_word));
  EXPECT_EQ(text_of(ALGWORD), word(m.algae_word));
  EXPECT_EQ(KINFREQ, m.kinetics_frequency);
}

// Two waterbodies of two branches (NSEG = 24, NLAY = 10): schedules of ten
// dates (two lines per list), empty lists, stations at depths and at layers,
// two withdrawal-output segments, a transfer between branches.
ModelInput several_outputs() {
  // Each branch takes its four active segments plus a boundary segment at either end, so the
  // active ranges are 2-5, 8-11, 14-17 and 20-23. The segment numbers chosen below rest on this
  // layout.
  ModelInput m = test::model_with(2, 2, 4, 10);
  m.start_day = 30.5;
  m.branches[1].distributed_tributary = ON;
  m.branches[2].distributed_tributary = "ON      ";  // taken as written: no switch
  // The transfer goes from branch 1 to branch 3, that is, from one waterbody to the other. Its
  // layers must stay within 2 to NLAY - 1 = 9, or the read would be refused.
  m.transfer = {1, 2, 9, 3, 3, 8};
  m.printer = "     III";
  m.hydro[1].by_wb = {ON, OFF};
  m.hydro[15].word = ON;
  WaterbodyInput& a = m.waterbodies[0];
  WaterbodyInput& b = m.waterbodies[1];
  a.snapshot.word = ON;
  a.snapshot.dates = {AUTO, 31.0, 32.0, 33.0, 34.0, 35.0, 36.0, 37.0, 38.0, 39.25};
  a.snapshot.freqs = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 0.125};
  a.snapshot.segments = {2, 3, 5, 9};
  // Dates and frequencies are emptied together to keep the two lists of equal length. Clearing
  // all_segments as well is what makes the segment count 0; an empty list alone would ask for
  // every active segment.
  b.snapshot.dates.clear();
  b.snapshot.freqs.clear();
  b.snapshot.all_segments = false;
  a.screen.word = ON;
  a.screen.dates = {AUTO, 31.5};
  a.screen.freqs = {0.5, 0.25};
  b.profile.word = ON;  // every active segment of waterbody 2
  // Segment 23 lies in waterbody 2 although the list belongs to waterbody 1. The read accepts this
  // because segments are checked against the whole grid, not against the waterbody's own branches.
  a.spreadsheet.segments = {23};
  b.spreadsheet.all_segments = false;
  a.flux.word = "   ASCII";
  b.flux.word = "  BINARY";
  b.vector.dates = {40.0, 41.0, 42.0};
  b.vector.freqs = {1.0, 2.0, 3.0};
  m.time_series.word = ON;
  m.time_series.dates = {30.5, 31.25, 32.0};
  m.time_series.freqs = {0.1, 0.2, 0.3};
  // The first station resolves to segment 5. A negative depth names a layer by its whole part, so
  // -3.7 means layer 3 and -9.0 means layer 9, the deepest one accepted with ten layers. The
  // stored value remains the depth as written, fraction included.
  m.time_series.stations = {{AUTO_INT, 0.0}, {8, 2.5}, {14, -3.7}, {23, -9.0}};
  m.withdrawal_output.word = ON;
  m.withdrawal_output.dates = {31.0};
  m.withdrawal_output.freqs = {0.5};
  m.withdrawal_output.segments = {5, 11};
  m.withdrawal_output.per_withdrawal = ON;
  m.restart.write = ON;
  m.restart.dates = {31.0, 35.0};
  m.restart.freqs = {0.5, 0.25};
  m.algae_word = ON;
  m.kinetics_frequency = 0;  // allowed: constituents are off
  return m;
}

// One waterbody whose every whole-model list is empty.
ModelInput empty_lists() {
  ModelInput m;
  m.waterbodies[0].snapshot.dates.clear();
  m.waterbodies[0].snapshot.freqs.clear();
  m.waterbodies[0].snapshot.all_segments = false;
  m.time_series.dates.clear();
  m.time_series.freqs.clear();
  m.withdrawal_output.dates.clear();
  m.withdrawal_output.freqs.clear();
  m.restart.dates.clear();
  m.restart.freqs.clear();
  // With constituents on, the kinetics interval must be at least 1, so this shape needs a positive
  // interval where several_outputs can use 0.
  m.constituents_word = ON;
  m.kinetics_frequency = 7;
  return m;
}

// Ten waterbodies: the 15 lists of card 65.2 take two lines each.
ModelInput ten_waterbodies() {
  ModelInput m = test::model_with(10, 1, 2, 5);
  std::vector<std::string> words;
  // Waterbodies 3, 6 and 9 get ON. The mixed pattern makes a shift or a lost entry across the line
  // break show up as a wrong word.
  for (int w = 1; w <= 10; ++w) words.push_back(w % 3 == 0 ? ON : OFF);
  m.hydro[2].by_wb = words;
  m.waterbodies[9].snapshot.word = ON;  // segments 38 and 39
  return m;
}

TEST(ControlOutputCards, ShapesReadBackPlainAndPoisoned) {
  struct Shape {
    const char* name;
    std::function<ModelInput()> make;
  };
  const Shape shapes[] = {
      {"several_outputs", several_outputs},
      {"empty_lists", empty_lists},
      {"ten_waterbodies", ten_waterbodies},
  };
  for (const Shape& s : shapes) {
    // The same description object serves for writing the files and for the expectations, so the
    // two cannot drift apart.
    ModelInput m = s.make();
    read_plain_and_poisoned(m, std::string("out_") + s.name);
    expect_output_cards_hold(m, s.name);
  }
  // Decoded nowhere here: words stay as written, so a left-justified word is
  // kept as it is.
  read_plain_and_poisoned(several_outputs(), "out_words");
  EXPECT_EQ(text_of(BRDISTRSW(3)), "ON      ");
  // This value is compared with a literal, without the rounding helper, which checks the stored
  // depth independently of the function above.
  EXPECT_EQ(TSDEPTH(3), -3.7);
  // No stations: the arrays are empty.
  read_plain_and_poisoned(empty_lists(), "out_empty");
  EXPECT_EQ(TSSEG.size(), 0);
  EXPECT_EQ(TSDEPTH.size(), 0);
  EXPECT_EQ(WDOSEG.size(), 0);
}

// Files that the card tables allow and whose values are at the limits.
TEST(ControlOutputCards, ValuesAtTheLimitsAreAccepted) {
  ModelInput m = test::model_with(1, 2, 4, 10);  // NSEG = 12, NLAY = 10
  // Both ends of each range are covered: segments 12 and 1 are the last and first of the grid,
  // though boundary segments and not active ones, and the depths name layers 9 and 2.
  m.time_series.stations = {{12, -9.99}, {1, -2.0}};
  m.withdrawal_output.segments = {1, 12};
  // The layers are checked one at a time against 2 to 9, so a source top layer of 9 with a bottom
  // layer of 2 is accepted.
  m.transfer = {2, 9, 2, 1, 2, 9};
  m.constituents_word = ON;
  m.kinetics_frequency = 1;
  late_cards_test::read_model(m, "out_limits");
  EXPECT_EQ(TSSEG(1), 12);
  EXPECT_EQ(TSDEPTH(1), -9.99);
  EXPECT_EQ(WDOSEG(2), 12);
  EXPECT_EQ(TRFKTSRC, 9);

  // Both transfer branches 0: no transfer, whatever the layer fields hold.
  InputFile f = test::control_file(test::model_with(1, 2, 4, 10));
  int line = f.data_line("64");
  // Field 4 is skipped because it holds the receiving branch, which has to stay 0 like the source
  // branch in field 1. With a branch set, a layer of 99 would be refused on a grid of ten layers.
  for (int field = 2; field <= 6; ++field)
    if (field != 4) f.set_int(line, field, 99);
  // An empty refusal text means that the file was accepted. The checks after it show that the
  // layer values are still stored as read.
  EXPECT_EQ(refusal(test::model_with(1, 2, 4, 10), f, "out_no_transfer"), "");
  EXPECT_EQ(TRFBRSRC, 0);
  EXPECT_EQ(TRFKBDST, 99);

  // A negative count is taken as zero (and still takes one line).
  f = test::control_file(m);
  // The model still describes two stations and two output segments, so the file holds real lines
  // for their lists. Only the counts are changed, which leaves the reader to step over those
  // lines.
  f.set_int(f.data_line("73"), 3, -4);  // NTSOUT
  f.set_int(f.data_line("78"), 3, -1);  // NSEGOUT
  // Cards 76, 77 and 81 then hold one line each that is not read.
  for (const char* card : {"76", "77", "81"}) f.replace_field(f.data_line(card), 1, "       x");
  // The "x" put in each skipped line could not be read as a number, so acceptance proves that
  // these fields were not decoded.
  EXPECT_EQ(refusal(m, f, "out_negative_counts"), "");
  EXPECT_EQ(NTSOUT, 0);
  EXPECT_EQ(NSEGOUT, 0);
  EXPECT_EQ(TSSEG.size(), 0);
}

// Every range check, with the card, the item and the value it names.
TEST(ControlOutputCards, OutOfRangeValuesAreRefused) {
  // One waterbody, two branches: NSEG = 12, NLAY = 10, MXDATES = 1.
  auto base = [] {
    // The base model must pass every check by itself, so that each case below is refused for the
    // one value it changes. Its lists have at least as many entries as the fields that the cases
    // edit, such as a second station for "station 2".
    ModelInput m = test::model_with(1, 2, 4, 10);
    m.waterbodies[0].snapshot.segments = {2, 3};
    m.waterbodies[0].profile.segments = {4};
    m.time_series.stations = {{2, 1.0}, {3, -2.0}};
    m.withdrawal_output.segments = {5};
    return m;
  };
  struct Case {
    const char* name;
    std::function<void(ModelInput&)> model;
    const char* card;  // builder card id
    int data_line;     // line of the card holding the value
    int field;         // value field (0: edit given by `text` is none)
    const char* text;  // new field text
    const char* located;  // ", card C[, item]: " that the report must hold
    const char* what;     // start of the text after it
  };
  // Cases with a field number overwrite one field of the finished file; raising a count this way
  // adds no entries, so the refusal must come from the count itself. Cases with field 0 change the
  // model before the file is built. Either way the line looked up in the file is the one the
  // report must name.
  const Case cases[] = {
      {"snapshot dates", nullptr, "66.1", 1, 2, "2", ", card 66, waterbody 1: ",
       "SNAPNDATE = 2: more date entries than MXDATES = 1"},
      {"flux dates", nullptr, "72.1", 1, 2, "5", ", card 72, waterbody 1: ",
       "FLUXNDATE = 5: more date entries than MXDATES = 1"},
      {"time-series dates", nullptr, "73", 1, 2, "3", ", card 73: ",
       "NTSDATE = 3: more date entries than MXDATES = 1"},
      {"withdrawal-output dates", nullptr, "78", 1, 2, "2", ", card 78: ",
       "NWDODATE = 2: more date entries than MXDATES = 1"},
      {"restart dates", nullptr, "82", 1, 2, "4", ", card 82: ",
       "NRSODATE = 4: more date entries than MXDATES = 1"},
      {"snapshot segment count", nullptr, "66.1", 1, 3, "13", ", card 66, waterbody 1: ",
       "SNAPNSEG = 13: more segments than NSEG = 12"},
      {"spreadsheet segment count", nullptr, "69.1", 1, 3, "20", ", card 69, waterbody 1: ",
       "SPRDNSEG = 20: more segments than NSEG = 12"},
      {"withdrawal-output segment count", nullptr, "78", 1, 3, "13", ", card 78: ",
       "NSEGOUT = 13: more segments than NSEG = 12"},
      {"snapshot segment 0", nullptr, "66.4", 1, 2, "0", ", card 66, waterbody 1, segments: ",
       "SNAPSEG(2,1) = 0: not a segment of the grid (1 to NSEG = 12)"},
      {"profile segment beyond the grid", nullptr, "68.4", 1, 1, "13",
       ", card 68, waterbody 1, segments: ", "PROFSEG(1,1) = 13: not a segment"},
      {"station segment -1", nullptr, "76", 1, 2, "-1", ", card 76, station 2: ",
       "TSSEG(2) = -1: not a segment"},
      {"withdrawal-output segment 0", nullptr, "81", 1, 1, "0", ", card 81, output segment 1: ",
       "WDOSEG(1) = 0: not a segment"},
      {"station layer 1", nullptr, "77", 1, 1, "-1.0", ", card 77, station 1: ",
       "TSDEPTH(1) = -1 names layer 1, not a layer of 2 to NLAY - 1 = 9"},
      {"station layer NLAY", nullptr, "77", 1, 2, "-10.5", ", card 77, station 2: ",
       "TSDEPTH(2) = -10.5 names layer 10, not a layer"},
      {"station layer 0", nullptr, "77", 1, 2, "-0.5", ", card 77, station 2: ",
       "TSDEPTH(2) = -0.5 names layer 0, not a layer"},
      {"transfer source branch", [](ModelInput& m) { m.transfer = {3, 2, 9, 1, 2, 9}; }, "64",
       1, 0, "", ", card 64, TRFBRSRC: ",
       "TRFBRSRC = 3: not a branch (1 to NBRAN = 2; both branches 0: no transfer)"},
      {"transfer without receiving branch", [](ModelInput& m) { m.transfer = {1, 2, 9, 0, 2, 9}; },
       "64", 1, 0, "", ", card 64, TRFBRDST: ", "TRFBRDST = 0: not a branch"},
      {"transfer negative branch", [](ModelInput& m) { m.transfer = {-1, 2, 9, 2, 2, 9}; }, "64",
       1, 0, "", ", card 64, TRFBRSRC: ", "TRFBRSRC = -1: not a branch"},
      {"transfer source top layer 1", [](ModelInput& m) { m.transfer = {1, 1, 9, 2, 2, 9}; },
       "64", 1, 0, "", ", card 64, TRFKTSRC: ",
       "TRFKTSRC = 1: not a layer of 2 to NLAY - 1 = 9"},
      {"transfer source bottom layer", [](ModelInput& m) { m.transfer = {1, 2, 0, 2, 2, 9}; },
       "64", 1, 0, "", ", card 64, TRFKBSRC: ", "TRFKBSRC = 0: not a layer"},
      {"transfer receiving top layer", [](ModelInput& m) { m.transfer = {1, 2, 9, 2, 11, 9}; },
       "64", 1, 0, "", ", card 64, TRFKTDST: ", "TRFKTDST = 11: not a layer"},
      {"transfer receiving bottom layer NLAY",
       [](ModelInput& m) { m.transfer = {1, 2, 9, 2, 2, 10}; }, "64", 1, 0, "",
       ", card 64, TRFKBDST: ", "TRFKBDST = 10: not a layer of 2 to NLAY - 1 = 9"},
      {"kinetics interval 0",
       [](ModelInput& m) {
         // The word has to be switched on here: with constituents off an interval of 0 is
         // accepted, and the case would not be refused.
         m.constituents_word = ON;
         m.kinetics_frequency = 0;
       },
       "85", 1, 0, "", ", card 85, KINFREQ: ",
       "KINFREQ = 0: must be at least 1 when constituents are computed"},
      {"kinetics interval negative",
       [](ModelInput& m) {
         m.constituents_word = ON;
         m.kinetics_frequency = -3;
       },
       "85", 1, 0, "", ", card 85, KINFREQ: ", "KINFREQ = -3: must be at least 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelInput m = base();
    // A null entry in the table becomes an empty std::function, which tests false; calling it
    // would throw.
    if (c.model) c.model(m);
    InputFile f = test::control_file(m);
    int line = f.data_line(c.card, c.data_line);
    if (c.field > 0) f.replace_field(line, c.field, test::format_word(c.text));
    std::string name = std::string("refused_") + c.name;
    // The name becomes part of a directory name, so spaces are replaced. This must happen before
    // both the read and the building of the expected path, which have to use the same name.
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    std::string report = refusal(m, f, name);
    std::string expected = "Fatal error: unit 10, file \"" + scratch_file(name) + "\", line " +
                           std::to_string(line) + c.located + c.what;
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. The table can thus give the opening words of a message and leave out the rest.
    EXPECT_EQ(report.rfind(expected, 0), 0u) << report << "\nexpected: " << expected;
  }
}

// A field that is not a number of its kind, in cards 63 to 163: the report
// names unit 10, the file, the line, the card and the item.
TEST(ControlOutputCards, UnreadableFieldsNameUnitFileLineAndCard) {
  ModelInput m = test::model_with(1, 2, 4, 10);
  // Two algal groups are needed for the second line of card 91, and one station for the depth
  // field of card 77, so that the edited fields exist and are read.
  m.algae.resize(2);
  m.time_series.stations = {{2, 1.0}};
  struct Case {
    const char* card;
    int data_line;
    int field;
    const char* text;
    const char* located;  // card and item
    const char* columns;
  };
  // Value field n covers columns 8n + 1 to 8n + 8, after an eight-column lead: field 1 is 9-16,
  // field 2 is 17-24 and field 3 is 25-32. The quoted text in the report is the field without its
  // leading blanks.
  const Case cases[] = {
      {"64", 1, 2, "     two", "card 64", "columns 17-24: expected an integer, found \"two\""},
      {"66.2", 1, 1, "   1.2.3", "card 66, waterbody 1, start dates",
       "columns 9-16: expected a number, found \"1.2.3\""},
      {"77", 1, 1, "    abc.", "card 77", "columns 9-16: expected a number, found \"abc.\""},
      {"86.4", 3, 1, "     ABC", "card 86, constituent 3",
       "columns 9-16: expected a number, found \"ABC\""},
      {"91", 2, 3, "    12,5", "card 91, algal group 2",
       "columns 25-32: expected a number, found \"12,5\""},
      {"125", 1, 3, "     1 O", "card 125, waterbody 1",
       "columns 25-32: expected a number, found \"1 O\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    InputFile f = test::control_file(m);
    int line = f.data_line(c.card, c.data_line);
    f.replace_field(line, c.field, c.text);
    // Each card occurs once in the table, so the card id is enough to give every case its own
    // directory.
    std::string name = std::string("unreadable_") + c.card;
    std::string report = refusal(m, f, name);
    // The whole report is compared here, so extra text after the column message would also fail.
    EXPECT_EQ(report, "Fatal error: unit 10, file \"" + scratch_file(name) + "\", line " + std::to_string(line) +
                          ", " + c.located + ": " + c.columns);
  }
}

// The output units follow the geometry, profile and graph units.
TEST(ControlOutputCards, OutputUnitsAreNumberedInOrder) {
  // One waterbody, two stations, one withdrawal-output segment: the first
  // free unit is 44 (after geometry 40, profiles 41 and 42, graph 43).
  late_cards_test::size_model_state(ModelInput{});
  // The counts are set by hand because no control file is read in this test. They must be in place
  // before the numbering, which takes the number of station and segment units from them.
  NTSOUT = 2;
  NSEGOUT = 1;
  // Every number below counts on from this unit, so the test stops here if the start is different.
  ASSERT_EQ(NEXTUNIT, 44);
  number_output_units();
  // The seven columns take units 44 to 50, the two stations 51 and 52, and the output segment's
  // four files 53 to 56, which leaves 57 as the next free unit.
  for (int col = 1; col <= 7; ++col) EXPECT_EQ(OUTUNIT(1, col), 43 + col);
  ASSERT_EQ(TSUNIT.size(), 2);
  EXPECT_EQ(TSUNIT(1), 51);
  EXPECT_EQ(TSUNIT(2), 52);
  ASSERT_EQ(WDOSEGUNIT.extent(1), 1);
  ASSERT_EQ(WDOSEGUNIT.extent(2), 4);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(WDOSEGUNIT(1, k), 52 + k);
  EXPECT_EQ(NEXTUNIT, 57);

  // Two waterbodies, no station, two segments: column by column from 47.
  late_cards_test::size_model_state(test::model_with(2, 1, 3, 5));
  NTSOUT = 0;
  NSEGOUT = 2;
  ASSERT_EQ(NEXTUNIT, 47);
  number_output_units();
  for (int col = 1; col <= 7; ++col) {
    // Within a column the waterbodies follow one another: column 1 takes 47 and 48, column 2 takes
    // 49 and 50, and column 7 ends at 60.
    EXPECT_EQ(OUTUNIT(1, col), 47 + 2 * (col - 1));
    EXPECT_EQ(OUTUNIT(2, col), 48 + 2 * (col - 1));
  }
  // The station array had two elements in the first half, so this also shows that it is resized to
  // nothing when there are no stations.
  EXPECT_EQ(TSUNIT.size(), 0);
  // The order is reversed for withdrawal-output segments: the four files of one segment are
  // numbered together, 61 to 64 for the first and 65 to 68 for the second.
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(WDOSEGUNIT(k, j), 61 + 4 * (k - 1) + (j - 1));
  EXPECT_EQ(NEXTUNIT, 69);
}

}  // namespace
}  // namespace veldra
