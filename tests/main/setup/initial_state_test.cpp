// Initial state: the error and warning files, the zeroing on a fresh run and
// on a restart, the run clock and schedules, the flux names and the rate
// conversion, the constituent switches and lists, and the run stamp.
#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform.hpp"
#include "main/setup/initial_state_fixture.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using testing_support::InitialStateTest;
using testing_support::read_control_input;
using testing_support::run_initial_state_stages;
using testing_support::run_late_stages;
using test::AUTO;
using test::ModelInput;
using test::ScopedEnv;
using test::read_file;

// Both files are filled before the stages run, so any old text that survived would show in the
// final comparison. The fixture makes the scratch directory the working directory, which is why
// bare file names are enough.
TEST_F(InitialStateTest, ErrorAndWarningFilesAreCutToEmptyOnEveryRun) {
  enter(ModelInput{});
  {
    // Each stream is a temporary that ends with its statement, so both files are flushed and
    // closed before the units open them.
    std::ofstream("vd.err") << "error of an earlier run\nsecond line\n";
    std::ofstream("vd.wrn") << "warning of an earlier run\n";
  }
  read_control_input();
  open_error_and_warning_files();
  EXPECT_TRUE(unit_open(33));
  EXPECT_TRUE(unit_open(WRNUNIT));
  EXPECT_EQ(WRNUNIT, 32);
  // Only the warning unit gets a line. Appending instead of cutting would leave the old warning in
  // front of "new", and vd.err, which gets no line, must come out empty.
  unit(WRNUNIT).write_line("new");
  // The units are closed before the files are read back, since written text may still sit in a
  // buffer.
  close_all_units();
  EXPECT_EQ(read_file(dir() / "vd.err"), "");
  EXPECT_EQ(read_file(dir() / "vd.wrn"), "new\n");
}

