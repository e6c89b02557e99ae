#include "core/array.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/text.hpp"

namespace veldra {
namespace {

TEST(Array, FirstIndexFastestAndOneBased) {
  Array<double, 3> a(2, 3, 4);
  EXPECT_EQ(a.size(), 24);
  double v = 0;
  for (double& x : a) x = v++;
  // (K, I, J) is followed in storage by (K + 1, I, J).
  EXPECT_EQ(a(1, 1, 1), 0.0);
  EXPECT_EQ(a(2, 1, 1), 1.0);
  EXPECT_EQ(a(1, 2, 1), 2.0);
  EXPECT_EQ(a(1, 1, 2), 6.0);
  EXPECT_EQ(a(2, 3, 4), 23.0);
}

TEST(Array, ValueInitialisedAndZeroExtents) {
  Array<double, 2> d(3, 2);
  for (double x : d) EXPECT_EQ(x, 0.0);
  Array<int, 1> i(5);
  for (int x : i) EXPECT_EQ(x, 0);
  Array<bool, 1> b(4);
  for (bool x : b) EXPECT_FALSE(x);
  Array<Text<8>, 1> t(2);
  EXPECT_EQ(t(1), "        ");
  EXPECT_TRUE(t(2).blank());

  Array<double, 2> empty(4, 0);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_TRUE(empty.empty());
  Array<double, 3> negative(-3, 2, 2);
  EXPECT_EQ(negative.extent(1), 0);
  EXPECT_EQ(negative.size(), 0);
  // Epiphyton rate terms with no groups: NLAY x NSEG x 0 x 5.
  Array<double, 4> rates(3, 4, 0, 5);
  EXPECT_EQ(rates.size(), 0);
  EXPECT_EQ(rates.extent(4), 5);
  EXPECT_EQ(rates.slice(2).size(), 0);
}

TEST(Array, ViewsShareStorageBothWays) {
  Array<double, 3> conc(3, 4, 5);
  Array<double, 2> cdo = conc.slice(4);
  EXPECT_FALSE(cdo.owns());
  cdo(2, 3) = 7.5;
  EXPECT_EQ(conc(2, 3, 4), 7.5);
  conc(1, 4, 4) = -2.0;
  EXPECT_EQ(cdo(1, 4), -2.0);

  Array<double, 3> group = conc.range(2, 3);  // positions 2..4
  EXPECT_EQ(group.extent(3), 3);
  conc(3, 1, 3) = 11.0;
  EXPECT_EQ(group(3, 1, 2), 11.0);
  group(1, 2, 3) = 4.0;
  EXPECT_EQ(cdo(1, 2), 4.0);

  Array<double, 3> none = conc.range(3, 0);
  EXPECT_EQ(none.size(), 0);

  // Rate views: the fourth index fixed, the group index kept.
  Array<double, 4> algrate(2, 3, 2, 6);
  Array<double, 3> asetin = algrate.slice(5);
  asetin(2, 3, 2) = 1.25;
  EXPECT_EQ(algrate(2, 3, 2, 5), 1.25);

  // Unit views of a waterbody-by-kind table.
  Array<int, 2> outunit(3, 7);
  Array<int, 1> snapunit = outunit.slice(1);
  outunit(2, 1) = 57;
  EXPECT_EQ(snapunit(2), 57);
}

TEST(Array, MovedArrayKeepsViewsValid) {
  Array<double, 2> a(2, 2);
  Array<double, 1> col = a.slice(2);
  Array<double, 2> b = std::move(a);
  b(1, 2) = 3.0;
  EXPECT_EQ(col(1), 3.0);
  EXPECT_EQ(a.size(), 0);
}

TEST(Array, OverflowingSizeIsTheMemoryReport) {
  Array<double, 4> a;
  try {
    a.allocate(1 << 30, 1 << 30, 1 << 30, 4);
    FAIL() << "no report";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), kExitInputOutput);
    EXPECT_NE(std::string(e.what()).find("insufficient memory"), std::string::npos);
  }
}

TEST(Array, PlanCountsBytesAndCreatesNothing) {
  Array<double, 2> a;
  Array<int, 1> b(3);
  index_t outer = 0;
  {
    AllocationPlan plan;
    a.allocate(4, 5);  // 160 bytes
    b.allocate(10);    // 40 bytes; b keeps its 3 elements
    {
      AllocationPlan inner;  // counts alone while it lives
      a.allocate(1, 1);
      EXPECT_EQ(inner.bytes(), 8);
    }
    a.allocate(0, 7);  // nothing
    outer = plan.bytes();
    // A size beyond the size type makes the plan's count the largest value.
    Array<double, 4> huge;
    huge.allocate(1 << 30, 1 << 30, 1 << 30, 4);
    EXPECT_EQ(plan.bytes(), std::numeric_limits<index_t>::max());
    huge.allocate(1, 1, 1, 1);
    EXPECT_EQ(plan.bytes(), std::numeric_limits<index_t>::max());
  }
  EXPECT_EQ(outer, 200);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.size(), 3);
  a.allocate(2, 2);  // no plan: created
  EXPECT_EQ(a.size(), 4);
}

TEST(Text, PaddingCuttingAndComparison) {
  Text<8> w("ON");
  EXPECT_EQ(w.view(), "ON      ");
  EXPECT_TRUE(w == "ON");
  EXPECT_FALSE(w == "      ON");
  Text<8> r("      ON");
  EXPECT_TRUE(r == "      ON");
  EXPECT_FALSE(r == "      on");
  Text<4> cut("ABCDEFG");
  EXPECT_EQ(cut.view(), "ABCD");
  EXPECT_EQ(Text<72>("file.npt").trimmed(), "file.npt");
}

}  // namespace
}  // namespace veldra
