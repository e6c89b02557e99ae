// The control file, cards 1 to 62: files written by the test-input builder
// for a table of model shapes are read back and the model state compared
// with the description; cut files, unreadable fields and refused values end
// with a fatal report naming unit, file, line, card and item.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "core/units.hpp"
#include "main/input/control_file.hpp"
#include "state/model_state.hpp"
#include "main/input/storage.hpp"
#include "support/input_builder.hpp"
#include "support/test_files.hpp"

namespace veldra::test {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Running the reader in a scratch directory

// The start-up stages up to the end of the control file.
void read_control_input() {
  // The order is fixed. The dimension counts have to be known before storage can be sized, storage
  // has to exist before it is zeroed, and zeroing has to come before the reading, or it would wipe
  // the values just read.
  read_control_dimensions();
  allocate_model_storage();
  zero_model_arrays();
  number_file_units();
  read_control_file();
}

// Fixture for tests that run the reader on a real file. The reader finds "vd_con.npt" through the
// working directory and leaves its results in global model state, so each read changes the
// process's directory and replaces the state of the read before it. Tests built on this fixture
// must not run at the same time within one process.
class ControlFile : public ::testing::Test {
 protected:
  // Taken before a test can move elsewhere; enter() and TearDown() both rely on this path to find
  // the way back.
  void SetUp() override { home_ = fs::current_path(); }
  void TearDown() override {
    // Units are closed first, so that no file in a scratch directory is still open when the
    // directories are deleted below.
    close_all_units();
    // Leave the scratch directory before deleting it. A process whose working directory is gone
    // cannot ask for its current path, and the next test's SetUp() would fail on exactly that
    // call.
    fs::current_path(home_);
    // A tag may be used more than once in a test, so a path can be listed twice. remove_all on a
    // path that no longer exists returns 0 and raises no error.
    for (const fs::path& d : dirs_) fs::remove_all(d);
  }

  // Saves f as "vd_con.npt" in a fresh directory and works there.
  void enter(const InputFile& f, const std::string& tag) {
    // A test may call this many times. Going home first makes each call start from the same place
    // and not from the scratch directory of the previous read.
    fs::current_path(home_);
    fs::path dir = test_scratch_directory("control_file", tag);
    // Recorded before the file is saved, so TearDown() still removes the directory if the save
    // fails.
    dirs_.push_back(dir);
    f.save(dir / "vd_con.npt");
    fs::current_path(dir);
  }

  // Reads f; returns the fatal end, if any.
  std::optional<FatalError> read(const InputFile& f, const std::string& tag) {
    // How a read ends: a fatal end comes back as a value, and a normal end as an empty optional.
    // Only FatalError is caught; another exception passes through to the test framework and fails
    // the test.
    enter(f, tag);
    // The reader connects a fixed unit number, so a unit left over from an earlier read in the
    // same test must be released before it starts.
    close_all_units();
    try {
      read_control_input();
    } catch (const FatalError& e) {
      // A fatal end stops the reader in the middle of the file, before it reaches its own close.
      // The normal path below does not close units, which lets a test check that the reader did so
      // itself.
      close_all_units();
      return e;
    }
    // No fatal end: the model state now holds what the file described, and the test may compare
    // it.
    return std::nullopt;
  }