// The two passes differ only in whether the model has a withdrawal, and of the values checked only
// NXTCTRL depends on it. The start day 60.75 has an exact binary form, so the clock can be
// compared without a tolerance.
TEST_F(InitialStateTest, FreshRunClockAndSchedules) {
  for (const bool withdrawals : {false, true}) {
    SCOPED_TRACE(withdrawals ? "with a withdrawal" : "without withdrawals");
    ModelInput m;
    m.start_day = 60.75;
    m.end_day = 70.0;
    m.year = 2003;
    // The AUTO entry ends up as the start day, so DLTDATE begins 60.75, 65.0. The second maximum
    // and fraction belong to day 65 and must not affect the first step.
    m.step_dates = {AUTO, 65.0};
    m.max_steps = {3600.0, 600.0};
    m.step_fractions = {0.9, 0.5};
    m.waterbodies[0].snapshot.dates = {10.0, 65.0};
    m.waterbodies[0].snapshot.freqs = {1.0, 0.5};
    m.waterbodies[0].flux.dates = {59.0};
    m.time_series.dates = {10.0, 62.0};
    m.time_series.freqs = {1.0, 1.0};
    m.withdrawal_output.dates = {10.0};
    m.restart.dates = {5.0};
    m.waterbodies[0].screen.dates = {};  // a schedule without dates
    m.waterbodies[0].screen.freqs = {};
    // Five slots per date list leave an unused tail behind the one or two dates given, and the
    // loop below checks that tail too.
    m.mxdates = 5;
    if (withdrawals) m.withdrawals.resize(1);
    ASSERT_TRUE(started(m));

    const double never = 71.0;  // DAYEND + 1
    EXPECT_EQ(JDAY, 60.75);
    EXPECT_EQ(DAYCOUNT, 60);
    // The next whole day is the day count plus one: 60 + 1 = 61.
    EXPECT_EQ(NEXTIDAY, 61);
    EXPECT_EQ(ELTSEC, 60.75 * 86400.0);
    EXPECT_EQ(FLUXELTSEC(1), 0.0);
    EXPECT_EQ(NIT, 0);
    EXPECT_EQ(NV, 0);
    EXPECT_EQ(DPDLT, 1);
    EXPECT_EQ(DLT, 3600.0);
    EXPECT_EQ(DLTLAST, 3600.0);
    EXPECT_EQ(MINDLT, 3600.0);
    // The first maximum step is divided by the first fraction, 3600 / 0.9 = 4000 s, while DLT
    // itself starts at the undivided 3600 s.
    EXPECT_EQ(DLTNEXT, 3600.0 / 0.9);
    EXPECT_EQ(NXTREAD, 60.75);
    // Without withdrawals the control date is put past the end of the run, so it never comes due.
    EXPECT_EQ(NXTCTRL, withdrawals ? 60.75 : never);
    EXPECT_FALSE(ICESEASON);
    // 2003 is not divisible by four, so it is not a leap year.
    EXPECT_FALSE(LEAPFLAG);

    // Start dates before the start day are raised to it; the unused tail of
    // every list is a day the run never reaches.
    const double snap[] = {60.75, 65.0, never, never, never};
    const double ts[] = {60.75, 62.0, never, never, never};
    const double wdo[] = {60.75, never, never, never, never};
    const double rso[] = {60.75, never, never, never, never};
    const double dltd[] = {60.75, 65.0, never, never, never};
    // The state arrays count from 1 and the expected arrays from 0, hence the i - 1.
    for (int i = 1; i <= 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(SNAPDATE(i, 1), snap[i - 1]);
      EXPECT_EQ(TSDATE(i), ts[i - 1]);
      EXPECT_EQ(WDODATE(i), wdo[i - 1]);
      EXPECT_EQ(RSODATE(i), rso[i - 1]);
      EXPECT_EQ(DLTDATE(i), dltd[i - 1]);
      // The single flux date, 59.0, lies before the start day and is raised to 60.75; slots 2 to 5
      // are tail.
      EXPECT_EQ(FLUXDATE(i, 1), i == 1 ? 60.75 : never);
      EXPECT_EQ(PROFDATE(i, 1), i == 1 ? 60.75 : never);
    }
    EXPECT_EQ(SNAPNEXT(1), 60.75);
    EXPECT_EQ(FLUXNEXT(1), 60.75);
    EXPECT_EQ(NXTTSDAY, 60.75);
    EXPECT_EQ(NXTWDDAY, 60.75);
    EXPECT_EQ(NXTRSDAY, 60.75);
    // With no dates at all even the first slot holds the day past the end, and the next-due day
    // takes the same value.
    EXPECT_EQ(SCRNDATE(1, 1), never);
    EXPECT_EQ(SCRNNEXT(1), never);  // never due
    for (const Array<int, 1>* p : {&SNAPDP, &PROFDP, &SPRDDP, &CONTDP, &VECDP, &SCRNDP, &FLUXDP})
      EXPECT_EQ((*p)(1), 1);
    EXPECT_EQ(DPTS, 1);
    EXPECT_EQ(DPWD, 1);
    EXPECT_EQ(DPRS, 1);
    EXPECT_EQ(KLOC, 1);
    EXPECT_EQ(ILOC, 1);
    EXPECT_EQ(KLIM, 1);
    EXPECT_EQ(ILIM, 1);
  }
}

