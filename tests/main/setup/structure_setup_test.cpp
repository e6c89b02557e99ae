// Structure outlets, withdrawal groups and the start-up refusals of the
// set-up, through the whole start-up of models written with the test-input
// builder.
#include <gtest/gtest.h>

#include <string>

#include "core/fatal.hpp"
#include "state/model_state.hpp"
#include "support/input_builder.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;
using test::read_file;

// Both words are eight characters wide and right-aligned. The leading blanks are part of the text
// the model receives, so keep them when editing.
constexpr const char* kDown = "    DOWN";
constexpr const char* kUp = "      UP";

// Items with the fields a case sets (the rest as the builder's defaults).
template <class T>
T item(int useg, int dseg, const char* direction) {
  T t;
  t.useg = useg;
  t.dseg = dseg;
  t.direction = direction;
  return t;
}
// The defaults give a plain withdrawal. A case overrides the last two arguments with other values,
// negative ones included, to see what the start-up makes of them.
test::Withdrawal withdrawal(int group, int segment, double flow_limit = 1.0,
                            double depth = 1.5) {
  test::Withdrawal w;
  w.group = group;
  w.segment = segment;
  w.flow_limit = flow_limit;
  w.depth = depth;
  return w;
}
// The quantity is a name that the start-up looks up among the model's constituents, and the group
// must be one that the withdrawals form.
test::AvoidanceRule rule(const char* quantity, int group) {
  test::AvoidanceRule r;
  r.quantity = quantity;
  r.group = group;
  return r;
}

// One waterbody of one branch, segments 2..5 (boundary segments 1 and 6),
// 8 layers of 1 m over a bottom at 100, the surface at 105.5.
ModelInput small_model() {
  // Layer 8 has its top at 100, so layer 7 spans 100 to 101 and layer 2 spans 105 to 106. The
  // surface at 105.5 therefore stands in the middle of layer 2.
  ModelInput m;
  m.nlay = 8;
  m.branches[0].segments = 4;
  m.waterbodies[0].layer_height = 1.0;
  m.waterbodies[0].water_surface = 105.5;
  return m;
}

