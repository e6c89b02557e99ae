// Selective withdrawal: the blending of two outlets to a target temperature,
// minimum shares and priorities, floating and sliding outlets, the
// avoidance rules and their log, the reduction of a group to a pair, the
// next control day and the weekday.
//
// The control is called directly on a started model whose state the tests
// set by hand: group flows and targets, water levels, temperatures and the
// concentrations and derived quantities the avoidance rules test.
#include "structures/selective_withdrawal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "core/units.hpp"
#include "main/outputs/output_files.hpp"
#include "state/model_state.hpp"
#include "structures/withdrawal_zone.hpp"
#include "support/profile_files.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;

constexpr const char* kFixed = "   FIXED";
constexpr const char* kFloat = "   FLOAT";
constexpr const char* kSlide = "   SLIDE";

// The dam segment of the reservoir below.
constexpr int kDam = 5;

// Layer temperatures of layers 3 (surface) to 11 (bottom), degC.
const std::vector<double> kProfile = {24.0, 21.0, 17.0, 13.0, 10.0, 8.0, 7.0, 6.5, 6.0};

// A reservoir of one branch (segments 2..5), 12 layers of 1 m: layer k
// spans 111 - k to 112 - k m, the water surface lies at 109.5 m in layer 3
// (from 108 m up), the bottom layer 11 ends at 100 m. Stratified by its
// vertical profile file (kProfile). The withdrawals sit at the dam.
ModelInput reservoir(const std::string& name, std::vector<test::Withdrawal> outlets) {
  ModelInput m = test::model_with(1, 1, 4, 12);
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.water_surface = 109.5;
  wb.initial_temperature = -1.0;
  wb.radiation_input = test::OFF;
  const std::filesystem::path dir = test::scratch_directory(name + "_profile");
  test::ProfileFile v;
  v.block("temperature", kProfile);
  v.file().save(dir / "vpr.npt");
  wb.vprofile_file = "../" + name + "_profile/vpr.npt";
  for (test::Withdrawal& w : outlets) w.segment = kDam;
  m.withdrawals = std::move(outlets);
  m.blend_times = {0.25};
  return m;
}

test::Withdrawal outlet(const char* type, double elevation, int group = 1) {
  test::Withdrawal w;
  w.elevation_type = type;
  w.elevation = elevation;
  w.group = group;
  return w;
}

// One control update at the current state.
void control() {
  double next = NXTCTRL;
  int wrn = WRNUNIT;
  blend_withdrawals(next, wrn);
  NXTCTRL = next;
}

// Temperature that withdrawal x draws with its flow QWD(x) at its elevation.
double drawn(int x) {
  LSG = IWD(x);
  LBR = 1;
  LWB = 1;
  KT = KTSURF(1);
  int w = x;
  double e = EWD(x);
  withdrawal_temperature_estimate(w, e);
  return TWDEST;
}

// The lines of the avoidance log after its heading (the line "    JDAY  ACTION").
std::vector<std::string> log_records() {
  unit(AVOIDUNIT).flush();
  const std::vector<std::string> all = test::lines_of(test::read_file(kAvoidanceLogFile));
  std::vector<std::string> out;
  bool data = false;
  for (const std::string& l : all) {
    if (data) out.push_back(l);
    if (l == "    JDAY  ACTION") data = true;
  }
  return out;
}