// A restart keeps the clock, the counters and the state the restart file
// supplies; the every-run work is done again.
TEST_F(InitialStateTest, RestartKeepsItsClockAndState) {
  // The fixture's start() runs reading and stages in one go, so this test calls them itself and
  // puts the restart values in between. The control file's start day, 150, differs from the
  // restart day, 320.5, so a clock wrongly reset from the control input would show.
  ModelInput m;
  m.start_day = 150.0;
  m.end_day = 400.0;
  m.max_steps = {1200.0};
  m.step_fractions = {0.8};
  m.waterbodies[0].snapshot.dates = {10.0};
  m.mxdates = 3;
  enter(m);
  read_control_input();
  // What the restart input would have left.
  RSTREAD = true;
  JDAY = 320.5;
  DAYCOUNT = 320;
  ELTSEC = 320.5 * 86400.0;
  NIT = 77;
  NV = 3;
  DLT = 45.0;
  DPDLT = 1;
  SNAPDP(1) = 1;
  // A fresh run would raise this date to the start day; finding 10.0 afterwards shows that the
  // restart left it alone.
  SNAPDATE(1, 1) = 10.0;
  SNAPNEXT(1) = 321.0;
  CONC(2, 3, 1) = 3.5;
  T2(2, 3) = 7.25;
  SEDCELL(2, 3) = 1.5;
  QDNJOIN(2, 1) = 2.0;
  CMBRT(1, 1) = 4.0;
  KLIM = 4;
  KTSURF(1) = 3;
  ELTOP(2, 3) = 99.0;  // not in the restart file: cleared on every run
  {
    ScopedEnv stamp("VELDRA_FIXED_STAMP", "2026-01-02 03:04:05.06");
    run_initial_state_stages();
    run_late_stages();
  }
  EXPECT_EQ(JDAY, 320.5);
  EXPECT_EQ(DAYCOUNT, 320);
  // NEXTIDAY is not set above; it is worked out again from the kept day count, 320 + 1 = 321.
  EXPECT_EQ(NEXTIDAY, 321);
  EXPECT_EQ(NIT, 77);
  EXPECT_EQ(NV, 3);
  EXPECT_EQ(DLT, 45.0);
  // The next step limit comes from the control input, 1200 / 0.8 = 1500 s, and not from the kept
  // step of 45 s.
  EXPECT_EQ(DLTNEXT, 1200.0 / 0.8);
  // Input is next read at the restart day, not at the control file's start day.
  EXPECT_EQ(NXTREAD, 320.5);
  EXPECT_EQ(SNAPDATE(1, 1), 10.0);
  EXPECT_EQ(SNAPNEXT(1), 321.0);
  // The unused tail is filled again even on a restart, with the end day plus one: 400 + 1 = 401.
  EXPECT_EQ(SNAPDATE(2, 1), 401.0);
  EXPECT_TRUE(ICESEASON);  // judged at the restart day
  EXPECT_EQ(CONC(2, 3, 1), 3.5);
  EXPECT_EQ(T2(2, 3), 7.25);
  EXPECT_EQ(SEDCELL(2, 3), 1.5);
  EXPECT_EQ(QDNJOIN(2, 1), 2.0);
  EXPECT_EQ(CMBRT(1, 1), 4.0);
  EXPECT_EQ(KLIM, 4);
  EXPECT_EQ(KTSURF(1), 3);
  EXPECT_EQ(ELTOP(2, 3), 0.0);
  EXPECT_EQ(KLOC, 1);
  EXPECT_EQ(ILOC, 1);
  EXPECT_EQ(ZLOW(1), -1000.0);
  // The heading is padded with blanks to 72 characters: 39 of text and 33 blanks. The date is
  // written month/day/year with two digits for the year.
  EXPECT_EQ(HEADLN(11).str(), "Model restarted at 03:04:05 on 01/02/26" + std::string(33, ' '));
}

TEST_F(InitialStateTest, RunStampOfAFreshRun) {
  ScopedEnv stamp("VELDRA_FIXED_STAMP", "2026-01-02 03:04:05.06");
  ASSERT_TRUE(started(ModelInput{}));
  EXPECT_TRUE(RUNDATE == "20260102");
  // The seconds carry three decimals, so 05.06 in the stamp becomes 05.060.
  EXPECT_TRUE(RUNHMS == "030405.060");
  // The same 72 characters as on a restart, here 33 of text and 39 blanks.
  EXPECT_EQ(HEADLN(11).str(), "Model run at 03:04:05 on 01/02/26" + std::string(39, ' '));
  // The literal is split because C is itself a hexadecimal digit: written as one string, the
  // escape would run on and take it in.
  EXPECT_EQ(CELSIUSTXT.str(), std::string("\xF8" "C"));
  EXPECT_EQ(PRTESCAPE.str(), std::string("\x1B"));
}