  // Working directory at the start of the test.
  fs::path home_;
  // Scratch directories made by enter(), kept until TearDown() so that they stay in place while
  // the test runs.
  std::vector<fs::path> dirs_;
};

std::string report_at(int line, int card, const std::string& item) {
  std::string s = "Fatal error: unit 10, file \"vd_con.npt\", line " + std::to_string(line) +
                  ", card " + std::to_string(card);
  // Cards that describe the run as a whole, such as 2 to 7, have no item. The comma is left out
  // with it, so the colon directly follows the card number.
  if (!item.empty()) s += ", " + item;
  return s + ": ";
}

// ---------------------------------------------------------------------------
// Shapes

std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

// One waterbody, one branch, no structure, no constituent group, one
// time-step period: every optional count 0.
ModelInput minimal_shape() {
  // What is not set here comes from the defaults of ModelInput. The tables further down count on
  // them: they expect NSEG = 12 for this shape, with 11 as the last segment that can be active.
  ModelInput m;
  // The blank second line checks that an empty title line keeps its place and does not pull the
  // third one up.
  m.title = {"Minimal model", "", "second title line"};
  // The three schedule lists need the same length, one entry per period. A single period makes
  // MXDATES 1, and the refusal case that sets NDLTDATE to 2 depends on that.
  m.step_dates = {1.5};
  m.max_steps = {600.0};
  m.step_fractions = {0.75};
  return m;
}

// Three waterbodies of 2, 3 and 2 branches, each with its own values in
// every per-waterbody and per-branch card.
ModelInput three_waterbody_shape() {
  ModelInput m;
  m.nlay = 15;
  m.waterbodies.assign(3, WaterbodyInput{});
  // The branch counts 2, 3 and 2 must add up to the 7 branches created below. They give the
  // waterbodies branches 1 to 2, 3 to 5 and 6 to 7, the ranges that the refusal cases for card 13
  // quote.
  m.waterbodies[0].branch_count = 2;
  m.waterbodies[1].branch_count = 3;
  m.waterbodies[2].branch_count = 2;
  m.branches.assign(7, BranchInput{});
  // Lengths of 4 to 10 segments. With a boundary segment at either end of each branch, branch 1 is
  // active in 2 to 5 and has its boundary at 6, so branch 2 has its boundary at 7 and is active in
  // 8 to 12. The card 12 refusal cases use these numbers.
  for (int b = 1; b <= 7; ++b) m.branches[at(b)].segments = 3 + b;
  chain_branches(m);
  // The two outer ends are set after chain_branches(), so that these values are the ones that
  // stand in the description.
  m.branches[0].upstream = -1;    // upstream head file
  m.branches[6].downstream = -1;  // downstream head file
  for (int b = 1; b <= 7; ++b) {
    BranchInput& br = m.branches[at(b)];
    // Fields 5 and 6 get opposite signs, and each branch gets its own number, so a swapped column
    // or a shifted line cannot go unnoticed.
    br.card5 = b;
    br.card6 = -b;
    br.min_layers = 1 + b;
    br.slope = 0.0005 * b;
    br.inflow_interpolate = b % 2 ? ON : OFF;
    // Left-justified and lower-case words are mixed in on purpose: the reader has to keep a word
    // exactly as written, without shifting it or changing its case.
    br.distributed_interpolate = b % 3 ? "ON      " : "      on";
    br.head_interpolate = "  OTHER" + std::to_string(b);
  }
  // Neither reference is the first branch of its waterbody (3 and 6), so a reader that ignored the
  // field and took the first branch would be caught.
  m.waterbodies[1].reference_branch = 5;
  m.waterbodies[2].reference_branch = 7;
  for (int w = 1; w <= 3; ++w) {
    WaterbodyInput& wb = m.waterbodies[at(w)];
    wb.latitude = 40.25 + w;
    wb.longitude = -100.5 - w;
    wb.bottom_elevation = 90.0 + 3 * w;
    wb.diffusion_limit = w == 2 ? "ON      " : ON;
    wb.wave_limit = w == 3 ? OFF : ON;
    wb.initial_temperature = w == 1 ? 12.5 : (w == 2 ? -1.0 : -2.0);
    wb.initial_ice = 0.01 * w;
    wb.water_type = w == 2 ? "    SALT" : "   FRESH";
    // The three balance switches are ON for a different waterbody each: volume for 1, heat for 2,
    // mass for 3. Exchanging two of the columns, or two of the lines, therefore changes at least
    // one expected word.
    wb.volume_balance = w == 1 ? ON : OFF;
    wb.heat_balance = w == 2 ? ON : OFF;
    wb.mass_balance = w == 3 ? ON : OFF;
    wb.inflow_density = "DENS" + std::to_string(w);
    wb.evaporation = w == 1 ? OFF : ON;
    wb.precipitation = w == 2 ? OFF : ON;
    // Same idea with OFF: wind is off for waterbody 1, inflow for 2 and outflow for 3, so that
    // mixed-up columns of card 16 show.
    wb.wind_input = w == 1 ? OFF : ON;
    wb.inflow_input = w == 2 ? OFF : ON;
    wb.outflow_input = w == 3 ? OFF : ON;
    wb.radiation_input = "     off";
    wb.heat_exchange = w == 2 ? "    TERM" : "     EQT";
    wb.read_short_wave = w == 3 ? ON : OFF;
    wb.virtual_wind = w == 1 ? ON : OFF;
    wb.meteo_interpolate = w == 2 ? OFF : ON;
    wb.wind_fetch = w == 3 ? OFF : ON;
    wb.wind_a = 9.0 + w;
    wb.wind_b = 0.4 + 0.01 * w;
    wb.wind_c = 2.0 + w;
    wb.wind_height = 2.0 * w;
    wb.ice = w == 2 ? ON : OFF;
    wb.ice_detail = w == 2 ? "  DETAIL" : OFF;
    wb.ice_albedo = 0.2 + 0.01 * w;
    wb.ice_heat_transfer = 10.0 + w;
    wb.ice_absorbed = 0.5 + 0.1 * w;
    wb.ice_extinction = 0.07 * w;
    wb.ice_thickness_limit = 0.05 * w;
    wb.ice_temperature_limit = 3.0 + w;
    // Three different words, one of them no scheme name at all. At this stage the word is only
    // stored, so "OTHER" has to come back like the rest.
    wb.scheme = w == 1 ? "  UPWIND" : (w == 2 ? "ULTIMATE" : "   OTHER");
    wb.implicit_weight = 0.5 + 0.05 * w;
    wb.horizontal_viscosity = 1.0 * w;
    wb.horizontal_diffusivity = 1.5 * w;
    wb.sediment_heat_coef = 0.3 * w;
    wb.sediment_temperature = 10.0 + w;
    wb.surface_friction = 0.01 * w;
    wb.sediment_sw_fraction = 0.25 * w;
    wb.friction_word = w == 3 ? "   CHEZY" : "    MANN";
    wb.closure = w == 1 ? "    NICK" : (w == 2 ? "   PARAB" : "     VDN");
    wb.implicit_viscosity = w == 2 ? "     EXP" : "     IMP";
    wb.max_viscosity = 0.5 * w;
  }
  m.step_dates = {1.0};
  return m;
}

// Two branches, the first without outlet structures and the second with 10
// (two lines in each of lists 23.2 to 23.7), and every kind of structure,
// withdrawal, blending time, avoidance rule and tributary with explicit
// values.
ModelInput structure_shape() {
  ModelInput m;
  m.nlay = 14;
  m.waterbodies[0].branch_count = 2;
  m.branches.assign(2, BranchInput{});
  // Two boundary segments per branch put branch 1 at 1 to 7 and branch 2 at 8 to 21. Segment
  // numbers used by the structures below, and the limits quoted in the refusal table, follow from
  // this.
  m.branches[0].segments = 5;   // segments 2..6
  m.branches[1].segments = 12;  // segments 9..20, NSEG = 21
  chain_branches(m);
  // A line holds nine fields after its label, so the tenth structure goes to a second line. That
  // one has ktop 1 + 10 % 3 = 2, kbot 14, elevation 110.5 and width 10. Its kbot equals NLAY, the
  // deepest layer allowed; adding structures without raising nlay would make the file invalid.
  for (int j = 1; j <= 10; ++j) {
    OutletStructure s;
    s.interpolate = j % 2 ? ON : OFF;
    s.ktop = 1 + j % 3;
    s.kbot = 4 + j;
    s.sink = j % 3 ? "    LINE" : "   POINT";
    s.elevation = 100.5 + j;
    s.width = 5.0 + 0.5 * j;
    m.branches[1].structures.push_back(s);
  }
  // Fills in each field of an end, so that no default stays behind and hides a value that was
  // never read.
  auto end = [](const char* place, double top, double bot, int kt, int kb) {
    EndSpec e;
    e.placement = place;
    e.etop = top;
    e.ebot = bot;
    e.ktop = kt;
    e.kbot = kb;
    return e;
  };
  for (int i = 1; i <= 2; ++i) {
    Pipe p;
    // Pipe 1 runs from segment 6 to none (dseg 0), pipe 2 from 7 to 10. Segment 7 is the boundary
    // segment of branch 1, which is accepted because pipe ends are checked against the whole grid
    // and not against the active segments.
    p.useg = 5 + i;
    p.dseg = i == 1 ? 0 : 10;
    p.eup = 101.0 + i;
    p.edn = 100.5 + i;
    p.diameter = 0.5 * i;
    p.length = 50.0 * i;
    p.friction = 0.013 + 0.001 * i;
    p.loss = 0.25 * i;
    p.direction = i == 1 ? "    DOWN" : "      UP";
    // The two ends differ in placement word, elevations and layers. Reading the card of one end
    // into the arrays of the other would therefore fail the comparison.
    p.up = end(" DENSITY", 110.0 + i, 101.0 + i, 2, 10 + i);
    p.down = end(" SPECIFY", 108.0 + i, 102.0 + i, 3, 9 + i);
    m.pipes.push_back(p);
  }
  {
    Spillway s;
    s.useg = 6;
    s.dseg = 9;
    s.crest = 110.25;
    // The four coefficients are all different, so that exchanged fields are noticed. The same
    // holds for the three gas coefficients below.
    s.free_coef = 9.5;
    s.free_exp = 1.25;
    s.sub_coef = 0.5;
    s.sub_exp = 1.75;
    s.direction = "    DOWN";
    s.up = end(" SPECIFY", 111.0, 104.0, 2, 12);
    s.down = end(" DENSITY", 109.0, 103.0, 4, 11);
    s.gas.word = ON;
    s.gas.equation = 3;
    s.gas.a = 0.1;
    s.gas.b = 0.2;
    s.gas.c = 0.3;
    m.spillways.push_back(s);
  }
  for (int i = 1; i <= 2; ++i) {
    Gate g;
    // Segments 19 and 20, the last two active ones of branch 2. Gate 1 has no downstream segment,
    // gate 2 discharges into segment 3.
    g.useg = 19 + i - 1;
    g.dseg = i == 1 ? 0 : 3;
    g.crest = 100.75 + i;
    g.free_coef = 8.0 + i;
    g.free_head_exp = 1.5 + 0.1 * i;
    g.free_open_exp = 1.0 + 0.1 * i;
    g.sub_coef = 0.2 * i;
    g.sub_head_exp = 1.25 + 0.1 * i;
    g.sub_open_exp = 0.75 + 0.1 * i;
    g.direction = i == 1 ? "      UP" : "    DOWN";
    g.weir_free_coef = 1.5 * i;
    g.weir_free_exp = 1.5 + 0.01 * i;
    g.weir_sub_coef = 0.5 * i;
    g.weir_sub_exp = 1.25 + 0.01 * i;
    g.mode = i == 1 ? "     ZGT" : OFF;
    g.up = end(" DENSITY", 112.0 + i, 100.0 + i, 2, 13);
    g.down = end(" SPECIFY", 107.0 + i, 105.0 + i, 5, 8);
    // Gate 1 has its gas switch OFF but still carries an equation number and coefficients. The
    // state must hold them all the same: the switch does not decide whether the fields are read.
    g.gas.word = i == 2 ? ON : OFF;
    g.gas.equation = i;
    g.gas.a = 1.0 * i;
    g.gas.b = 2.0 * i;
    g.gas.c = 3.0 * i;
    m.gates.push_back(g);
  }
  {
    Pump p;
    p.useg = 4;
    p.dseg = 12;
    p.elevation = 102.5;
    p.start = 1.25;
    p.end = 3.5;
    p.elevation_on = 108.0;
    p.elevation_off = 104.0;
    p.flow = 2.5;
    // A pump has one placement with its elevations and layers where the other structures have two
    // ends, so it does not use EndSpec.
    p.direction = "    DOWN";
    p.placement = " SPECIFY";
    p.etop = 109.5;
    p.ebot = 101.5;
    p.ktop = 3;
    p.kbot = 12;
    m.pumps.push_back(p);
  }
  // Ten barriers fill two lines in each of cards 38 to 40, with barrier 10 alone on the second.
  // The cut and refusal tables name that barrier. Its kbot is 14, equal to NLAY.
  for (int i = 1; i <= 10; ++i) {
    Barrier b;
    b.segment = 9 + i;
    b.ktop = 1 + i % 4;
    b.kbot = 4 + i;
    m.barriers.push_back(b);
  }
  for (int i = 1; i <= 3; ++i) {
    Withdrawal d;
    d.interpolate = i == 2 ? OFF : ON;
    d.elevation_type = i == 1 ? "   FLOAT" : (i == 2 ? "   FIXED" : "   SLIDE");
    d.sink = i == 3 ? "    LINE" : "   POINT";
    d.width = 4.0 * i;
    d.depth = 1.5 * i;
    // Groups 1, 1 and 2: two withdrawals share a group. A group number may go up to the number of
    // withdrawals, here 3.
    d.group = i == 3 ? 2 : 1;
    // Limits of 1.5, -0.5 and 4.5; the negative one checks that the sign is kept and that this
    // field is not refused below zero.
    d.flow_limit = i == 2 ? -0.5 : 1.5 * i;
    d.priority = 4 - i;
    d.segment = 17 + i;
    d.elevation = 103.0 + i;
    d.min_elevation = 101.0 + 0.5 * i;
    d.ktop = 1 + i;
    d.kbot = 10 + i;
    m.withdrawals.push_back(d);
  }
  // The word is OFF while two times are given, so the times must be read whatever the word says.
  // MXDATES is 2 for this shape, which the refusal case with NBLENDT = 3 relies on.
  m.blend_word = OFF;
  m.blend_times = {0.25, 0.75};
  m.avoid_word = ON;
  {
    // One object serves for both rules, as push_back stores a copy. All four fields are set again
    // before the second push, so nothing of the first rule carries over.
    AvoidanceRule a;
    a.quantity = "      DO";
    a.minmax = "     MIN";
    a.limit = 5.5;
    a.group = 0;
    m.avoidance_rules.push_back(a);
    a.quantity = "    TEMP";
    a.minmax = "     MAX";
    a.limit = 22.25;
    a.group = 2;
    m.avoidance_rules.push_back(a);
  }
  for (int i = 1; i <= 2; ++i) {
    Tributary t;
    t.placement = i == 1 ? " SPECIFY" : " DENSITY";
    t.interpolate = i == 1 ? OFF : ON;
    // Segments 3 and 11, one in each branch.
    t.segment = 3 + 8 * (i - 1);
    t.etop = 110.0 + i;
    t.ebot = 100.0 + i;
    m.tributaries.push_back(t);
  }
  m.step_dates = {1.0};
  return m;
}

// Ten time-step periods: two lines in each of cards 8 to 10.
ModelInput ten_period_shape() {
  ModelInput m;
  m.start_day = 1.0;
  m.end_day = 30.0;
  m.min_step = 0.5;
  // Emptied first, so that the ten periods are the whole schedule whatever the defaults hold.
  m.step_dates.clear();
  m.max_steps.clear();
  m.step_fractions.clear();
  for (int i = 1; i <= 10; ++i) {
    // Dates run from 1.0 to 23.5 in steps of 2.5, inside the run of days 1 to 30. The fractions go
    // from 0.14 to 0.95; they must stay above 0 and not exceed 1, so an eleventh period by the
    // same formula (1.04) would be refused.
    m.step_dates.push_back(1.0 + 2.5 * (i - 1));
    m.max_steps.push_back(100.0 * i);
    m.step_fractions.push_back(0.05 + 0.09 * i);
  }
  return m;
}

// Constituent groups of every kind, three epiphyton groups.
ModelInput group_shape() {
  ModelInput m;
  // The group sizes 2, 1, 3, 3 and 2 reappear as literal positions in TitleLayoutAndStartTime.
  // Changing one here means working those out again.
  m.generics.assign(2, GenericConstituent{});
  m.solids.assign(1, SuspendedSolids{});
  m.algae.assign(3, AlgalGroup{});
  m.epiphyton.assign(3, EpiphytonGroup{});
  m.cbod.assign(2, CbodGroup{});
  m.step_dates = {1.0};
  return m;
}

// A named recipe for a model. The name is the key that the tables look up through shape_named(),
// and it also serves as trace text and directory tag. The function builds a new description on
// each call, so a test may alter its copy freely.
struct Shape {
  const char* name;
  std::function<ModelInput()> make;
};

const std::vector<Shape>& shapes() {
  // Built on the first call and shared afterwards; it is const, so one test cannot change the
  // shapes that another sees.
  static const std::vector<Shape> s = {
      {"minimal", minimal_shape},
      {"three_waterbodies", three_waterbody_shape},
      {"structures", structure_shape},
      {"ten_periods", ten_period_shape},
      {"groups", group_shape},
  };
  return s;
}

// ---------------------------------------------------------------------------
// The state that cards 1 to 62 of a model's file must leave

double as_read(double v) { return round_for_field(v); }
// Expected words pass through the same formatting as the words in the file. A description may thus
// hold a word shorter than its field, such as "DENS1", and still be compared exactly.
std::string word(const std::string& w) { return format_word(w); }

// The width is a template parameter because both the 8-character words and the 72-character title
// lines are compared as full strings, blanks included.
template <int N>
std::string str(const Text<N>& t) {
  return t.str();
}

// Compares one end of a pipe, spillway or gate. The caller passes the five state arrays of that
// end and the 1-based number of the structure; the arrays must belong to the same kind and end, in
// the order placement, top, bottom, ktop, kbot.
void expect_end_spec(const EndSpec& e, const Array<Word, 1>& place,
                     const Array<double, 1>& etop, const Array<double, 1>& ebot,
                     const Array<int, 1>& ktop, const Array<int, 1>& kbot, int i) {
  EXPECT_EQ(str(place(i)), word(e.placement));
  EXPECT_EQ(etop(i), as_read(e.etop));
  EXPECT_EQ(ebot(i), as_read(e.ebot));
  EXPECT_EQ(ktop(i), e.ktop);
  EXPECT_EQ(kbot(i), e.kbot);
}

// Works out from the description what the state must be, and compares it card by card. Real
// numbers are first rounded as they are when written to a field, so exact equality can be asked
// for. A failed ASSERT here leaves only this function, not the test that called it.
void expect_model_state(const ModelInput& m) {
  // Segment ranges, branch ranges and constituent positions are derived from the description by
  // layout_of() and not taken from the state under test.
  const ModelLayout L = layout_of(m);

  // Card 1
  ASSERT_EQ(HEADLN.size(), 11);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(str(HEADLN(i)), format_text(m.title[at(i)], 72));
  // The file holds ten title lines, but the array has eleven entries; the last must be blank after
  // reading.
  EXPECT_EQ(str(HEADLN(11)), std::string(72, ' '));

  // Cards 2 to 5 and the derived counts
  EXPECT_EQ(NWBOD, L.NWBOD);
  EXPECT_EQ(NBRAN, L.NBRAN);
  EXPECT_EQ(NSEG, L.NSEG);
  EXPECT_EQ(NLAY, L.NLAY);
  EXPECT_EQ(NTRIB, L.NTRIB);
  EXPECT_EQ(MXBSTR, L.MXBSTR);
  EXPECT_EQ(NINWR, L.NINWR);
  EXPECT_EQ(NWDRAW, L.NWDRAW);
  EXPECT_EQ(NGATE, L.NGATE);
  EXPECT_EQ(NSPILL, L.NSPILL);
  EXPECT_EQ(NPIPE, L.NPIPE);
  EXPECT_EQ(NPUMP, L.NPUMP);
  EXPECT_EQ(NGENC, L.NGENC);
  EXPECT_EQ(NSSG, L.NSSG);
  EXPECT_EQ(NALG, L.NALG);
  EXPECT_EQ(NEPIG, L.NEPIG);
  EXPECT_EQ(NCBODG, L.NCBODG);
  EXPECT_EQ(MXDATES, L.MXDATES);
  EXPECT_EQ(NEPIM, L.NEPIM);
  EXPECT_EQ(NCONST, L.cix.NCONST);
  EXPECT_EQ(CIXALG1, L.cix.CIXALG1);
  // Gates, spillways, pipes and pumps each take a slot after the tributaries in one set of arrays
  // and after the withdrawals in the other. The "structures" shape gives 2 + 2 + 1 + 2 + 1 = 8
  // here and 3 + 2 + 1 + 2 + 1 = 9 below.
  EXPECT_EQ(NSINKA, L.NTRIB + L.NGATE + L.NSPILL + L.NPIPE + L.NPUMP);
  EXPECT_EQ(NSINKB, L.NWDRAW + L.NGATE + L.NSPILL + L.NPIPE + L.NPUMP);

  // Cards 6 to 10
  EXPECT_EQ(STARTDAY, as_read(m.start_day));
  EXPECT_EQ(DAYEND, as_read(m.end_day));
  EXPECT_EQ(CALYEAR, m.year);
  EXPECT_EQ(NDLTDATE, static_cast<int>(m.step_dates.size()));
  EXPECT_EQ(DLTFLOOR, as_read(m.min_step));
  for (int i = 1; i <= NDLTDATE; ++i) {
    EXPECT_EQ(DLTDATE(i), as_read(m.step_dates[at(i)])) << "period " << i;
    EXPECT_EQ(DLTMAXT(i), as_read(m.max_steps[at(i)])) << "period " << i;
    EXPECT_EQ(DLTFRAC(i), as_read(m.step_fractions[at(i)])) << "period " << i;
  }

  // Cards 11, 13 to 16, 18 to 22: per waterbody
  for (int w = 1; w <= NWBOD; ++w) {
    SCOPED_TRACE("waterbody " + std::to_string(w));
    const WaterbodyInput& wb = m.waterbodies[at(w)];
    EXPECT_EQ(str(WBSW11A(w)), word(wb.diffusion_limit));
    EXPECT_EQ(str(WBSW11B(w)), word(wb.wave_limit));
    EXPECT_EQ(WBLAT(w), as_read(wb.latitude));
    EXPECT_EQ(WBLONG(w), as_read(wb.longitude));
    EXPECT_EQ(WBELBOT(w), as_read(wb.bottom_elevation));
    EXPECT_EQ(BRFIRST(w), L.brfirst[at(w)]);
    EXPECT_EQ(BRLAST(w), L.brlast[at(w)]);
    // AUTO_INT in the description stands for the first branch of the waterbody. With an explicit
    // number that number is expected: waterbody 3 of the three-waterbody shape starts at branch 6
    // but refers to 7.
    EXPECT_EQ(WBCARD6(w), wb.reference_branch == AUTO_INT ? L.brfirst[at(w)] : wb.reference_branch);
    EXPECT_EQ(WBTINIT(w), as_read(wb.initial_temperature));
    EXPECT_EQ(WBR14B(w), as_read(wb.initial_ice));
    EXPECT_EQ(str(WBWATERTYPE(w)), word(wb.water_type));
    EXPECT_EQ(str(WBSW15A(w)), word(wb.volume_balance));
    EXPECT_EQ(str(WBSW15B(w)), word(wb.heat_balance));
    EXPECT_EQ(str(WBSW15C(w)), word(wb.mass_balance));
    EXPECT_EQ(str(WBSW15D(w)), word(wb.inflow_density));
    EXPECT_EQ(str(WBSW15E(w)), word(wb.evaporation));
    EXPECT_EQ(str(WBPRECIPSW(w)), word(wb.precipitation));
    EXPECT_EQ(str(WBSW16A(w)), word(wb.wind_input));
    EXPECT_EQ(str(WBSW16B(w)), word(wb.inflow_input));
    EXPECT_EQ(str(WBSW16C(w)), word(wb.outflow_input));
    EXPECT_EQ(str(WBSW16D(w)), word(wb.radiation_input));
    EXPECT_EQ(str(WBSW18A(w)), word(wb.heat_exchange));
    EXPECT_EQ(str(WBSW18B(w)), word(wb.read_short_wave));
    EXPECT_EQ(str(WBSW18C(w)), word(wb.virtual_wind));
    EXPECT_EQ(str(WBSW18D(w)), word(wb.meteo_interpolate));
    EXPECT_EQ(str(WBSW18E(w)), word(wb.wind_fetch));
    EXPECT_EQ(WBR18F(w), as_read(wb.wind_a));
    EXPECT_EQ(WBR18G(w), as_read(wb.wind_b));
    EXPECT_EQ(WBR18H(w), as_read(wb.wind_c));
    EXPECT_EQ(WBR18I(w), as_read(wb.wind_height));
    EXPECT_EQ(str(WBSW19A(w)), word(wb.ice));
    EXPECT_EQ(str(WBSW19B(w)), word(wb.ice_detail));
    EXPECT_EQ(WBR19C(w), as_read(wb.ice_albedo));
    EXPECT_EQ(WBR19D(w), as_read(wb.ice_heat_transfer));
    EXPECT_EQ(WBR19E(w), as_read(wb.ice_absorbed));
    EXPECT_EQ(WBR19F(w), as_read(wb.ice_extinction));
    EXPECT_EQ(WBR19G(w), as_read(wb.ice_thickness_limit));
    EXPECT_EQ(WBR19H(w), as_read(wb.ice_temperature_limit));
    EXPECT_EQ(str(WBSCHEME(w)), word(wb.scheme));
    EXPECT_EQ(WBR20B(w), as_read(wb.implicit_weight));
    EXPECT_EQ(WBR21A(w), as_read(wb.horizontal_viscosity));
    EXPECT_EQ(WBR21B(w), as_read(wb.horizontal_diffusivity));
    EXPECT_EQ(WBR21C(w), as_read(wb.sediment_heat_coef));
    EXPECT_EQ(WBR21D(w), as_read(wb.sediment_temperature));
    EXPECT_EQ(WBR21E(w), as_read(wb.surface_friction));
    EXPECT_EQ(WBR21F(w), as_read(wb.sediment_sw_fraction));
    EXPECT_EQ(str(WBFRICTION(w)), word(wb.friction_word));
    EXPECT_EQ(str(WBCLOSURE(w)), word(wb.closure));
    EXPECT_EQ(str(WBWD22B(w)), word(wb.implicit_viscosity));
    EXPECT_EQ(WBR22C(w), as_read(wb.max_viscosity));
  }

  // Cards 12, 17, 23.1: per branch
  for (int b = 1; b <= NBRAN; ++b) {
    SCOPED_TRACE("branch " + std::to_string(b));
    const BranchInput& br = m.branches[at(b)];
    EXPECT_EQ(USEG(b), L.useg[at(b)]);
    EXPECT_EQ(DSEG(b), L.dseg[at(b)]);
    EXPECT_EQ(BRCARD3(b), br.upstream);
    EXPECT_EQ(BRCARD4(b), br.downstream);
    EXPECT_EQ(BRCARD5(b), br.card5);
    EXPECT_EQ(BRCARD6(b), br.card6);
    EXPECT_EQ(NLAYMIN(b), br.min_layers);
    EXPECT_EQ(BRSLOPE(b), as_read(br.slope));
    EXPECT_EQ(str(BRSW17A(b)), word(br.inflow_interpolate));
    EXPECT_EQ(str(BRSW17B(b)), word(br.distributed_interpolate));
    EXPECT_EQ(str(BRSW17C(b)), word(br.head_interpolate));
    // This has to be an ASSERT, since the loop below uses the count read from the file to index
    // the description's list; a count that is too large would run past its end.
    ASSERT_EQ(NSTRBR(b), static_cast<int>(br.structures.size()));
    for (int j = 1; j <= NSTRBR(b); ++j) {
      SCOPED_TRACE("structure " + std::to_string(j));
      const OutletStructure& s = br.structures[at(j)];
      // Structure first, branch second in these two-dimensional arrays. A branch without
      // structures skips the loop.
      EXPECT_EQ(str(STRINTPW(j, b)), word(s.interpolate));
      EXPECT_EQ(STRKTOPIN(j, b), s.ktop);
      EXPECT_EQ(STRKBOTIN(j, b), s.kbot);
      EXPECT_EQ(str(STRSINKIN(j, b)), word(s.sink));
      EXPECT_EQ(STRELEVIN(j, b), as_read(s.elevation));
      EXPECT_EQ(STRWIDTHIN(j, b), as_read(s.width));
    }
  }

  // Cards 24 to 26
  for (int i = 1; i <= NPIPE; ++i) {
    SCOPED_TRACE("pipe " + std::to_string(i));
    const Pipe& p = m.pipes[at(i)];
    EXPECT_EQ(PIPEUSEG(i), p.useg);
    EXPECT_EQ(PIPEDSEG(i), p.dseg);
    EXPECT_EQ(PIPEEUP(i), as_read(p.eup));
    EXPECT_EQ(PIPEEDN(i), as_read(p.edn));
    EXPECT_EQ(PIPEDIAM(i), as_read(p.diameter));
    EXPECT_EQ(PIPELEN(i), as_read(p.length));
    EXPECT_EQ(PIPEFRIC(i), as_read(p.friction));
    EXPECT_EQ(PIPELOSS(i), as_read(p.loss));
    EXPECT_EQ(str(PIPEDIR(i)), word(p.direction));
    expect_end_spec(p.up, PIPEUPPLACE, PIPEUPETOP, PIPEUPEBOT, PIPEUPKTOP, PIPEUPKBOT, i);
    expect_end_spec(p.down, PIPEDNPLACE, PIPEDNETOP, PIPEDNEBOT, PIPEDNKTOP, PIPEDNKBOT, i);
  }
  // Cards 27 to 30
  for (int i = 1; i <= NSPILL; ++i) {
    SCOPED_TRACE("spillway " + std::to_string(i));
    const Spillway& s = m.spillways[at(i)];
    EXPECT_EQ(SPILLUSEG(i), s.useg);
    EXPECT_EQ(SPILLDSEG(i), s.dseg);
    EXPECT_EQ(SPILLCREST(i), as_read(s.crest));
    EXPECT_EQ(SPILLFCOEF(i), as_read(s.free_coef));
    EXPECT_EQ(SPILLFEXP(i), as_read(s.free_exp));
    EXPECT_EQ(SPILLSCOEF(i), as_read(s.sub_coef));
    EXPECT_EQ(SPILLSEXP(i), as_read(s.sub_exp));
    EXPECT_EQ(str(SPILLDIR(i)), word(s.direction));
    expect_end_spec(s.up, SPILLUPPLACE, SPILLUPETOP, SPILLUPEBOT, SPILLUPKTOP, SPILLUPKBOT, i);
    expect_end_spec(s.down, SPILLDNPLACE, SPILLDNETOP, SPILLDNEBOT, SPILLDNKTOP, SPILLDNKBOT,
                    i);
    EXPECT_EQ(str(SPILLGASW(i)), word(s.gas.word));
    EXPECT_EQ(SPILLGASEQN(i), s.gas.equation);
    EXPECT_EQ(SPILLGASA(i), as_read(s.gas.a));
    EXPECT_EQ(SPILLGASB(i), as_read(s.gas.b));
    EXPECT_EQ(SPILLGASC(i), as_read(s.gas.c));
  }
  // Cards 31 to 35
  for (int i = 1; i <= NGATE; ++i) {
    SCOPED_TRACE("gate " + std::to_string(i));
    const Gate& g = m.gates[at(i)];
    EXPECT_EQ(GATEUSEG(i), g.useg);
    EXPECT_EQ(GATEDSEG(i), g.dseg);
    EXPECT_EQ(GATECREST(i), as_read(g.crest));
    EXPECT_EQ(GATEFCOEF(i), as_read(g.free_coef));
    EXPECT_EQ(GATEFHEXP(i), as_read(g.free_head_exp));
    EXPECT_EQ(GATEFOEXP(i), as_read(g.free_open_exp));
    EXPECT_EQ(GATESCOEF(i), as_read(g.sub_coef));
    EXPECT_EQ(GATESHEXP(i), as_read(g.sub_head_exp));
    EXPECT_EQ(GATESOEXP(i), as_read(g.sub_open_exp));
    EXPECT_EQ(str(GATEDIR(i)), word(g.direction));
    EXPECT_EQ(GATEWFCOEF(i), as_read(g.weir_free_coef));
    EXPECT_EQ(GATEWFEXP(i), as_read(g.weir_free_exp));
    EXPECT_EQ(GATEWSCOEF(i), as_read(g.weir_sub_coef));
    EXPECT_EQ(GATEWSEXP(i), as_read(g.weir_sub_exp));
    EXPECT_EQ(str(GATEMODE(i)), word(g.mode));
    expect_end_spec(g.up, GATEUPPLACE, GATEUPETOP, GATEUPEBOT, GATEUPKTOP, GATEUPKBOT, i);
    expect_end_spec(g.down, GATEDNPLACE, GATEDNETOP, GATEDNEBOT, GATEDNKTOP, GATEDNKBOT, i);
    EXPECT_EQ(str(GATEGASW(i)), word(g.gas.word));
    EXPECT_EQ(GATEGASEQN(i), g.gas.equation);
    EXPECT_EQ(GATEGASA(i), as_read(g.gas.a));
    EXPECT_EQ(GATEGASB(i), as_read(g.gas.b));
    EXPECT_EQ(GATEGASC(i), as_read(g.gas.c));
  }
  // Cards 36, 37
  for (int i = 1; i <= NPUMP; ++i) {
    SCOPED_TRACE("pump " + std::to_string(i));
    const Pump& p = m.pumps[at(i)];
    EXPECT_EQ(PUMPUSEG(i), p.useg);
    EXPECT_EQ(PUMPDSEG(i), p.dseg);
    EXPECT_EQ(PUMPELEV(i), as_read(p.elevation));
    EXPECT_EQ(PUMPSTART(i), as_read(p.start));
    EXPECT_EQ(PUMPEND(i), as_read(p.end));
    EXPECT_EQ(PUMPEON(i), as_read(p.elevation_on));
    EXPECT_EQ(PUMPEOFF(i), as_read(p.elevation_off));
    EXPECT_EQ(PUMPFLOW(i), as_read(p.flow));
    EXPECT_EQ(str(PUMPDIR(i)), word(p.direction));
    EXPECT_EQ(str(PUMPPLACE(i)), word(p.placement));
    EXPECT_EQ(PUMPETOP(i), as_read(p.etop));
    EXPECT_EQ(PUMPEBOT(i), as_read(p.ebot));
    EXPECT_EQ(PUMPKTOP(i), p.ktop);
    EXPECT_EQ(PUMPKBOT(i), p.kbot);
  }
  // Cards 38 to 40
  for (int i = 1; i <= NINWR; ++i) {
    EXPECT_EQ(BARSEG(i), m.barriers[at(i)].segment) << "barrier " << i;
    EXPECT_EQ(BARKTOP(i), m.barriers[at(i)].ktop) << "barrier " << i;
    EXPECT_EQ(BARKBOT(i), m.barriers[at(i)].kbot) << "barrier " << i;
  }
  // Cards 41 to 53
  for (int i = 1; i <= NWDRAW; ++i) {
    SCOPED_TRACE("withdrawal " + std::to_string(i));
    const Withdrawal& d = m.withdrawals[at(i)];
    EXPECT_EQ(str(WDINTPW(i)), word(d.interpolate));
    EXPECT_EQ(str(WDELTYPE(i)), word(d.elevation_type));
    EXPECT_EQ(str(WDSINK(i)), word(d.sink));
    EXPECT_EQ(WDWIDTH(i), as_read(d.width));
    EXPECT_EQ(WDDEPTH(i), as_read(d.depth));
    EXPECT_EQ(WDGROUP(i), d.group);
    EXPECT_EQ(WDQLIM(i), as_read(d.flow_limit));
    EXPECT_EQ(WDPRIOR(i), d.priority);
    EXPECT_EQ(IWD(i), d.segment);
    EXPECT_EQ(EWD(i), as_read(d.elevation));
    EXPECT_EQ(WDEMIN(i), as_read(d.min_elevation));
    EXPECT_EQ(WDKTOP(i), d.ktop);
    EXPECT_EQ(WDKBOT(i), d.kbot);
  }
  // Cards 54 to 57
  EXPECT_EQ(str(BLENDWORD), word(m.blend_word));
  // The count comes from the file (card 54), not from MXDATES, which is only its upper limit.
  EXPECT_EQ(NBLENDT, static_cast<int>(m.blend_times.size()));
  for (int i = 1; i <= NBLENDT; ++i) EXPECT_EQ(BLENDTIMES(i), as_read(m.blend_times[at(i)]));
  EXPECT_EQ(str(AVOIDWORD), word(m.avoid_word));
  // Stops here on a wrong count, because the loop below indexes the description's rules with it.
  ASSERT_EQ(NAVRULE, static_cast<int>(m.avoidance_rules.size()));
  // The avoidance arrays must have exactly one entry per rule, including the two that no field of
  // the description fills.
  for (const auto* a : {&AVVAR, &AVMINMAX, &AVKIND}) EXPECT_EQ(a->size(), NAVRULE);
  EXPECT_EQ(AVINDEX.size(), NAVRULE);
  EXPECT_EQ(AVLIMIT.size(), NAVRULE);
  EXPECT_EQ(AVGROUP.size(), NAVRULE);
  for (int i = 1; i <= NAVRULE; ++i) {
    const AvoidanceRule& a = m.avoidance_rules[at(i)];
    EXPECT_EQ(str(AVVAR(i)), word(a.quantity));
    EXPECT_EQ(str(AVMINMAX(i)), word(a.minmax));
    EXPECT_EQ(AVLIMIT(i), as_read(a.limit));
    EXPECT_EQ(AVGROUP(i), a.group);
    // AVINDEX and AVKIND have no counterpart in the description, so after reading they must still
    // be zero and blank.
    EXPECT_EQ(AVINDEX(i), 0);
    EXPECT_EQ(str(AVKIND(i)), std::string(8, ' '));
  }
  // Cards 58 to 62; the slots after NTRIB stay zero
  for (int i = 1; i <= NTRIB; ++i) {
    SCOPED_TRACE("tributary " + std::to_string(i));
    const Tributary& t = m.tributaries[at(i)];
    EXPECT_EQ(str(TRPLACE(i)), word(t.placement));
    EXPECT_EQ(str(TRINTPW(i)), word(t.interpolate));
    EXPECT_EQ(ITR(i), t.segment);
    EXPECT_EQ(TRETOP(i), as_read(t.etop));
    EXPECT_EQ(TREBOT(i), as_read(t.ebot));
  }
  // These are the slots for gates, spillways, pipes and pumps, 3 to 8 in the "structures" shape.
  // Reading the tributary cards must not spill into them.
  for (int i = NTRIB + 1; i <= NSINKA; ++i) {
    EXPECT_EQ(ITR(i), 0);
    EXPECT_EQ(TRETOP(i), 0.0);
    EXPECT_EQ(TREBOT(i), 0.0);
  }
}

// ---------------------------------------------------------------------------
// Valid files

TEST_F(ControlFile, EveryShapeReadsBackPlainAndPoisoned) {
  // Each shape is read twice with the same expectations, so poisoning the file must not change the
  // resulting state.
  for (const Shape& shape : shapes()) {
    for (bool poisoned : {false, true}) {
      SCOPED_TRACE(std::string(shape.name) + (poisoned ? ", poisoned" : ", plain"));
      ModelInput m = shape.make();
      m.poisoned = poisoned;
      std::optional<FatalError> e = read(control_file(m), shape.name);
      // After a fatal end the state would be only partly filled and each comparison would add
      // noise, so the test stops with the report.
      ASSERT_FALSE(e) << e->report();
      // Meaningful because read() leaves units alone on success: it is the reader that must have
      // closed its file.
      EXPECT_FALSE(unit_open(kControlFileUnit));
      expect_model_state(m);
    }
  }
}

TEST_F(ControlFile, TitleLayoutAndStartTime) {
  ModelInput m = group_shape();  // NGENC 2, NSSG 1, NALG 3, NEPIG 3, NCBODG 2
  // Structures are added to the group shape so that the slot counts at the end of this test have
  // several terms.
  m.tributaries.assign(2, Tributary{});
  m.withdrawals.assign(1, Withdrawal{});
  m.gates.assign(1, Gate{});
  m.pumps.assign(2, Pump{});
  m.title = {"Run title, line 1", "", std::string(72, 'x')};
  InputFile f = control_file(m);
  const int t4 = f.data_line("1", 4);
  // The eight stars stand where the label goes and are dropped. "fourth" and 66 blanks fill
  // columns 9 to 80, that is 72 characters, and the text after them must not reach the state.
  f.line(t4) = std::string(8, '*') + "fourth" + std::string(66, ' ') + "IGNORED BEYOND 80";
  ::setenv("VELDRA_FIXED_CPU_SECONDS", "12.5", 1);
  // The environment variable is set around this read alone and removed before the first assertion,
  // so a failing test cannot leave it behind for others.
  std::optional<FatalError> e = read(f, "title");
  ::unsetenv("VELDRA_FIXED_CPU_SECONDS");
  ASSERT_FALSE(e) << e->report();

  EXPECT_EQ(CPUSTART, 12.5);
  // Seventeen characters and 55 blanks make up the full 72.
  EXPECT_EQ(str(HEADLN(1)), "Run title, line 1" + std::string(55, ' '));
  EXPECT_EQ(str(HEADLN(2)), std::string(72, ' '));
  EXPECT_EQ(str(HEADLN(3)), std::string(72, 'x'));
  EXPECT_EQ(str(HEADLN(4)), "fourth" + std::string(66, ' '));
  EXPECT_EQ(str(HEADLN(11)), std::string(72, ' '));

  // Positions by the closed forms of the layout, with NGENC 2, NSSG 1,
  // NCBODG 2, NALG 3.
  EXPECT_EQ(CIXGENN, 3);
  // Positions simply count on from group to group. The 2 generic constituents end at 3, the single
  // solids group takes 4, and ten fixed constituents take 5 to 14. The 2 CBOD groups then follow
  // at 15 and 16, the 3 algal groups at 17 to 19, and four fixed ones at 20 to 23.
  EXPECT_EQ(CIXSS1, 4);
  EXPECT_EQ(CIXSSN, 4);
  EXPECT_EQ(CIXPO4, 5);
  EXPECT_EQ(CIXNH4, 6);
  EXPECT_EQ(CIXNO3, 7);
  EXPECT_EQ(CIXDSI, 8);
  EXPECT_EQ(CIXPBSI, 9);
  EXPECT_EQ(CIXFE, 10);
  EXPECT_EQ(CIXLDOM, 11);
  EXPECT_EQ(CIXRDOM, 12);
  EXPECT_EQ(CIXLPOM, 13);
  EXPECT_EQ(CIXRPOM, 14);
  EXPECT_EQ(CIXCBOD1, 15);
  EXPECT_EQ(CIXCBODN, 16);
  EXPECT_EQ(CIXALG1, 17);
  EXPECT_EQ(CIXALGN, 19);
  EXPECT_EQ(CIXDO, 20);
  EXPECT_EQ(CIXTIC, 21);
  EXPECT_EQ(CIXALK, 22);
  EXPECT_EQ(CIXZOO, 23);
  EXPECT_EQ(NCONST, 23);
  // The three epiphyton groups are counted apart: they take no constituent position, so NCONST
  // above stays at 23.
  EXPECT_EQ(NEPIM, 3);
  EXPECT_EQ(NSINKA, 5);  // 2 tributaries + 1 gate + 2 pumps
  EXPECT_EQ(NSINKB, 4);  // 1 withdrawal + 1 gate + 2 pumps
}

// Fields as the card tables define them: an F8.3 slope without a decimal
// point in thousandths, a blank numeric field 0, a short line's missing
// fields 0 or blank words, words exactly as written.
TEST_F(ControlFile, FieldKindsOfTheRunCards) {
  ModelInput m = model_with(1, 2, 4, 10);
  m.branches[1].card6 = 7;  // blanked below
  InputFile f = control_file(m);
  const int b1 = f.data_line("12", 1);
  const int b2 = f.data_line("12", 2);
  // Three implied decimals turn 25 into 25 / 1000 = 0.025. On the next line the written decimal
  // point takes over, and 0.25 stays 0.25.
  f.replace_field(b1, 8, "      25");
  f.replace_field(b2, 8, "    0.25");
  // The description put 7 in this field, so a result of 0 can only come from the blanks.
  f.replace_field(b2, 6, "        ");
  const int w11 = f.data_line("11", 1);
  // Keeps the 8-column label and adds one field, 16 columns in all. The word is lower case and
  // left-justified to show that neither is altered.
  f.line(w11) = f.line(w11).substr(0, 8) + "on      ";  // field 2 beyond the line's end
  const int w21 = f.data_line("21", 1);
  // Field n ends at column 8 + 8n, so 24 columns keep the label and fields 1 and 2.
  f.line(w21) = f.line(w21).substr(0, 8 + 8 * 2);  // fields 3 to 7 beyond the end
  std::optional<FatalError> e = read(f, "fields");
  ASSERT_FALSE(e) << e->report();
  EXPECT_EQ(BRSLOPE(1), 0.025);
  EXPECT_EQ(BRSLOPE(2), 0.25);
  EXPECT_EQ(BRCARD6(2), 0);
  EXPECT_EQ(str(WBSW11A(1)), "on      ");
  EXPECT_EQ(str(WBSW11B(1)), "        ");
  // A field before the cut is still read normally; the ones checked below lie beyond it.
  EXPECT_EQ(WBR21A(1), round_for_field(m.waterbodies[0].horizontal_viscosity));
  EXPECT_EQ(WBR21C(1), 0.0);
  EXPECT_EQ(WBR21F(1), 0.0);
  EXPECT_EQ(str(WBFRICTION(1)), "        ");
}

// ---------------------------------------------------------------------------
// Early ends and unreadable fields

struct Cut {
  // One way to cut a file short, and the report it must lead to.
  const char* shape;
  const char* card_id;  // builder's card id
  int data_line;        // the line that is missing: data line k, or 0 for the card's first header line
  // The number that the report gives. It differs from the builder's id for lists such as "23.2",
  // which are reported as card 23.
  int card;
  const char* item;
};

// Looks a shape up by name and returns a new description of it.
ModelInput shape_named(const std::string& name) {
  for (const Shape& s : shapes())
    if (name == s.name) return s.make();
  // A misspelt name in a table fails the test but does not abort it: the default model is
  // returned, and the remaining cases still run.
  ADD_FAILURE() << "no shape " << name;
  return ModelInput{};
}

TEST_F(ControlFile, FileCutShortIsAFatalEndNamingCardAndItem) {
  const std::vector<Cut> cuts = {
      {"minimal", "1", 5, 1, "title line 5"},
      {"minimal", "2", 0, 2, ""},
      {"minimal", "7", 1, 7, ""},
      {"ten_periods", "9", 2, 9, "period 10"},
      {"three_waterbodies", "12", 3, 12, "branch 3"},
      {"three_waterbodies", "22", 3, 22, "waterbody 3"},
      {"structures", "23.2", 1, 23, "branch 1"},
      {"structures", "23.4", 3, 23, "branch 2, structure 10"},
      {"structures", "33", 2, 33, "gate 2"},
      {"structures", "39", 2, 39, "barrier 10"},
      {"structures", "46", 1, 46, "withdrawal 1"},
      {"structures", "57", 2, 57, "rule 2"},
      {"structures", "62", 1, 62, "tributary 1"},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(std::string(c.shape) + " card " + c.card_id);
    InputFile f = control_file(shape_named(c.shape));
    const int missing = c.data_line > 0 ? f.data_line(c.card_id, c.data_line)
                                        : f.card(c.card_id).first;
    while (f.line_count() >= missing) f.remove_last_line();
    std::optional<FatalError> e = read(f, std::string("cut_") + c.card_id);
    // Must hold before the optional is used in the lines below.
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->status(), 1);
    EXPECT_EQ(e->report(), report_at(missing, c.card, c.item) + "unexpected end of file (the file has " +
                               std::to_string(missing - 1) + " lines)");
  }
}