// Each case breaks one thing in a fresh small model, and the start-up must stop with the status
// and text listed for it. The edits are lambdas without captures because the table stores them as
// plain function pointers.
TEST(StartupRefusals, LookupsLayersAndActiveSegments) {
  struct Case {
    const char* name;
    void (*edit)(ModelInput&);
    int status;
    const char* report;  // start of the report (status 1) or of vd.err (status 2)
  };
  const Case cases[] = {
      {"tributary_at_boundary_segment",
       [](ModelInput& m) { m.tributaries.emplace_back().segment = 1; }, 1,
       "Fatal error: file \"vd_con.npt\", card 60, tributary 1: segment ITR = 1 lies in no "
       "branch"},
      {"withdrawal_at_boundary_segment",
       [](ModelInput& m) { m.withdrawals.push_back(withdrawal(test::AUTO_INT, 6)); }, 1,
       "Fatal error: file \"vd_con.npt\", card 49, withdrawal 1: segment IWD = 6 lies in no "
       "branch"},
      {"spillway_into_boundary_segment",
       [](ModelInput& m) { m.spillways.push_back(item<test::Spillway>(3, 6, kUp)); }, 1,
       "Fatal error: file \"vd_con.npt\", card 27, spillway 1: downstream segment SPILLDSEG = 6 "
       "lies in no branch"},
      {"avoidance_rule_of_no_group",
       [](ModelInput& m) {
         // The oxygen constituent has to be active so that the rule gets past the lookup of its
         // quantity; a rule whose quantity is not found is dropped instead of refused. What
         // remains wrong is then group 2, which the single withdrawal does not form.
         m.withdrawals.emplace_back();
         m.constituents_word = test::ON;
         m.constituents[test::layout_of(m).cix.CIXDO].active = test::ON;
         m.avoid_word = test::ON;
         m.avoidance_rules.push_back(rule("DO", 2));
       },
       1,
       "Fatal error: file \"vd_con.npt\", card 57, rule 1: AVGROUP = 2 is not a blending group"},
      {"output_segment_twice",
       [](ModelInput& m) {
         // Both withdrawals sit in segment 4, so the segment itself is a valid choice and only its
         // second listing is at fault.
         m.withdrawals.assign(2, withdrawal(test::AUTO_INT, 4));
         m.withdrawal_output.word = test::ON;
         m.withdrawal_output.per_withdrawal = test::ON;
         m.withdrawal_output.segments = {4, 4};
       },
       1,
       "Fatal error: file \"vd_con.npt\", card 81, output segment 2: segment WDOSEG = 4 is "
       "listed already as output segment 1"},
      {"output_segment_outside_every_waterbody",
       [](ModelInput& m) {
         m.withdrawals.push_back(withdrawal(test::AUTO_INT, 4));
         m.withdrawal_output.word = test::ON;
         m.withdrawal_output.segments = {4, 6};
       },
       1,
       "Fatal error: file \"vd_con.npt\", card 81, output segment 2: segment WDOSEG = 6 lies "
       "in no waterbody"},
      {"blending_without_update_times",
       [](ModelInput& m) { m.withdrawals.assign(2, withdrawal(1, 4)); }, 1,
       "Fatal error: file \"vd_con.npt\", card 54: NBLENDT = 0: withdrawals that are not "
       "\"   FIXED\" or blending groups of several withdrawals need at least one update time"},
      {"floating_without_update_times",
       [](ModelInput& m) {
         // One withdrawal alone needs no update time; the floating elevation type is what calls
         // for one here.
         m.withdrawals.push_back(withdrawal(test::AUTO_INT, 4));
         m.withdrawals[0].elevation_type = "   FLOAT";
       },
       1, "Fatal error: file \"vd_con.npt\", card 54: NBLENDT = 0"},
      {"update_time_of_no_day",
       [](ModelInput& m) {
         // The first time, 0.25, is accepted and the report names entry 2, so 1.0 is already
         // outside the range of a time of day.
         m.withdrawals.push_back(withdrawal(test::AUTO_INT, 4));
         m.blend_times = {0.25, 1.0};
       },
       1,
       "Fatal error: file \"vd_con.npt\", card 55, update time 2: BLENDTIMES = 1 is not a time "
       "of day"},
      {"surface_below_the_grid",
       [](ModelInput& m) { m.waterbodies[0].water_surface_at = {{3, 99.5}}; }, 1,
       "Fatal error: file \"geo_wb1.npt\", waterbody 1, segment 3: the initial water surface "
       "ELWS = 99.5 lies below the top of the grid's bottom layer NLAY = 8 at 100"},
      {"water_in_the_bottom_layer",
       [](ModelInput& m) {
         // Layers 2 to 7 are 20 wide in segments 2 to 5, and segment 4 is also open in layer 8:
         // (4, 8) gives 20 while (3, 8) gives 0. The boundary columns and layer 1 stay closed.
         m.waterbodies[0].cross_section.width_at = [](int i, int k) {
           if (i == 1 || i == 6 || k == 1) return 0.0;
           return k < 8 || i == 4 ? 20.0 : 0.0;
         };
       },
       1,
       "Fatal error: file \"geo_wb1.npt\", waterbody 1, segment 4: the width BWIDTH = 20 of "
       "layer NLAY = 8 is above 0"},
      {"fewer_than_two_active_segments",
       [](ModelInput& m) { m.branches[0].min_layers = 6; }, 2,
       "Fatal error - insufficient segments in branch 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelInput m = small_model();
    c.edit(m);
    // The name must equal the one passed to ModelRun below, since vd.err is read from this
    // directory after the run object has failed to come into being.
    const std::filesystem::path dir = test::scratch_directory(std::string("refusal_") + c.name);
    try {
      // The whole start-up runs inside the constructor, so a refusal arrives here as an exception.
      ModelRun run(std::string("refusal_") + c.name, m);
      ADD_FAILURE() << "the start-up ended normally";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status(), c.status);
      const std::string text = c.status == 1 ? std::string(e.report()) : read_file(dir / "vd.err");
      // Only the beginning is compared, so a case may list a shortened text. A report shorter than
      // expected simply compares unequal, and the full text is printed on failure.
      EXPECT_EQ(text.substr(0, std::string(c.report).size()), c.report) << text;
    }
  }
}