TEST_F(InitialStateTest, FluxNamesAndRateConversion) {
  for (const bool wq : {true, false}) {
    SCOPED_TRACE(wq ? "constituents on" : "constituents off");
    ModelInput m = test::model_with(2, 1, 3, 6);
    if (wq) m.constituents_word = "ON";
    m.algae.resize(1);
    m.algae[0].ALGGMAX = 2.0;
    m.generics.resize(1);
    m.generics[0].GENK1 = 0.5;
    m.cbod.resize(1);
    m.cbod[0].CBODK = 0.25;
    m.zooplankton.ZOOGRZMAX = 1.5;
    // The two waterbodies get different pairs of values, so a factor taken from the wrong one
    // would show: 1.0 * 0.5 = 0.5 per day in the first and 0.3 * 2.0 = 0.6 in the second.
    m.waterbodies[0].kinetics.SEDK122E = 0.5;
    m.waterbodies[0].kinetics.sod = 1.0;
    m.waterbodies[1].kinetics.SEDK122E = 2.0;
    m.waterbodies[1].kinetics.sod = 0.3;
    m.waterbodies[1].kinetics.LDOMDK = 0.1;
    ASSERT_TRUE(started(m));

    EXPECT_EQ(FLUXNAME(4).str(), "PO4 algal growth - sink, kg/day" + std::string(14, ' '));
    // This name fills the full 45 characters, so it has no padding; the one before has 31
    // characters and 14 blanks.
    EXPECT_EQ(FLUXNAME(56).str(), "LPOM zoop grazing/mortality - src/snk, kg/day");
    EXPECT_EQ(FLUXNAME(68).trimmed(), "DO rearation - source, kg/day");
    EXPECT_EQ(FLUXNAME(79).trimmed(), "Sediment zoop settling - source, kg/day");

    const double per_day = 1.1574074074074073e-05;
    // Confirms that the literal is the very double the division gives, since the checks below
    // compare exactly. Even a changed order of multiplication could alter the last bit.
    EXPECT_EQ(1.0 / 86400.0, per_day);
    if (wq) {
      EXPECT_EQ(ALGGMAX(1), 2.3148148148148147e-05);
      EXPECT_EQ(GENK1(1), 0.5 * per_day);
      EXPECT_EQ(CBODK(1), 0.25 * per_day);
      EXPECT_EQ(ZOOGRZMAX, 1.5 * per_day);
      EXPECT_EQ(LDOMDK(2), 0.1 * per_day);
      EXPECT_EQ(ALGKSP(1), 0.003);  // a half-saturation is not a rate
      // Waterbody 1 holds segments 1 to 5, waterbody 2 segments 6 to 10,
      // boundary segments included.
      for (int i = 1; i <= 5; ++i) EXPECT_EQ(SODSEG(i), 1.0 * 0.5 * per_day) << i;
      for (int i = 6; i <= 10; ++i) EXPECT_EQ(SODSEG(i), 0.3 * 2.0 * per_day) << i;
    } else {
      // With constituents off the rates keep their values per day, and the sediment demand is
      // neither scaled by SEDK122E nor converted: 1.0 stays 1.0.
      EXPECT_EQ(ALGGMAX(1), 2.0);
      EXPECT_EQ(CBODK(1), 0.25);
      EXPECT_EQ(ZOOGRZMAX, 1.5);
      for (int i = 1; i <= 5; ++i) EXPECT_EQ(SODSEG(i), 1.0) << i;
    }
  }
}