TEST(SelectiveWithdrawal, TwoFixedOutletsMeetTheTargetOrTheNearerLimit) {
  // The warm outlet in layer 3 (24 degC), the cold one in layer 9 (7 degC).
  ModelRun run("blend_two_fixed",
               reservoir("blend_two_fixed", {outlet(kFixed, 108.5), outlet(kFixed, 102.5)}));
  ASSERT_EQ(KTSURF(1), 3);
  ASSERT_DOUBLE_EQ(TOLD(3, kDam), 24.0);
  ASSERT_DOUBLE_EQ(TOLD(9, kDam), 7.0);
  struct Case {
    double target;
    double warm_share;  // < 0: between the limits, blended
  };
  for (const Case c :
       {Case{12.0, -1.0}, Case{15.0, -1.0}, Case{18.0, -1.0}, Case{30.0, 1.0}, Case{3.0, 0.0}}) {
    SCOPED_TRACE(c.target);
    QGRP(1) = 20.0;
    TGRP(1) = c.target;
    control();
    EXPECT_NEAR(RATIO(1) + RATIO(2), 1.0, 1e-15);
    EXPECT_NEAR(QWD(1) + QWD(2), 20.0, 1e-12);
    EXPECT_DOUBLE_EQ(QWD(1), 20.0 * RATIO(1));
    const double t1 = drawn(1), t2 = drawn(2);
    if (c.warm_share >= 0.0) {
      // Both outlets colder (warmer) than the target: all from the warmer (colder).
      EXPECT_EQ(RATIO(1), c.warm_share);
      continue;
    }
    ASSERT_GT(t1, c.target);
    ASSERT_LT(t2, c.target);
    EXPECT_GT(RATIO(1), 0.0);
    EXPECT_LT(RATIO(1), 1.0);
    // The mixed outflow meets the target to the step at which the shares
    // settle (a change of share below 0.01).
    const double mixed = RATIO(1) * t1 + RATIO(2) * t2;
    EXPECT_NEAR(mixed, c.target, 0.01 * (t1 - t2)) << t1 << " " << t2;
  }
}

TEST(SelectiveWithdrawal, BlendingThatDoesNotSettleIsWarnedOf) {
  // A small flow from outlets in layers 3 and 5, the target 16.5 degC: the
  // share swings from pass to pass (each share changes the water the zones
  // draw) and is not settled after five passes.
  ModelRun run("blend_unsettled",
               reservoir("blend_unsettled", {outlet(kFixed, 108.5), outlet(kFixed, 104.5)}));
  QGRP(1) = 1.0;
  TGRP(1) = 16.5;
  WARNED = false;
  control();
  EXPECT_TRUE(WARNED);
  EXPECT_NEAR(RATIO(1) + RATIO(2), 1.0, 1e-15);
  unit(WRNUNIT).flush();
  const std::vector<std::string> lines = test::lines_of(test::read_file("vd.wrn"));
  ASSERT_FALSE(lines.empty());
  const std::string& l = lines.back();
  const std::string head =
      "Blending ratio calculations not converging at day 1.000  Current ratio: ";
  ASSERT_EQ(l.substr(0, head.size()), head);
  const std::size_t last = l.find(" Last ratio: ");
  ASSERT_NE(last, std::string::npos);
  const std::string current = l.substr(head.size(), last - head.size());
  EXPECT_EQ(current, edit("(F0.4)", RATIO(1)).substr(0, current.size()));
  EXPECT_GE(std::abs(std::stod(current) - std::stod(l.substr(last + 13))), 0.0095);
}