// Two waterbodies of one branch each: segments 2..5 and 8..11.
ModelInput two_branch_model() {
  // Each branch takes six columns, four segments between two boundary ones: 1 to 6 for the first
  // and 7 to 12 for the second.
  ModelInput m = small_model();
  m.waterbodies.assign(2, m.waterbodies[0]);
  m.branches.assign(2, m.branches[0]);
  return m;
}

TEST(StructureOutlets, WhatEachStructureCanReleaseAndDeliver) {
  struct Case {
    const char* name;
    void (*edit)(ModelInput&);
    int extra_slots;  // raise of MXBSTR
    // Expected ANYWDRAW and ANYTRIB: whether the structure takes its water as a withdrawal, and
    // whether it delivers it as a tributary.
    bool wdraw, trib;
  };
  // The extra slot and the withdrawal flag are independent. A downward structure in segment 5, the
  // last of branch 1, raises MXBSTR by one even where the imposed level makes it a withdrawal,
  // whereas the gate in segment 3 adds none.
  const Case cases[] = {
      // At the outlet end of a branch with a free level: an outlet structure.
      {"down_spillway_at_outlet",
       [](ModelInput& m) { m.spillways.push_back(item<test::Spillway>(5, 0, kDown)); }, 1, false,
       false},
      {"pump_into_other_waterbody",
       [](ModelInput& m) { m.pumps.push_back(item<test::Pump>(3, 9, kUp)); }, 0, true, true},
      // Elsewhere a "    DOWN" structure still leaves as a withdrawal.
      {"down_gate_inside_branch",
       [](ModelInput& m) { m.gates.push_back(item<test::Gate>(3, 0, kDown)); }, 0, true,
       false},
      {"down_pipe_at_imposed_outlet_level",
       [](ModelInput& m) {
         // This imposes the level at the downstream end, which is the only reason the pipe does
         // not release as an outlet structure.
         m.branches[0].downstream = -1;
         m.pipes.push_back(item<test::Pipe>(5, 0, kDown));
       },
       1, true, false},
      // Into the first segment of a plain inflow branch: its inflow.
      {"down_spillway_into_inflow_of_branch",
       [](ModelInput& m) { m.spillways.push_back(item<test::Spillway>(5, 8, kDown)); },
       1, false, false},
      {"down_spillway_into_middle_of_branch",
       [](ModelInput& m) { m.spillways.push_back(item<test::Spillway>(5, 10, kDown)); },
       1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelInput m = two_branch_model();
    c.edit(m);
    // The slot count before the raise comes from the edited input, because the start-up leaves
    // only the raised value in the global MXBSTR.
    const int read_slots = test::layout_of(m).MXBSTR;
    ModelRun run(std::string("structures_") + c.name, m);
    EXPECT_EQ(MXBSTR, read_slots + c.extra_slots);
    EXPECT_EQ(ANYWDRAW, c.wdraw);
    EXPECT_EQ(ANYTRIB, c.trib);
    // The structure arrays must be sized with the raised count, otherwise the added structure
    // would have no place in them.
    EXPECT_EQ(STRELEV.extent(1), MXBSTR);
    EXPECT_EQ(QSTR.extent(2), 2);
  }
  // Both ends of a pump found in their branches and waterbodies.
  ModelInput m = two_branch_model();
  m.pumps.push_back(item<test::Pump>(3, 9, kUp));
  ModelRun run("structures_pump_ends", m);
  EXPECT_EQ(PUMPUBR(1), 1);
  EXPECT_EQ(PUMPUWB(1), 1);
  EXPECT_EQ(PUMPDBR(1), 2);
  EXPECT_EQ(PUMPDWB(1), 2);
}

TEST(WithdrawalGroups, GroupsRatiosUnitsAndRules) {
  ModelInput m = small_model();
  m.constituents_word = test::ON;
  const test::ModelLayout layout = test::layout_of(m);
  m.constituents[layout.cix.CIXDO].active = test::ON;
  // Withdrawals 1 and 2 form group 1 in segment 4, and withdrawal 3 alone forms group 2 in segment
  // 5. The odd limits and depth are checked below: 2.5 comes back as 1.0, -3.0 is kept, and the
  // depth -2.0 comes back as 1.5 with WDPOINT set.
  m.withdrawals = {withdrawal(1, 4, 2.5, -2.0), withdrawal(1, 4), withdrawal(2, 5, -3.0)};
  m.blend_times = {0.5};  // a group of two needs an update time
  m.withdrawal_output.word = test::ON;
  m.withdrawal_output.per_withdrawal = test::ON;
  m.withdrawal_output.blending = test::ON;
  m.withdrawal_output.segments = {4, 5};
  m.avoid_word = test::ON;
  // The first rule also names group 0, yet it causes no refusal because its unknown quantity drops
  // it.
  m.avoidance_rules = {rule("NOSUCH", 0), rule("DO", 2)};
  ModelRun run("withdrawal_groups", m);

  EXPECT_EQ(NBLENDG, 2);
  EXPECT_EQ(GRPNMEM(1), 2);
  EXPECT_EQ(GRPNMEM(2), 1);
  EXPECT_EQ(GRPMEM(1, 1), 1);
  EXPECT_EQ(GRPMEM(2, 1), 2);
  EXPECT_EQ(GRPMEM(1, 2), 3);
  // The members of a group start with equal shares: 1/2 each in group 1, and the whole for the
  // single member of group 2.
  EXPECT_DOUBLE_EQ(RATIO(1), 0.5);
  EXPECT_DOUBLE_EQ(RATIO(2), 0.5);
  EXPECT_DOUBLE_EQ(RATIO(3), 1.0);
  EXPECT_TRUE(TTCTRLON);  // a group of two blends
  EXPECT_FALSE(ANYNONFIXED);
  EXPECT_DOUBLE_EQ(WDQLIM(1), 1.0);
  EXPECT_DOUBLE_EQ(WDQLIM(3), -3.0);
  EXPECT_DOUBLE_EQ(WDDEPTH(1), 1.5);
  EXPECT_TRUE(WDPOINT(1));
  // Units: the blending file, then four per withdrawal of segment 4 (the
  // only segment with two), then the avoidance log.
  ASSERT_TRUE(BLENDOUT);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(WDFILEON(i));
    // Withdrawal 1 gets BLENDUNIT + 1 to + 4 and withdrawal 2 gets + 5 to + 8, which leaves + 9
    // for the avoidance log.
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(WDOUNIT(i, k), BLENDUNIT + 4 * (i - 1) + k);
  }
  EXPECT_FALSE(WDFILEON(3));
  // The rule naming no quantity is dropped; the oxygen rule is kept.
  ASSERT_TRUE(AVOIDON);
  EXPECT_EQ(NAVRULE, 1);
  EXPECT_EQ(AVINDEX(1), layout.cix.CIXDO);
  EXPECT_EQ(AVGROUP(1), 2);
  EXPECT_TRUE(AVKIND(1) == " REGULAR");
  EXPECT_EQ(AVOIDUNIT, BLENDUNIT + 9);
}

TEST(WithdrawalGroups, GroupWithoutWithdrawalStopsTheRun) {
  ModelInput m = small_model();
  // Groups 1, 1 and 3 leave group 2 without a member. No update time is given either, which alone
  // would stop the run with status 1, so the expected status 2 also shows that the empty group is
  // found first.
  m.withdrawals = {withdrawal(1, test::AUTO_INT), withdrawal(1, test::AUTO_INT),
                   withdrawal(3, test::AUTO_INT)};
  try {
    ModelRun run("withdrawal_group_empty", m);
    ADD_FAILURE() << "the start-up ended normally";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 2);
  }
}

}  // namespace
}  // namespace veldra