// One unreadable field: where it goes, the text to write there, and the report expected.
struct BadField {
  const char* shape;
  const char* card_id;
  int data_line;
  int field;
  const char* text;
  int card;
  const char* item;
  const char* what;
};

TEST_F(ControlFile, UnreadableFieldIsAFatalEndNamingCardItemAndColumns) {
  // Field n covers columns 8n + 1 to 8n + 8, so field 2 is 17-24 and field 9 is 73-80. What the
  // item means depends on the card: in "44" field 2 is withdrawal 2, while in "57" the line itself
  // is rule 1 and field 3 only its limit. NaN and infinity are refused as not being numbers, and
  // 1e999 because it exceeds the range of a double.
  const std::vector<BadField> cases = {
      {"minimal", "3", 1, 2, "      1x", 3, "", "columns 17-24: expected an integer, found \"1x\""},
      {"minimal", "6", 1, 1, "     NaN", 6, "", "columns 9-16: expected a number, found \"NaN\""},
      {"minimal", "6", 1, 2, "    -Inf", 6, "", "columns 17-24: expected a number, found \"-Inf\""},
      {"ten_periods", "9", 2, 1, "   1.0.0", 9, "period 10",
       "columns 9-16: expected a number, found \"1.0.0\""},
      {"three_waterbodies", "12", 2, 8, "     abc", 12, "branch 2",
       "columns 65-72: expected a number, found \"abc\""},
      {"three_waterbodies", "13", 3, 4, "     two", 13, "waterbody 3",
       "columns 33-40: expected an integer, found \"two\""},
      {"structures", "23.3", 3, 1, "       k", 23, "branch 2, structure 10",
       "columns 9-16: expected an integer, found \"k\""},
      {"structures", "31", 2, 9, "   1e999", 31, "gate 2",
       "columns 73-80: the number \"1e999\" is too large"},
      {"structures", "44", 1, 2, "       w", 44, "withdrawal 2",
       "columns 17-24: expected a number, found \"w\""},
      {"structures", "57", 1, 3, "     lim", 57, "rule 1",
       "columns 25-32: expected a number, found \"lim\""},
  };
  for (const BadField& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " card " + c.card_id);
    InputFile f = control_file(shape_named(c.shape));
    const int line = f.data_line(c.card_id, c.data_line);
    // Only this field changes, so the rest of the file stays valid and the report must be about
    // it.
    f.replace_field(line, c.field, c.text);
    std::optional<FatalError> e = read(f, std::string("field_") + c.card_id);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->status(), 1);
    EXPECT_EQ(e->report(), report_at(line, c.card, c.item) + c.what);
  }
}