// Both passes set the same words and differ only in the main constituent switch. Expectations
// written as wq therefore mark what that switch gates, and the plain true or false ones hold
// either way.
TEST_F(InitialStateTest, ConstituentSwitchesAndLists) {
  for (const bool wq : {true, false}) {
    SCOPED_TRACE(wq ? "constituents on" : "constituents off");
    ModelInput m;
    if (wq) m.constituents_word = "ON";
    m.algae.resize(1);
    m.tributaries.resize(1);
    m.withdrawals.resize(1);
    m.algae_word = "ON";
    // The layout is computed from the model, so it is taken after the algae, tributaries and
    // withdrawals are sized.
    const test::ModelLayout L = test::layout_of(m);
    // Constituents 3 and 5 computed; 1 (dissolved solids) not.
    m.constituents[3].active = "ON";
    m.constituents[5].active = "ON";
    m.constituents[L.cix.CIXALG1].active = "ON";
    m.constituents[L.cix.CIXDO].active = "ON";
    // Inflow columns for 2 and 4 (2 not computed), tributary column for 5.
    m.constituents[2].inflow = "ON";
    m.constituents[4].inflow = "ON";
    m.constituents[5].tributary = "ON";
    m.constituents[3].output = "ON";
    m.derived[20].word = "ON";
    m.derived[5].word = "ON";
    m.fluxes[4].word = "ON";
    m.fluxes[70].word = "ON";
    m.waterbodies[0].kinetics.SEDWORD1 = "ON";
    m.waterbodies[0].kinetics.SEDWORD2 = "ON";
    m.waterbodies[0].flux.word = "BINARY";
    m.waterbodies[0].water_type = "   FRESH";
    m.waterbodies[0].snapshot.word = "ON";
    m.hydro[1].word = "ON";
    m.withdrawal_output.word = "ON";
    m.withdrawal_output.per_withdrawal = "ON";
    m.withdrawal_output.blending = "ON";
    // A name written left-justified and an avoidance rule naming it
    // right-justified.
    m.constituents[3].name = "GEN2    ";
    m.avoid_word = "ON";
    m.avoidance_rules.resize(1);
    m.avoidance_rules[0].quantity = "    GEN2";
    ASSERT_TRUE(started(m));

    // Names are brought to right-justified form in both passes, which lets the rule's quantity
    // match the constituent by plain comparison.
    EXPECT_TRUE(CONSTNAME(3) == "    GEN2");
    EXPECT_TRUE(AVVAR(1) == CONSTNAME(3));
    EXPECT_EQ(NALG, wq ? 1 : 0);
    EXPECT_EQ(KINUPD, wq);
    EXPECT_EQ(DOACTIVE, wq);
    EXPECT_FALSE(ZOOACTIVE);
    EXPECT_FALSE(SSACTIVE);
    EXPECT_EQ(RATEUPD, wq);
    EXPECT_EQ(DERIVON, wq);
    EXPECT_EQ(CARBONWB(1), wq);
    EXPECT_EQ(SEDWB(1), wq);
    EXPECT_EQ(SEDPRINTWB(1), wq);
    // The water type says FRESH, but that alone does not set the switch.
    EXPECT_FALSE(FRESHWB(1));  // constituent 1 is not computed
    EXPECT_FALSE(SALTWB(1));
    EXPECT_EQ(FLUXBINARY(1), wq);
    EXPECT_FALSE(FLUXASCII(1));
    EXPECT_EQ(FLUXINTON(1), wq);
    EXPECT_EQ(FLUXOUTON(1), wq);
    EXPECT_EQ(CONPRINTWB(3, 1), wq);
    // Constituent 5 is computed but its output word was not set, so being active does not make it
    // printed.
    EXPECT_FALSE(CONPRINTWB(5, 1));
    EXPECT_EQ(DRVPRINTWB(5, 1), wq);
    EXPECT_EQ(ALGPRINT(1), wq);
    EXPECT_EQ(AVOIDON, wq);
    EXPECT_TRUE(WDOUTON);
    EXPECT_TRUE(WDOUTWD);
    EXPECT_TRUE(BLENDOUT);
    EXPECT_TRUE(SNAPON(1));
    EXPECT_TRUE(HQPRINTWB(1, 1));
    EXPECT_FALSE(HQPRINTWB(2, 1));
    EXPECT_TRUE(LIMSTEPON(1));

    if (wq) {
      // The count is asserted, so a wrong one ends the test before the list entries are read. The
      // active numbers follow in ascending order without gaps.
      ASSERT_EQ(NACTIVE, 4);
      EXPECT_EQ(CNLIST(1), 3);
      EXPECT_EQ(CNLIST(2), 5);
      EXPECT_EQ(CNLIST(3), L.cix.CIXALG1);
      EXPECT_EQ(CNLIST(4), L.cix.CIXDO);
      // The inflow list follows the columns of the inflow file, not the active constituents: 2 and
      // 4 are listed though neither is in CNLIST.
      ASSERT_EQ(CINNCON(1), 2);
      EXPECT_EQ(CINSW(1, 1), 2);
      EXPECT_EQ(CINSW(2, 1), 4);
      ASSERT_EQ(CTRNCON(1), 1);
      EXPECT_EQ(CTRSW(1, 1), 5);
      EXPECT_EQ(CDTNCON(1), 0);
      EXPECT_EQ(PRCNCON(1), 0);
      ASSERT_EQ(NDRVSEL(1), 2);
      EXPECT_EQ(DRVSEL(1, 1), 5);
      EXPECT_EQ(DRVSEL(2, 1), 20);
      ASSERT_EQ(FLUXCNT(1), 2);
      EXPECT_EQ(FLUXSEL(1, 1), 4);
      EXPECT_EQ(FLUXSEL(2, 1), 70);
      // The lists are rebuilt from empty.
      build_constituent_and_output_lists();
      // A second build that appended to the lists would give 8, 4 and 4 here.
      EXPECT_EQ(NACTIVE, 4);
      EXPECT_EQ(CINNCON(1), 2);
      EXPECT_EQ(FLUXCNT(1), 2);
    } else {
      // With the main switch off every one of these lists is empty, although the individual words
      // are still ON.
      EXPECT_EQ(NACTIVE, 0);
      EXPECT_EQ(CINNCON(1), 0);
      EXPECT_EQ(CTRNCON(1), 0);
      EXPECT_EQ(NDRVSEL(1), 0);
      EXPECT_EQ(FLUXCNT(1), 0);
    }
  }
}

}  // namespace
}  // namespace veldra
