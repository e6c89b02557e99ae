// Branch boundary switches: a table of junction configurations of three
// branches (segments 2-4, 7-9 and 12-14, boundary segments between) read
// from built control files, with the switches each branch gets, and the
// junction items that are refused (beyond the card's own range checks).
#include <cmath>
#include <string>
#include <vector>

#include "main/setup/initial_state_fixture.hpp"

namespace veldra {
namespace {

using testing_support::InitialStateTest;

// The switches of a branch that are set, in a fixed order.
std::string switches_of(int b) {
  // The names appear in the order of this table, so the expected strings below must list theirs in
  // the same order, parted by one space. The table holds references to the model's arrays, so a
  // call reads what the latest start-up left there.
  const struct {
    const char* name;
    const Array<bool, 1>& sw;
  } all[] = {{"QINON", QINON},           {"UPFLOWJOIN", UPFLOWJOIN}, {"UPINTERNAL", UPINTERNAL},
             {"UPINTFLAG2", UPINTFLAG2}, {"UPHEADANY", UPHEADANY},   {"UHEAD", UHEAD},
             {"UHEADEXT", UHEADEXT},     {"STRON", STRON},           {"DNHEADANY", DNHEADANY},
             {"DHEAD", DHEAD},           {"DHEADEXT", DHEADEXT}};
  std::string s;
  for (const auto& x : all) {
    if (!x.sw(b)) continue;
    if (!s.empty()) s += ' ';
    s += x.name;
  }
  return s;
}

// Junction items as written on the card: 0 for no junction, a positive number for a segment, -1
// for an external head. Any other negative upstream value asks for the outlet outflow of the
// branch ending at that segment.
struct Ends {
  int up, down;  // BRCARD3, BRCARD4
};

struct BranchCase {
  const char* name;
  std::vector<Ends> ends;            // branches 1 to 3
  std::vector<std::string> expected;  // switches set, per branch
  // Indexed by the branch that gives its outlet outflow, holding the branch that receives it: -4
  // upstream of branch 2 puts 2 in the entry of branch 1, whose last segment is 4.
  std::vector<int> strtobr;          // STRTOBR per branch
  // An outlet link loses its minus sign, so -14 becomes 14, while -1 stays as it is.
  std::vector<int> brcard3;          // BRCARD3 after the decoding
  bool headext = false;              // HEADEXTWB(1)
};

const char* const kFlow = "QINON STRON";

TEST_F(InitialStateTest, BranchSwitchesOfEachJunctionConfiguration) {
  // The same upstream item can mean two things. Segment 4 ends branch 1: if branch 1 names 7
  // downstream, 4 is a flow join and QINON stays set; if branch 1 ends with 0, 4 is a head and
  // QINON is off. A nonzero downstream item turns STRON off.
  const std::vector<BranchCase> cases = {
      {"three separate branches", {{0, 0}, {0, 0}, {0, 0}}, {kFlow, kFlow, kFlow}, {0, 0, 0},
       {0, 0, 0}},
      {"branch 2 continues branch 1",
       {{0, 7}, {4, 0}, {0, 0}},
       {"QINON DNHEADANY DHEAD", "QINON UPFLOWJOIN UPINTERNAL STRON", kFlow},
       {0, 0, 0},
       {0, 4, 0}},
      {"branch 2 takes the outlet outflow of branch 1",
       {{0, 0}, {-4, 0}, {0, 0}},
       {kFlow, "QINON UPINTERNAL UPINTFLAG2 STRON", kFlow},
       {2, 0, 0},
       {0, 4, 0}},
      {"continuation and outlet outflow together",
       {{0, 7}, {-4, 0}, {0, 0}},
       {"QINON DNHEADANY DHEAD", "QINON UPFLOWJOIN UPINTERNAL UPINTFLAG2 STRON", kFlow},
       {2, 0, 0},
       {0, 4, 0}},
      {"outlet outflow of branch 3 feeds branch 1",
       {{-14, 0}, {0, 0}, {0, 0}},
       {"QINON UPINTERNAL UPINTFLAG2 STRON", kFlow, kFlow},
       {0, 0, 1},
       {14, 0, 0}},
      {"heads from inner segments and the last segment of a branch that does not flow on",
       {{0, 0}, {3, 13}, {4, 0}},
       {kFlow, "UPHEADANY UHEAD DNHEADANY DHEAD", "UPHEADANY UHEAD STRON"},
       {0, 0, 0},
       {0, 3, 4}},
      {"external heads",
       {{-1, 0}, {0, -1}, {0, 0}},
       {"UPHEADANY UHEADEXT STRON", "QINON DNHEADANY DHEADEXT", kFlow},
       {0, 0, 0},
       {-1, 0, 0},
       true},
  };
  for (const BranchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Three active segments and two boundary segments per branch give the segment numbers used in
    // the table.
    test::ModelInput m = test::model_with(1, 3, 3, 6);
    for (int b = 0; b < 3; ++b) {
      m.branches[b].upstream = c.ends[b].up;
      m.branches[b].downstream = c.ends[b].down;
    }
    ASSERT_TRUE(started(m));
    // Guards the numbering, since every junction item above depends on it.
    ASSERT_EQ(USEG(2), 7);
    ASSERT_EQ(DSEG(1), 4);
    for (int b = 1; b <= 3; ++b) {
      EXPECT_EQ(switches_of(b), c.expected[b - 1]) << "branch " << b;
      EXPECT_EQ(STRTOBR(b), c.strtobr[b - 1]) << "branch " << b;
      EXPECT_EQ(BRCARD3(b), c.brcard3[b - 1]) << "branch " << b;
      // Downstream items are kept as given, -1 included.
      EXPECT_EQ(DNJOINSEG(b), c.ends[b - 1].down) << "branch " << b;
      EXPECT_EQ(BRCARD4(b), c.ends[b - 1].down) << "branch " << b;
    }
    EXPECT_EQ(HEADEXTWB(1), c.headext);
    EXPECT_TRUE(FLATWB(1));
  }
}

TEST_F(InitialStateTest, JunctionItemsThatNameNoBranchSegmentAreRefused) {
  // Segments 5, 6 and 10 are boundary segments, and 3 is an inner one, which can serve as a head
  // but not as an outlet link.
  const struct {
    int branch;
    Ends ends;
    const char* what;
  } cases[] = {
      {2, {5, 0}, "BRCARD3 = 5 is not a segment of any branch"},
      {2, {-3, 0}, "BRCARD3 = -3: segment 3 is not the last segment of a branch"},
      {2, {-5, 0}, "BRCARD3 = -5: segment 5 is not the last segment of a branch"},
      {1, {0, 6}, "BRCARD4 = 6 is neither 0 (outlet structures), -1 (downstream head file) nor"},
      {3, {0, 10}, "BRCARD4 = 10 is neither 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ModelInput m = test::model_with(1, 3, 3, 6);
    m.branches[c.branch - 1].upstream = c.ends.up;
    m.branches[c.branch - 1].downstream = c.ends.down;
    const auto e = start(m);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->status(), 1);
    const std::string expected = "Fatal error: file \"vd_con.npt\", card 12, branch " +
                                 std::to_string(c.branch) + ": " + c.what;
    // Only the start of the report is compared, so an entry may stop partway through the message.
    EXPECT_EQ(std::string(e->report()).substr(0, expected.size()), expected);
  }
}

TEST_F(InitialStateTest, AnySlopedBranchMakesItsWaterbodySloped) {
  test::ModelInput m = test::model_with(2, 2, 3, 6);
  // This is branch 4, the second of waterbody 2; branch 3 stays flat, so one sloped branch is
  // enough.
  m.branches[3].slope = 0.001;
  ASSERT_TRUE(started(m));
  EXPECT_TRUE(FLATWB(1));
  EXPECT_FALSE(FLATWB(2));
  EXPECT_EQ(BRANGLE(1), 0.0);
  EXPECT_EQ(BRSIN(1), 0.0);
  EXPECT_EQ(BRCOS(1), 1.0);
  // The slope is a tangent, so the angle is its arctangent.
  EXPECT_DOUBLE_EQ(BRANGLE(4), std::atan(0.001));
  EXPECT_DOUBLE_EQ(BRSIN(4), std::sin(std::atan(0.001)));
  EXPECT_DOUBLE_EQ(BRCOS(4), std::cos(std::atan(0.001)));
}

}  // namespace
}  // namespace veldra