// ---------------------------------------------------------------------------
// Refused values

struct Refusal {
  // One value that can be read but is not allowed. The edit is applied to the data line named by
  // the card id, and the same line number is expected in the report.
  const char* name;
  const char* shape;
  const char* card_id;  // card whose data line holds the value
  int data_line;
  std::function<void(InputFile&, int line)> edit;
  int card;
  const char* item;
  const char* what;  // the start of the report's text
};

// Makes an edit for the table. The lambda captures by value because it runs long after this call
// has returned, when its parameters no longer exist.
std::function<void(InputFile&, int)> set_int(int field, int v) {
  return [=](InputFile& f, int line) { f.set_int(line, field, v); };
}
// Counterpart for real fields. Reports show the value in short form, so -1.0 written here appears
// as -1 in the expected text.
std::function<void(InputFile&, int)> set_real(int field, double v) {
  return [=](InputFile& f, int line) { f.set_real(line, field, v); };
}

TEST_F(ControlFile, RefusedValuesNameCardItemAndValue) {
  // The numbers follow from the shapes, so a change to a shape has to be carried over here.
  // Example: branch 1 of the three-waterbody shape ends with boundary segment 6. Moving USEG of
  // branch 2 from 8 to 7 puts its own boundary at 6 as well, and the two overlap.
  const std::vector<Refusal> cases = {
      // Counts of cards 2 to 5
      {"negative NWBOD", "minimal", "2", 1, set_int(1, -1), 2, "", "NWBOD = -1: a count cannot be negative"},
      {"negative NPUMP", "minimal", "3", 1, set_int(8, -2), 3, "", "NPUMP = -2: a count cannot be negative"},
      {"negative NCBODG", "minimal", "4", 1, set_int(5, -1), 4, "", "NCBODG = -1: a count cannot be negative"},
      {"MXDATES 0", "minimal", "5", 1, set_int(1, 0), 5, "", "MXDATES = 0: the date lists need at least one entry"},
      // Time-step schedule
      {"NDLTDATE above MXDATES", "minimal", "7", 1, set_int(1, 2), 7, "", "NDLTDATE = 2 exceeds MXDATES = 1"},
      {"NDLTDATE 0", "minimal", "7", 1, set_int(1, 0), 7, "",
       "NDLTDATE = 0: the time-step schedule needs at least one period"},
      {"NDLTDATE negative", "minimal", "7", 1, set_int(1, -3), 7, "",
       "NDLTDATE = -3: the time-step schedule needs at least one period"},
      {"DLTFLOOR 0", "minimal", "7", 1, set_real(2, 0.0), 7, "", "DLTFLOOR = 0: the smallest time step must be greater than 0"},
      {"DLTFLOOR negative", "minimal", "7", 1, set_real(2, -1.0), 7, "", "DLTFLOOR = -1: "},
      {"DLTMAXT 0", "ten_periods", "9", 2, set_real(1, 0.0), 9, "period 10",
       "DLTMAXT = 0: the largest time step of a period must be greater than 0"},
      {"DLTFRAC 0", "ten_periods", "10", 1, set_real(3, 0.0), 10, "period 3", "DLTFRAC = 0: "},
      {"DLTFRAC above 1", "ten_periods", "10", 1, set_real(9, 1.5), 10, "period 9",
       "DLTFRAC = 1.5: the time-step fraction of a period must be greater than 0 and at most 1"},
      // Branches (card 12); three-waterbody shape: branch 1 2..5, branch 2 8..12
      {"USEG 1", "three_waterbodies", "12", 1, set_int(1, 1), 12, "branch 1", "USEG = 1 is not a segment that can be active (2 to NSEG - 1 = "},
      {"DSEG NSEG", "minimal", "12", 1, set_int(2, 12), 12, "branch 1", "DSEG = 12 is not a segment that can be active (2 to NSEG - 1 = 11)"},
      {"DSEG 1", "minimal", "12", 1, set_int(2, 1), 12, "branch 1", "DSEG = 1 is not a segment"},
      {"DSEG below USEG", "three_waterbodies", "12", 2, set_int(2, 7), 12, "branch 2", "DSEG = 7 is less than USEG = 8"},
      {"overlapping branches", "three_waterbodies", "12", 2, set_int(1, 7), 12, "branch 2",
       "USEG = 7: the branch's segments 6 to 13 (boundary segments included) must follow those of branch 1, which end at segment 6"},
      {"BRCARD3 beyond NSEG", "minimal", "12", 1, set_int(3, 13), 12, "branch 1", "BRCARD3 = 13 is neither 0, -1 nor a segment"},
      {"BRCARD3 below -NSEG", "minimal", "12", 1, set_int(3, -13), 12, "branch 1", "BRCARD3 = -13 is neither"},
      {"BRCARD4 -2", "minimal", "12", 1, set_int(4, -2), 12, "branch 1", "BRCARD4 = -2 is neither 0, -1 nor a segment of the grid (1 to NSEG = 12)"},
      {"NLAYMIN 0", "three_waterbodies", "12", 2, set_int(7, 0), 12, "branch 2",
       "NLAYMIN = 0: an active segment must hold at least 1 layer"},
      {"NLAYMIN negative", "minimal", "12", 1, set_int(7, -2), 12, "branch 1", "NLAYMIN = -2: "},
      // Waterbodies (card 13): branches 1-2, 3-5, 6-7
      {"BRFIRST 0", "minimal", "13", 1, set_int(4, 0), 13, "waterbody 1", "BRFIRST = 0: the waterbody must start at branch 1"},
      {"waterbody 2 not after waterbody 1", "three_waterbodies", "13", 2, set_int(4, 4), 13, "waterbody 2",
       "BRFIRST = 4: the waterbody must start at branch 3 (the branch after the last of waterbody 1)"},
      {"BRLAST before BRFIRST", "three_waterbodies", "13", 2, set_int(5, 2), 13, "waterbody 2", "BRLAST = 2 is not a branch from BRFIRST = 3 to NBRAN = 7"},
      {"BRLAST beyond NBRAN", "three_waterbodies", "13", 3, set_int(5, 8), 13, "waterbody 3", "BRLAST = 8 is not a branch"},
      {"last waterbody short", "three_waterbodies", "13", 3, set_int(5, 6), 13, "waterbody 3",
       "BRLAST = 6: the last waterbody must end at the last branch (NBRAN = 7)"},
      {"WBCARD6 outside", "three_waterbodies", "13", 2, set_int(6, 6), 13, "waterbody 2", "WBCARD6 = 6 is not a branch of the waterbody (3 to 5)"},
      // Coefficients of the hydrodynamics (cards 18, 21, 22)
      {"WBR18H negative", "minimal", "18", 1, set_real(8, -0.5), 18, "waterbody 1",
       "WBR18H = -0.5: the exponent of the wind function cannot be negative"},
      {"WBR21A negative", "minimal", "21", 1, set_real(1, -1.0), 21, "waterbody 1",
       "WBR21A = -1: the longitudinal eddy viscosity cannot be negative"},
      {"WBR21B negative", "three_waterbodies", "21", 2, set_real(2, -0.1), 21, "waterbody 2",
       "WBR21B = -0.1: the longitudinal eddy diffusivity cannot be negative"},
      {"WBR22C 0", "minimal", "22", 1, set_real(3, 0.0), 22, "waterbody 1",
       "WBR22C = 0: the largest vertical eddy viscosity must be greater than 0"},
      {"WBR22C negative", "three_waterbodies", "22", 3, set_real(3, -1.0), 22, "waterbody 3",
       "WBR22C = -1: the largest vertical eddy viscosity must be greater than 0"},
      // Structures (NSEG 21, NLAY 14, MXBSTR 10)
      {"NSTRBR above MXBSTR", "structures", "23.1", 1, set_int(1, 11), 23, "branch 1", "NSTRBR = 11 exceeds MXBSTR = 10"},
      {"STRKTOPIN 0", "structures", "23.3", 3, set_int(1, 0), 23, "branch 2, structure 10", "STRKTOPIN = 0 is not a layer of the grid (1 to NLAY = 14)"},
      {"STRKBOTIN above NLAY", "structures", "23.4", 2, set_int(4, 15), 23, "branch 2, structure 4", "STRKBOTIN = 15 is not a layer"},
      {"PIPEUSEG 0", "structures", "24", 1, set_int(1, 0), 24, "pipe 1", "PIPEUSEG = 0 is not a segment of the grid (1 to NSEG = 21)"},
      {"PIPEDSEG beyond", "structures", "24", 2, set_int(2, 22), 24, "pipe 2", "PIPEDSEG = 22 is neither 0 (none) nor a segment of the grid (1 to NSEG = 21)"},
      {"PIPEUPKTOP 0", "structures", "25", 2, set_int(4, 0), 25, "pipe 2", "PIPEUPKTOP = 0 is not a layer"},
      {"PIPEDNKBOT beyond", "structures", "26", 1, set_int(5, 15), 26, "pipe 1", "PIPEDNKBOT = 15 is not a layer"},
      {"SPILLUSEG beyond", "structures", "27", 1, set_int(1, 22), 27, "spillway 1", "SPILLUSEG = 22 is not a segment"},
      {"SPILLDNKTOP 0", "structures", "29", 1, set_int(4, 0), 29, "spillway 1", "SPILLDNKTOP = 0 is not a layer"},
      {"GATEDSEG negative", "structures", "31", 2, set_int(2, -1), 31, "gate 2", "GATEDSEG = -1 is neither 0 (none)"},
      {"GATEUPKBOT beyond", "structures", "33", 1, set_int(5, 15), 33, "gate 1", "GATEUPKBOT = 15 is not a layer"},
      {"PUMPUSEG 0", "structures", "36", 1, set_int(1, 0), 36, "pump 1", "PUMPUSEG = 0 is not a segment"},
      {"PUMPKBOT 0", "structures", "37", 1, set_int(5, 0), 37, "pump 1", "PUMPKBOT = 0 is not a layer"},
      {"BARSEG beyond", "structures", "38", 2, set_int(1, 22), 38, "barrier 10", "BARSEG = 22 is not a segment"},
      {"BARKBOT 0", "structures", "40", 1, set_int(2, 0), 40, "barrier 2", "BARKBOT = 0 is not a layer"},
      {"WDGROUP 0", "structures", "46", 1, set_int(2, 0), 46, "withdrawal 2", "WDGROUP = 0 is not a blending group (1 to NWDRAW = 3)"},
      {"WDGROUP beyond", "structures", "46", 1, set_int(3, 4), 46, "withdrawal 3", "WDGROUP = 4 is not a blending group"},
      {"IWD 0", "structures", "49", 1, set_int(1, 0), 49, "withdrawal 1", "IWD = 0 is not a segment"},
      {"WDKTOP beyond", "structures", "52", 1, set_int(3, 15), 52, "withdrawal 3", "WDKTOP = 15 is not a layer"},
      {"WDKBOT 0", "structures", "53", 1, set_int(1, 0), 53, "withdrawal 1", "WDKBOT = 0 is not a layer"},
      {"NBLENDT above MXDATES", "structures", "54", 1, set_int(2, 3), 54, "", "NBLENDT = 3 exceeds MXDATES = 2"},
      {"ITR beyond", "structures", "60", 1, set_int(2, 22), 60, "tributary 2", "ITR = 22 is not a segment"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    InputFile f = control_file(shape_named(c.shape));
    const int line = f.data_line(c.card_id, c.data_line);
    c.edit(f, line);
    std::optional<FatalError> e = read(f, "refusal");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->status(), 1);
    const std::string expected = report_at(line, c.card, c.item) + c.what;
    // Only the start of the report is compared, so a case may stop where the text becomes long.
    // substr cuts off at the end of a shorter report, which then simply fails to match; the full
    // report is printed on failure.
    EXPECT_EQ(std::string(e->report()).substr(0, expected.size()), expected) << e->report();
  }
}