TEST(SelectiveWithdrawal, MinimumSharesAndPriorities) {
  // Withdrawal 1 warm, 2 cold; with a target above both, the temperature
  // alone gives everything to the warm one. WDQLIM >= 0 is a minimum share,
  // a negative WDQLIM a flow in m^3/s.
  struct Case {
    const char* name;
    double lim_warm, lim_cold;
    int prio_warm, prio_cold;
    double qgrp;
    double cold_share;
  };
  const Case cases[] = {
      {"share", 0.0, 0.3, 1, 1, 20.0, 0.3},
      {"flow", 0.0, -30.0, 1, 1, 100.0, 0.3},
      {"flow_without_group_flow", 0.0, -30.0, 1, 1, 0.0, 0.0},
      {"flow_above_group_flow", 0.0, -300.0, 1, 1, 100.0, 1.0},
      {"both_same_priority", 0.6, 0.7, 1, 1, 20.0, 0.7 / 1.3},
      {"cold_precedes", 0.6, 0.7, 2, 1, 20.0, 0.7},
      {"warm_precedes", 0.6, 0.7, 1, 2, 20.0, 0.4},
      {"room_for_both", 0.2, 0.7, 1, 1, 20.0, 0.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Withdrawal warm = outlet(kFixed, 108.5), cold = outlet(kFixed, 102.5);
    warm.flow_limit = c.lim_warm;
    cold.flow_limit = c.lim_cold;
    warm.priority = c.prio_warm;
    cold.priority = c.prio_cold;
    const std::string name = std::string("blend_limits_") + c.name;
    ModelRun run(name, reservoir(name, {warm, cold}));
    QGRP(1) = c.qgrp;
    TGRP(1) = 30.0;
    control();
    EXPECT_NEAR(RATIO(2), c.cold_share, 1e-12);
    EXPECT_NEAR(RATIO(1) + RATIO(2), 1.0, 1e-15);
    EXPECT_NEAR(QWD(2), c.qgrp * c.cold_share, 1e-9);
  }
}

TEST(SelectiveWithdrawal, OutletsAtOneTemperatureFollowThePriorities) {
  // Both outlets in a uniform column: the same priority shares half and
  // half, else the smaller priority number takes all; when both are
  // warmer than the target the lower one takes all, when both are colder
  // the higher one.
  struct Case {
    int prio1, prio2;
    double target;
    double share1;
  };
  ModelRun run("blend_uniform",
               reservoir("blend_uniform", {outlet(kFixed, 108.5), outlet(kFixed, 102.5)}));
  for (int k = 1; k <= NLAY; ++k) TOLD(k, kDam) = 10.0;
  QGRP(1) = 0.0;  // the layer temperatures decide
  for (const Case c : {Case{1, 1, 10.0, 0.5}, Case{1, 2, 10.0, 1.0}, Case{3, 2, 10.0, 0.0},
                       Case{1, 1, 5.0, 0.0}, Case{1, 1, 15.0, 1.0}, Case{2, 1, 15.0, 0.0}}) {
    SCOPED_TRACE(testing::Message() << c.prio1 << " " << c.prio2 << " " << c.target);
    WDPRIOR(1) = c.prio1;
    WDPRIOR(2) = c.prio2;
    TGRP(1) = c.target;
    control();
    EXPECT_EQ(RATIO(1), c.share1);
    EXPECT_EQ(QWD(1), 0.0);
  }
}

TEST(SelectiveWithdrawal, FloatingOutletFollowsTheSurfaceDownToItsMinimum) {
  test::Withdrawal w = outlet(kFloat, 105.0);
  w.depth = 2.0;
  w.min_elevation = 104.0;
  ModelRun run("blend_floating", reservoir("blend_floating", {w}));
  QGRP(1) = 5.0;
  // The water surface from 110.9 m down to 103.3 m, with the surface layer
  // that holds it.
  for (int n = 0; n < 20; ++n) {
    const double s = 110.9 - 0.4 * n;
    SCOPED_TRACE(s);
    int kt = 2;
    while (ELTOP(kt + 1, kDam) >= s) ++kt;
    KTSURF(1) = kt;
    Z(kDam) = ELTOP(kt, kDam) - s;
    control();
    if (s >= 104.0) {
      EXPECT_NEAR(EWD(1), std::max(104.0, s - 2.0), 1e-12);
      EXPECT_EQ(RATIO(1), 1.0);
      EXPECT_EQ(QWD(1), 5.0);
    } else {
      // The surface below the minimum elevation: no flow, at the minimum.
      EXPECT_EQ(EWD(1), 104.0);
      EXPECT_EQ(RATIO(1), 0.0);
      EXPECT_EQ(QWD(1), 0.0);
    }
  }
}

TEST(SelectiveWithdrawal, SliderFindsTheLayerThatMeetsTheTarget) {
  test::Withdrawal w = outlet(kSlide, 105.0);
  w.depth = 1.0;
  ModelRun run("blend_slider", reservoir("blend_slider", {w}));
  // Layer k's middle is at 111.5 - k (below the surface layer); the surface
  // less WDDEPTH is 108.5 m.
  struct Case {
    double target, qgrp;
    int layer;
  };
  for (const Case c : {Case{13.0, 0.0, 6}, Case{8.0, 0.0, 8}, Case{17.0, 0.0, 5}, Case{6.9, 0.0, 9},
                       Case{13.0, 0.5, 6}, Case{10.0, 0.5, 7}}) {
    SCOPED_TRACE(testing::Message() << c.target << " " << c.qgrp);
    QGRP(1) = c.qgrp;
    TGRP(1) = c.target;
    control();
    EXPECT_DOUBLE_EQ(EWD(1), 111.5 - c.layer);
    EXPECT_EQ(RATIO(1), 1.0);
  }
  // A column without stratification: every layer is as good, and the
  // slider goes to the middle of the deepest layer it may draw from.
  for (int k = 1; k <= NLAY; ++k) TOLD(k, kDam) = 10.0;
  QGRP(1) = 0.0;
  TGRP(1) = 15.0;
  control();
  EXPECT_DOUBLE_EQ(EWD(1), 100.5);
  WDKBOT(1) = 8;
  control();
  EXPECT_DOUBLE_EQ(EWD(1), 103.5);
}

// Rules on dissolved solids (card 86 position 1, "TDS", every group) and on
// total phosphorus (derived quantity 12, "TP", group 1): each at most its
// limit.
ModelInput with_rules(ModelInput m) {
  m.constituents_word = test::ON;
  m.constituents[1].active = test::ON;
  m.derived[12].word = test::ON;
  m.avoid_word = test::ON;
  test::AvoidanceRule tds;
  tds.quantity = "TDS";
  tds.minmax = "     MAX";
  tds.limit = 100.0;
  test::AvoidanceRule tp = tds;
  tp.quantity = "TP";
  tp.limit = 0.5;
  tp.group = 1;
  m.avoidance_rules = {tds, tp};
  return m;
}

TEST(SelectiveWithdrawal, AvoidanceDropsOutletsAndLogsIt) {
  ModelRun run("blend_avoid", with_rules(reservoir(
                                  "blend_avoid", {outlet(kFixed, 108.5), outlet(kFixed, 102.5)})));
  ASSERT_TRUE(AVOIDON);
  ASSERT_EQ(NAVRULE, 2);
  // The heading of the log lists the rules.
  unit(AVOIDUNIT).flush();
  auto padded = [](std::string t) {
    t.resize(43, ' ');
    return t;
  };
  const std::vector<std::string> heading = {
      "Log of actions taken to enforce avoidance rules.",
      "",
      "The rules are as follows:",
      "",
      " Rule   Withdrawal",
      "Number    Group     Constituent                                   Min/Max  Threshold",
      "   1       All      " + padded("Total dissolved solids, mg/l") + "     MAX     100.0000",
      "   2        1       " + padded("Total phosphorus, mg/l") + "     MAX     .5000",
      "",
      "    JDAY  ACTION"};
  EXPECT_EQ(test::lines_of(test::read_file(kAvoidanceLogFile)), heading);
  QGRP(1) = 20.0;
  TGRP(1) = 12.0;
  auto salt = [](int from, int to, double v) {
    for (int k = from; k <= to; ++k) CONC(k, kDam, 1) = v;
  };
  salt(1, NLAY, 50.0);
  control();
  const double blended = RATIO(1);
  ASSERT_GT(blended, 0.0);
  ASSERT_LT(blended, 1.0);
  EXPECT_TRUE(log_records().empty());

  // Salty deep water: the cold outlet is dropped, the warm one takes all.
  salt(9, 11, 200.0);
  control();
  EXPECT_EQ(RATIO(1), 1.0);
  EXPECT_EQ(QWD(2), 0.0);
  // A threshold is not broken by a value at it.
  salt(9, 11, 100.0);
  control();
  EXPECT_EQ(RATIO(1), blended);
  // Phosphorus-rich surface water (a derived quantity): the warm outlet is dropped.
  for (int k = 3; k <= 5; ++k) DRVQTY(k, kDam, 12) = 0.8;
  control();
  EXPECT_EQ(RATIO(2), 1.0);
  // Both break a rule: the rules are discarded for the group.
  salt(9, 11, 200.0);
  control();
  EXPECT_EQ(RATIO(1), blended);

  const std::vector<std::string> expected = {
      "   1.000  Avoiding withdrawal 2", "   1.000  Avoiding withdrawal 1",
      "   1.000  Avoiding withdrawal 1", "   1.000  Avoiding withdrawal 2",
      "   1.000  All withdrawals violate avoidance rules.  Discarding rules."};
  EXPECT_EQ(log_records(), expected);
}

TEST(SelectiveWithdrawal, SlidersMoveAwayFromWaterThatBreaksARule) {
  // A slider paired with a cold fixed outlet takes its high position under a
  // warm target (the layer of 108 m, the surface less WDDEPTH); salty water
  // in layers 3 to 6 moves it down to the middle of layer 7.
  test::Withdrawal slider = outlet(kSlide, 105.0);
  slider.depth = 1.5;
  {
    ModelRun run("blend_avoid_pair",
                 with_rules(reservoir("blend_avoid_pair", {outlet(kFixed, 102.5), slider})));
    QGRP(1) = 20.0;
    TGRP(1) = 15.0;
    for (int k = 1; k <= NLAY; ++k) CONC(k, kDam, 1) = k <= 6 ? 200.0 : 50.0;
    control();
    EXPECT_DOUBLE_EQ(EWD(2), 104.5);
    EXPECT_NEAR(RATIO(1) + RATIO(2), 1.0, 1e-15);
    EXPECT_EQ(log_records(),
              std::vector<std::string>{"   1.000  Adjusted slider 2 to avoid top 3 layers."});
  }
  // A lone slider in a column without stratification: every layer is as
  // good, and the range of layers gives up the breaking layers at its top
  // and bottom.
  ModelRun run("blend_avoid_single", with_rules(reservoir("blend_avoid_single", {slider})));
  for (int k = 1; k <= NLAY; ++k) {
    TOLD(k, kDam) = 10.0;
    CONC(k, kDam, 1) = k <= 4 || k == 11 ? 200.0 : 50.0;
  }
  QGRP(1) = 0.0;
  TGRP(1) = 12.0;
  control();
  // Layers 5 to 10: from 107 m down to 101 m.
  EXPECT_DOUBLE_EQ(EWD(1), 104.0);
  const std::vector<std::string> expected = {
      "   1.000  Adjusted slider 1 to avoid top 2 layers.",
      "   1.000  Adjusted slider 1 to avoid bottom 1 layers."};
  EXPECT_EQ(log_records(), expected);
}

TEST(SelectiveWithdrawal, GroupOfMoreThanTwoKeepsAPairByTheTable) {
  ModelRun run("blend_pair_table",
               reservoir("blend_pair_table", {outlet(kFixed, 105.0, 1), outlet(kFixed, 104.0, 2),
                                              outlet(kFixed, 103.0, 3)}));
  // A is withdrawal 1, B withdrawal 2, the member compared N withdrawal 3:
  // fixed and floating outlets by their elevation, sliders by their minimum
  // elevation (their elevation does not count).
  struct Outlet {
    const char* type;
    double e, em;
  };
  auto fixed = [](double e) { return Outlet{kFixed, e, 101.0}; };
  auto floating = [](double e) { return Outlet{kFloat, e, 101.0}; };
  auto slider = [](double em) { return Outlet{kSlide, 104.0, em}; };
  struct Row {
    const char* name;
    Outlet a, b, n;
    int a_after, b_after;
  };
  const Row rows[] = {
      // A floating member replaces the higher of two fixed outlets, nothing else.
      {"float_two_fixed_a_higher", fixed(105), fixed(103), floating(106), 3, 2},
      {"float_two_fixed_b_higher", fixed(103), fixed(105), floating(106), 1, 3},
      {"float_fixed_and_slider", fixed(105), slider(103), floating(106), 1, 2},
      // Fixed member and two fixed outlets: the lowest and the highest stay.
      {"fixed_below_both", fixed(105), fixed(103), fixed(102), 1, 3},
      {"fixed_above_both", fixed(105), fixed(103), fixed(107), 3, 2},
      {"fixed_between", fixed(105), fixed(103), fixed(104), 1, 2},
      // Only A fixed, only B fixed: a lower fixed member replaces it.
      {"fixed_only_a_fixed", fixed(105), floating(106), fixed(104), 3, 2},
      {"fixed_only_a_fixed_higher", fixed(105), floating(106), fixed(106), 1, 2},
      {"fixed_only_b_fixed", slider(103), fixed(105), fixed(104), 1, 3},
      // A floating, B not fixed.
      {"fixed_two_floating", floating(107), floating(106), fixed(104), 1, 3},
      {"fixed_floating_and_low_slider", floating(107), slider(103), fixed(103.5), 3, 2},
      {"fixed_floating_and_high_slider", floating(107), slider(103), fixed(104.5), 1, 2},
      // A slider, B not fixed, the member below the slider's minimum + 1 m.
      {"fixed_slider_and_floating", slider(103), floating(107), fixed(103.5), 1, 3},
      {"fixed_slider_and_floating_too_high", slider(103), floating(107), fixed(104.5), 1, 2},
      {"fixed_two_sliders_a_higher_minimum", slider(103), slider(102.5), fixed(103.2), 3, 2},
      {"fixed_two_sliders_b_higher_minimum", slider(102.5), slider(103), fixed(103.2), 1, 3},
      {"fixed_two_sliders_too_high", slider(103), slider(102), fixed(103.5), 1, 2},
      // Slider member.
      {"slider_b_floating", fixed(105), floating(107), slider(102), 1, 3},
      {"slider_a_floating", floating(107), fixed(105), slider(102), 3, 2},
      {"slider_two_fixed", fixed(105), fixed(103), slider(102), 3, 2},
      {"slider_only_a_fixed_room_above", fixed(105), slider(103), slider(103.5), 3, 2},
      {"slider_only_a_fixed_lower_minimum", fixed(103.2), slider(103), slider(102.5), 1, 3},
      {"slider_only_a_fixed_none", fixed(103.2), slider(103), slider(103.5), 1, 2},
      {"slider_only_b_fixed_room_above", slider(103), fixed(105), slider(103.5), 1, 3},
      {"slider_only_b_fixed_lower_minimum", slider(103), fixed(103.2), slider(102.5), 3, 2},
      {"slider_two_sliders_lowest_minimum", slider(103), slider(102.5), slider(102), 3, 2},
      {"slider_two_sliders_lowest_minimum_b", slider(102.5), slider(103), slider(102), 1, 3},
      {"slider_two_sliders_none", slider(103), slider(102.5), slider(102.7), 1, 2},
      // A word other than the three kinds counts as a slider.
      {"other_word_as_slider", fixed(105), fixed(103), {"   OTHER", 104.0, 102.0}, 3, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Outlet* o[3] = {&r.a, &r.b, &r.n};
    for (int x = 1; x <= 3; ++x) {
      WDELTYPE(x) = o[x - 1]->type;
      EWD(x) = o[x - 1]->e;
      WDEMIN(x) = o[x - 1]->em;
    }
    int a = 1, b = 2, n = 3;
    pair_with_member(a, b, n);
    EXPECT_EQ(a, r.a_after);
    EXPECT_EQ(b, r.b_after);
  }
}

TEST(SelectiveWithdrawal, GroupOfThreeFixedOutletsKeepsTheHighestAndTheLowest) {
  ModelRun run("blend_three_fixed",
               reservoir("blend_three_fixed",
                         {outlet(kFixed, 105.5), outlet(kFixed, 108.5), outlet(kFixed, 102.5)}));
  QGRP(1) = 20.0;
  TGRP(1) = 12.0;
  control();
  EXPECT_EQ(RATIO(1), 0.0);
  EXPECT_EQ(QWD(1), 0.0);
  EXPECT_GT(RATIO(2), 0.0);
  EXPECT_GT(RATIO(3), 0.0);
  EXPECT_NEAR(RATIO(2) + RATIO(3), 1.0, 1e-15);
}

TEST(SelectiveWithdrawal, NextControlDay) {
  ModelInput m = reservoir("blend_next_control", {outlet(kFixed, 105.5)});
  m.blend_times = {0.25, 0.75};
  m.blend_word = test::OFF;  // no controls over the weekend
  {
    ModelRun run("blend_next_control", m);
    ASSERT_TRUE(WKENDOFF);
    struct Case {
      double jday;
      int day, month, year;  // the calendar date of the day
      bool weekend_off;
      double next;
    };
    // 4 and 2 January 2026 are a Sunday and a Friday.
    for (const Case c :
         {Case{100.30, 4, 1, 2026, true, 100.75}, Case{100.80, 4, 1, 2026, true, 101.25},
          Case{100.10, 2, 1, 2026, true, 100.25}, Case{100.80, 2, 1, 2026, true, 103.25},
          Case{100.80, 2, 1, 2026, false, 101.25}, Case{100.75, 4, 1, 2026, true, 101.25}}) {
      SCOPED_TRACE(c.jday);
      JDAY = c.jday;
      DAYOFMON = c.day;
      MONTHNUM = c.month;
      CALYEAR = c.year;
      WKENDOFF = c.weekend_off;
      control();
      EXPECT_DOUBLE_EQ(NXTCTRL, c.next);
    }
  }
  // Fixed withdrawals in groups of one need no update times: after the
  // first control none is due.
  ModelInput plain = reservoir("blend_no_times", {outlet(kFixed, 105.5)});
  plain.blend_times.clear();
  ModelRun again("blend_no_times", plain);
  EXPECT_EQ(NXTCTRL, JDAY);
  control();
  EXPECT_EQ(NXTCTRL, DAYEND + 1.0);
}

TEST(DayOfWeek, DatesOfTheModelCalendar) {
  struct Case {
    int day, month, year, weekday;
  };
  const Case cases[] = {
      {1, 1, 2001, 1},    // Monday
      {1, 1, 2000, 6},    // Saturday, January of a leap year
      {29, 2, 2000, 2},   // Tuesday
      {1, 3, 2000, 3},    // Wednesday
      {29, 2, 2004, 0},   // Sunday
      {25, 12, 2024, 3},  // Wednesday
      {2, 1, 2026, 5},    // Friday
      {31, 12, 1999, 5},  // Friday
      // 1900 and 2100 are leap years of the model's calendar: their January
      // and February fall one day before the Gregorian weekday (1 January
      // 1900 was a Monday, 1 January 2100 a Friday); from March on they agree.
      {1, 1, 1900, 0},
      {28, 2, 1900, 2},
      {29, 2, 1900, 3},
      {1, 3, 1900, 4},    // Thursday
      {31, 12, 1899, 0},  // Sunday
      {1, 1, 2100, 4},
      {1, 3, 2100, 1},  // Monday
  };
  for (const Case& c : cases) {
    int d = c.day, m = c.month, y = c.year;
    EXPECT_EQ(day_of_week(d, m, y), c.weekday) << c.day << "." << c.month << "." << c.year;
  }
  // From 1 January 1900 to 31 December 2099, in the calendar of every fourth
  // year a leap year, each day is the weekday after the day before.
  int d = 1, m = 1, y = 1900;
  int last = day_of_week(d, m, y);
  long days = 1;
  for (y = 1900; y <= 2099; ++y)
    for (m = 1; m <= 12; ++m) {
      const int length = m == 2                                    ? (y % 4 == 0 ? 29 : 28)
                         : (m == 4 || m == 6 || m == 9 || m == 11) ? 30
                                                                   : 31;
      for (d = (y == 1900 && m == 1) ? 2 : 1; d <= length; ++d) {
        const int w = day_of_week(d, m, y);
        ASSERT_EQ(w, (last + 1) % 7) << d << "." << m << "." << y;
        last = w;
        ++days;
      }
    }
  EXPECT_EQ(days, 200 * 365 + 50);
}

}  // namespace
}  // namespace veldra
