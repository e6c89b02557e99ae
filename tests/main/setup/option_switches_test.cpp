// Option words to switches: one table of (word, keyword, switch) read from
// built control files, the exact 8-character comparison (left-justified,
// lower-case and blank words), the negated direction words, the words tied
// to the constituents switch, and the cells of the internal barriers.
#include <functional>
#include <string>

#include "main/setup/initial_state_fixture.hpp"

namespace veldra {
namespace {

using testing_support::InitialStateTest;
using test::ModelInput;

// One word on one card and the switch it should give. set writes the word into a model not yet
// started; get takes no argument because the switches are global state that the start fills, so it
// has a meaning only after a successful start.
struct WordCase {
  const char* word;     // as written in its 8 columns (shorter: right-justified)
  const char* keyword;  // the keyword of the switch, for the report
  const char* name;     // the switch
  std::function<void(ModelInput&, const std::string&)> set;
  std::function<bool()> get;
  bool expected;
};

// Waterbody, branch and item words (card fields of waterbody 1, branch 1 or
// item 1).
auto wb = [](auto field) {
  // The outer lambda keeps a pointer to the member; the inner one applies it later, when the test
  // has a model. The table can therefore name a field long before any waterbody exists.
  return [field](ModelInput& m, const std::string& w) { m.waterbodies[0].*field = w; };
};
auto br = [](auto field) {
  return [field](ModelInput& m, const std::string& w) { m.branches[0].*field = w; };
};
// Takes the list and the field as two pointers to members and deduces the item type from them. The
// resize creates the item the word is written on; it also cuts a longer list down to one, so a
// setter that needs more items cannot use it.
template <class T>
auto item(std::vector<T> ModelInput::*list, std::string T::*field) {
  return [list, field](ModelInput& m, const std::string& w) {
    (m.*list).resize(1);
    (m.*list)[0].*field = w;
  };
}
// Wraps another setter and also switches the constituents on. The same word can then be tried with
// and without them, as the two MASSBALON rows do.
auto on_wq = [](auto set) {
  return [set](ModelInput& m, const std::string& w) {
    set(m, w);
    m.constituents_word = "ON";
  };
};
// Writes the word to the detail field and turns ice on, since DETAIL alone leaves ICEDETAIL false.
auto with_ice = [](ModelInput& m, const std::string& w) {
  m.waterbodies[0].ice = "ON";
  m.waterbodies[0].ice_detail = w;
};

using W = test::WaterbodyInput;
using B = test::BranchInput;

// The table is built at the first call and returned by reference, so its functions live until the
// program ends. Some getters join several switches: the row of "     III" also asks that PRINTII
// and PRINTIV stay false, which fails if a keyword is matched by a part of the word.
const std::vector<WordCase>& word_cases() {
  static const std::vector<WordCase> cases = {
      // The comparison is exact: right-justified capitals only.
      {"ON", "      ON", "VOLBALON", wb(&W::volume_balance), [] { return VOLBALON(1); }, true},
      {"ON      ", "      ON", "VOLBALON", wb(&W::volume_balance), [] { return VOLBALON(1); }, false},
      {"      on", "      ON", "VOLBALON", wb(&W::volume_balance), [] { return VOLBALON(1); }, false},
      {"     ON ", "      ON", "VOLBALON", wb(&W::volume_balance), [] { return VOLBALON(1); }, false},
      {"        ", "      ON", "VOLBALON", wb(&W::volume_balance), [] { return VOLBALON(1); }, false},
      {"OFF", "      ON", "HEATBALON", wb(&W::heat_balance), [] { return HEATBALON(1); }, false},
      {"ON", "      ON", "DIFFLIMON", wb(&W::diffusion_limit), [] { return DIFFLIMON(1); }, true},
      {"ON", "      ON", "WAVELIMON", wb(&W::wave_limit), [] { return WAVELIMON(1); }, true},
      {"ON", "      ON", "INFLOWDENS", wb(&W::inflow_density), [] { return INFLOWDENS(1); }, true},
      {"ON", "      ON", "EVAPON", wb(&W::evaporation), [] { return EVAPON(1); }, true},
      {"ON", "      ON", "PRECIPON", wb(&W::precipitation), [] { return PRECIPON(1); }, true},
      // The mass balance needs the constituents.
      {"ON", "      ON", "MASSBALON (WQON off)", wb(&W::mass_balance), [] { return MASSBALON(1); }, false},
      {"ON", "      ON", "MASSBALON (WQON on)", on_wq(wb(&W::mass_balance)), [] { return MASSBALON(1); }, true},
      // Card 16 switches an input off.
      {"OFF", "     OFF", "WINDOFF", wb(&W::wind_input), [] { return WINDOFF(1); }, true},
      {"ON", "     OFF", "WINDOFF", wb(&W::wind_input), [] { return WINDOFF(1); }, false},
      {"off", "     OFF", "INFLOWOFF", wb(&W::inflow_input), [] { return INFLOWOFF(1); }, false},
      {"OFF", "     OFF", "OUTFLOWOFF", wb(&W::outflow_input), [] { return OUTFLOWOFF(1); }, true},
      {"OFF", "     OFF", "HEATOFF", wb(&W::radiation_input), [] { return HEATOFF(1); }, true},
      {"TERM", "    TERM", "HEATTERM", wb(&W::heat_exchange), [] { return HEATTERM(1); }, true},
      {"    term", "    TERM", "HEATTERM", wb(&W::heat_exchange), [] { return HEATTERM(1); }, false},
      {"ON", "      ON", "SRONREAD", wb(&W::read_short_wave), [] { return SRONREAD(1); }, true},
      {"ON", "      ON", "VIRTEVAPON", wb(&W::virtual_wind), [] { return VIRTEVAPON(1); }, true},
      {"OFF", "      ON", "METEOINTP", wb(&W::meteo_interpolate), [] { return METEOINTP(1); }, false},
      {"ON", "      ON", "WBWINDSW", wb(&W::wind_fetch), [] { return WBWINDSW(1); }, true},
      {"ON", "      ON", "ICECALCWB", wb(&W::ice), [] { return ICECALCWB(1); }, true},
      // Detailed ice needs ice.
      {"DETAIL", "  DETAIL", "ICEDETAIL (ice off)", wb(&W::ice_detail), [] { return ICEDETAIL(1); }, false},
      {"DETAIL", "  DETAIL", "ICEDETAIL (ice on)", with_ice, [] { return ICEDETAIL(1); }, true},
      // One word, two keywords.
      {"UPWIND", "  UPWIND", "UPWINDON", wb(&W::scheme), [] { return UPWINDON(1) && !ULTIMATEON(1); }, true},
      {"ULTIMATE", "ULTIMATE", "ULTIMATEON", wb(&W::scheme), [] { return ULTIMATEON(1) && !UPWINDON(1); }, true},
      {"QUICKEST", "  UPWIND", "UPWINDON or ULTIMATEON", wb(&W::scheme), [] { return UPWINDON(1) || ULTIMATEON(1); }, false},
      {"MANN", "    MANN", "MANNINGON", wb(&W::friction_word), [] { return MANNINGON(1); }, true},
      {"CHEZY", "    MANN", "MANNINGON", wb(&W::friction_word), [] { return MANNINGON(1); }, false},
      {"IMP", "     IMP", "VISCIMPL", wb(&W::implicit_viscosity), [] { return VISCIMPL(1); }, true},
      {"EXP", "     IMP", "VISCIMPL", wb(&W::implicit_viscosity), [] { return VISCIMPL(1); }, false},
      // Branch words.
      {"ON", "      ON", "QININTP", br(&B::inflow_interpolate), [] { return QININTP(1); }, true},
      {"OFF", "      ON", "DTRINTP", br(&B::distributed_interpolate), [] { return DTRINTP(1); }, false},
      {"ON", "      ON", "HEADINTP", br(&B::head_interpolate), [] { return HEADINTP(1); }, true},
      {"ON", "      ON", "DTRON", br(&B::distributed_tributary), [] { return DTRON(1); }, true},
      // Item words.
      {"ON", "      ON", "WDINTP", item(&ModelInput::withdrawals, &test::Withdrawal::interpolate), [] { return WDINTP(1); }, true},
      {"ON", "      ON", "TRINTP", item(&ModelInput::tributaries, &test::Tributary::interpolate), [] { return TRINTP(1); }, true},
      {"SPECIFY", " SPECIFY", "TRSPEC", item(&ModelInput::tributaries, &test::Tributary::placement), [] { return TRSPEC(1) && !TRDENS(1); }, true},
      {"DENSITY", " DENSITY", "TRDENS", item(&ModelInput::tributaries, &test::Tributary::placement), [] { return TRDENS(1) && !TRSPEC(1); }, true},
      {"SPECIFY ", " SPECIFY", "TRSPEC or TRDENS", item(&ModelInput::tributaries, &test::Tributary::placement), [] { return TRSPEC(1) || TRDENS(1); }, false},
      // Direction words: every word but "    DOWN" sets the switch.
      {"DOWN", "    DOWN", "SPILLCTRLEV", item(&ModelInput::spillways, &test::Spillway::direction), [] { return SPILLCTRLEV(1); }, false},
      {"    down", "    DOWN", "SPILLCTRLEV", item(&ModelInput::spillways, &test::Spillway::direction), [] { return SPILLCTRLEV(1); }, true},
      {"DOWN    ", "    DOWN", "SPILLCTRLEV", item(&ModelInput::spillways, &test::Spillway::direction), [] { return SPILLCTRLEV(1); }, true},
      {"        ", "    DOWN", "SPILLCTRLEV", item(&ModelInput::spillways, &test::Spillway::direction), [] { return SPILLCTRLEV(1); }, true},
      {"UP", "    DOWN", "SPILLCTRLEV", item(&ModelInput::spillways, &test::Spillway::direction), [] { return SPILLCTRLEV(1); }, true},
      {"DOWN", "    DOWN", "PIPECTRLEV", item(&ModelInput::pipes, &test::Pipe::direction), [] { return PIPECTRLEV(1); }, false},
      {"UP", "    DOWN", "PIPECTRLEV", item(&ModelInput::pipes, &test::Pipe::direction), [] { return PIPECTRLEV(1); }, true},
      {"DOWN", "    DOWN", "GATECTRLEV", item(&ModelInput::gates, &test::Gate::direction), [] { return GATECTRLEV(1); }, false},
      {"    Down", "    DOWN", "GATECTRLEV", item(&ModelInput::gates, &test::Gate::direction), [] { return GATECTRLEV(1); }, true},
      {"DOWN", "    DOWN", "PUMPCTRLEV", item(&ModelInput::pumps, &test::Pump::direction), [] { return PUMPCTRLEV(1); }, false},
      {"UP", "    DOWN", "PUMPCTRLEV", item(&ModelInput::pumps, &test::Pump::direction), [] { return PUMPCTRLEV(1); }, true},
      // Output words.
      {"ON", "      ON", "SNAPON", [](ModelInput& m, const std::string& w) { m.waterbodies[0].snapshot.word = w; }, [] { return SNAPON(1); }, true},
      {"ON      ", "      ON", "SNAPON", [](ModelInput& m, const std::string& w) { m.waterbodies[0].snapshot.word = w; }, [] { return SNAPON(1); }, false},
      {"ON", "      ON", "PROFON", [](ModelInput& m, const std::string& w) { m.waterbodies[0].profile.word = w; }, [] { return PROFON(1); }, true},
      {"ON", "      ON", "TSOUTON", [](ModelInput& m, const std::string& w) { m.time_series.word = w; }, [] { return TSOUTON; }, true},
      {"ON", "      ON", "RSTWRITE", [](ModelInput& m, const std::string& w) { m.restart.write = w; }, [] { return RSTWRITE; }, true},
      {"III", "     III", "PRINTIII alone", [](ModelInput& m, const std::string& w) { m.printer = w; }, [] { return PRINTIII && !PRINTII && !PRINTIV; }, true},
      {"V", "      II", "PRINTII, PRINTIII or PRINTIV", [](ModelInput& m, const std::string& w) { m.printer = w; }, [] { return PRINTII || PRINTIII || PRINTIV; }, false},
      // The flux words need the constituents.
      {"ASCII", "   ASCII", "FLUXASCII (WQON off)", [](ModelInput& m, const std::string& w) { m.waterbodies[0].flux.word = w; }, [] { return FLUXASCII(1) || FLUXINTON(1) || FLUXOUTON(1); }, false},
      {"ASCII", "   ASCII", "FLUXASCII, FLUXINTON, FLUXOUTON", on_wq([](ModelInput& m, const std::string& w) { m.waterbodies[0].flux.word = w; }), [] { return FLUXASCII(1) && FLUXINTON(1) && FLUXOUTON(1) && !FLUXBINARY(1); }, true},
  };
  return cases;
}

class OptionWords : public InitialStateTest {};

// Each row gets a new model, so no word of an earlier row is left in the input. The switches are
// global and do carry over: VOLBALON is true in the first row and must be false in the four after
// it, which shows that a start sets the switch afresh.
TEST_F(OptionWords, EachWordSetsItsSwitchOnlyWhenItMatchesExactly) {
  for (const WordCase& c : word_cases()) {
    // The values compared are plain booleans, so the trace is what tells which word and switch
    // failed.
    SCOPED_TRACE(std::string("word \"") + c.word + "\", keyword \"" + c.keyword + "\", " + c.name);
    ModelInput m;
    c.set(m, c.word);
    // After a failed start the switches would not belong to this model, so the test ends instead
    // of reading them.
    ASSERT_TRUE(started(m));
    EXPECT_EQ(c.get(), c.expected);
  }
}

// The extinction of water read from a file replaces the solids term; the
// organic particles and zooplankton still shade (EXTORG is kept).
TEST_F(OptionWords, ExtinctionFromFileZeroesTheSolidsTermOnly) {
  // Two waterbodies make the comparison: the first reads the extinction from a file, the second
  // has a word that does not match and keeps the ordinary terms.
  ModelInput m = test::model_with(2, 1, 3, 6);
  m.constituents_word = "ON";
  m.algae.resize(3);
  m.algae[0].ALGEXT = 0.25;
  m.waterbodies[0].kinetics.WBK87SW = "ON";
  m.waterbodies[0].kinetics.WBK87WB = "ON";
  // Left-justified, so it does not equal the keyword and WBCON(2) stays false.
  m.waterbodies[1].kinetics.WBK87SW = "ON      ";
  ASSERT_TRUE(started(m));
  EXPECT_TRUE(WBCON(1));
  EXPECT_TRUE(WBCINTP(1));
  EXPECT_FALSE(WBCON(2));
  // The organic term is 0.2 in both waterbodies, while the solids term is 0.0 in the first and
  // 0.01 in the second; the difference is the whole effect of the switch.
  EXPECT_EQ(EXTORG(1), 0.2);
  EXPECT_EQ(EXTISS(1), 0.0);
  EXPECT_EQ(EXTORG(2), 0.2);
  EXPECT_EQ(EXTISS(2), 0.01);
  // The state counts from 1 and the input from 0, so ALGEXT(1) is the value given to algae[0]. The
  // third group was not edited and shows the 0.2 of the built model.
  EXPECT_EQ(ALGEXT(1), 0.25);
  EXPECT_EQ(ALGEXT(3), 0.2);
}

TEST_F(OptionWords, IceSeasonIsStrictlyAfterDay300OrBeforeDay40) {
  const struct {
    double start;
    // Days 300.0 and 40.0 are themselves outside the season; 300.5 and 39.9 lie just inside, and
    // 150.0 is far from both limits.
    bool season;
  } cases[] = {{300.0, false}, {300.5, true}, {39.9, true}, {40.0, false}, {150.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    ModelInput m;
    m.start_day = c.start;
    // The end moves with the start, so that the run still lasts one day and ends after it begins.
    m.end_day = c.start + 1.0;
    ASSERT_TRUE(started(m));
    EXPECT_EQ(ICESEASON, c.season);
  }
}

TEST_F(OptionWords, BarrierBlocksFromOneLayerAboveItsTopToItsBottom) {
  ModelInput m;
  // Ten layers leave open cells both above and below the blocked ones, so a block that reaches too
  // far either way is seen.
  m.nlay = 10;
  m.barriers.resize(1);
  m.barriers[0].segment = 7;
  // With top layer 3 and bottom layer 5, layers 2 to 5 of segment 7 are blocked, four cells in
  // all.
  m.barriers[0].ktop = 3;
  m.barriers[0].kbot = 5;
  ASSERT_TRUE(started(m));
  EXPECT_TRUE(ANYBARR);
  // Goes through the whole grid, so a cell blocked in another segment fails as well as one missing
  // in segment 7. The grid must have at least seven segments for the barrier to be seen.
  for (int i = 1; i <= NSEG; ++i)
    for (int k = 1; k <= NLAY; ++k)
      EXPECT_EQ(CELLBLOCK(k, i), i == 7 && k >= 2 && k <= 5) << "layer " << k << ", segment " << i;
}

// Fills several lists, leaves others as built and the constituents word unset, then reads the
// counts and flags that the start derives from them.
TEST_F(OptionWords, CountsOfItemsGiveTheAnySwitchesAndNoConstituentsNoGroups) {
  ModelInput m;
  m.algae.resize(3);
  m.solids.resize(2);
  m.cbod.resize(1);
  m.gates.resize(1);
  m.pumps.resize(1);
  m.waterbodies[0].ice = "ON";
  // 2004 is divisible by 4 and not by 100, so it must set LEAPFLAG.
  m.year = 2004;
  ASSERT_TRUE(started(m));
  // The input lists three algal groups, two solids groups and one CBOD group, yet the counts are
  // 0, because the groups count only when the constituents are on.
  EXPECT_EQ(NALG, 0);
  EXPECT_EQ(NSSG, 0);
  EXPECT_EQ(NCBODG, 0);
  EXPECT_EQ(NEPIG, 0);
  // One gate and one pump are enough for their flags, while the kinds with no item stay false.
  // ANYICE comes from the ice word of a single waterbody.
  EXPECT_TRUE(ANYGATE);
  EXPECT_TRUE(ANYPUMP);
  EXPECT_FALSE(ANYSPILL);
  EXPECT_FALSE(ANYPIPE);
  EXPECT_FALSE(ANYBARR);
  EXPECT_FALSE(ANYTRIB);
  EXPECT_FALSE(ANYWDRAW);
  EXPECT_TRUE(ANYICE);
  EXPECT_TRUE(LEAPFLAG);
  EXPECT_FALSE(RUNFINISHED);
  EXPECT_TRUE(FLUXNEWPG);
  EXPECT_TRUE(VBALONCE);
  // Though ice is on in the waterbody, each segment starts with the value 1.0.
  for (int i = 1; i <= NSEG; ++i) EXPECT_EQ(ICEFREE(i), 1.0);
  EXPECT_EQ(ZLOW(1), -1000.0);
  EXPECT_EQ(LAYHMIN, 1.0e10);
  EXPECT_EQ(SEGLENMIN, 1.0e10);
  // The three label fields are sampled at different cells. The second is not blank like the
  // others: it has an m in the sixth of its ten columns.
  EXPECT_TRUE(CELLLAB1(1, 1) == "          ");
  EXPECT_TRUE(CELLLAB2(NLAY, NSEG) == "     m    ");
  EXPECT_TRUE(CELLLAB3(2, 3) == "          ");
}

TEST_F(OptionWords, WindHeightAtTheMinimumIsRefused) {
  ModelInput m;
  // Exactly the limit: the height must be greater than 0.01, so equality is refused.
  m.waterbodies[0].wind_height = 0.01;
  const auto e = start(m);
  // start hands the error back as an optional instead of throwing it. It must hold a value before
  // it is read, hence ASSERT here and EXPECT afterwards.
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->status(), 1);
  // The complete report is compared, so its opening words, the order of its parts and the printed
  // form of both heights are fixed by this test.
  EXPECT_EQ(std::string(e->report()),
            "Fatal error: file \"vd_con.npt\", card 18, waterbody 1: the wind measurement height "
            "0.01 m must be greater than 0.01 m");
}

}  // namespace
}  // namespace veldra