// A model beyond the memory limit is refused before any of it is allocated,
// naming the counts whose lowering alone would make it fit; one within the
// limit is read.
TEST_F(ControlFile, ModelsBeyondTheMemoryLimitAreRefusedNamingTheirCounts) {
  // One billion bytes, which the report shows as 1.00 GB, so it counts in powers of ten.
  const ScopedEnv limit("VELDRA_MEMORY_LIMIT", "1000000000");
  InputFile f = control_file(shape_named("minimal"));
  // Shows first that the limit lets a small model through; otherwise the refusal below would prove
  // little.
  EXPECT_FALSE(read(f, "memory_fits").has_value());
  const int line = f.data_line("2");
  // 120000 by 120000 is 14.4 billion cells, so a single array of 8-byte numbers over the grid
  // would need 115.2 GB. Lowering either count alone would be enough, which is why the report has
  // to name both.
  f.set_int(line, 3, 120000);  // NSEG
  f.set_int(line, 4, 120000);  // NLAY
  // The first read allocated this array. Without the release it would still be there, and the
  // final check could not tell whether the second read had allocated anything.
  CONC.release();
  std::optional<FatalError> e = read(f, "memory_beyond");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->status(), 1);
  const std::string expected =
      report_at(line, 2, "") + "NSEG = 120000 and NLAY = 120000: the model needs ";
  EXPECT_EQ(std::string(e->report()).substr(0, expected.size()), expected) << e->report();
  // The exact amount needed is left open, so adding an array to the model does not break this
  // test; only its unit and the limit are checked.
  EXPECT_NE(std::string(e->report()).find(" TB, VELDRA_MEMORY_LIMIT allows 1.00 GB"),
            std::string::npos)
      << e->report();
  EXPECT_TRUE(CONC.empty());  // nothing was allocated
}

// Values at the edges of their ranges are accepted.
TEST_F(ControlFile, ValuesAtTheEdgesOfTheirRangesAreAccepted) {
  ModelInput m = structure_shape();
  // The two connection fields differ in range: this one may go down to -NSEG, while in the field
  // for the downstream end -2 is already refused.
  m.branches[0].upstream = -21;  // -NSEG: the outflow of the branch ending there
  // First and last layer of the grid, as this shape has 14 layers. Barriers 1 and 2 do the same
  // for segments 1 and 21.
  m.pipes[0].up.ktop = 1;
  m.pipes[0].up.kbot = 14;
  m.barriers[0].segment = 1;
  m.barriers[1].segment = 21;
  // The highest group allowed, equal to the number of withdrawals. Groups need not be numbered
  // without gaps or in order.
  m.withdrawals[0].group = 3;
  m.blend_times = {0.5, 0.6};
  InputFile f = control_file(m);
  std::optional<FatalError> e = read(f, "edges");
  ASSERT_FALSE(e) << e->report();
  // Being accepted is not enough: the edge values must also arrive unchanged, without being
  // clipped to a narrower range.
  EXPECT_EQ(BRCARD3(1), -21);
  EXPECT_EQ(PIPEUPKTOP(1), 1);
  EXPECT_EQ(PIPEUPKBOT(1), 14);
  EXPECT_EQ(BARSEG(1), 1);
  EXPECT_EQ(BARSEG(2), 21);
  EXPECT_EQ(WDGROUP(1), 3);
}

}  // namespace
}  // namespace veldra::test
