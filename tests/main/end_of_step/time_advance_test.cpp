// The time advance and the output due test on hand-set clocks and schedules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/fatal.hpp"
#include "main/outputs/output_schedule.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

constexpr double kDay = 86400.0;

// A clock of one waterbody with a time-step schedule of the given entries.
class TimeAdvanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::reset_model_state();
    NWBOD = 1;
    FLUXELTSEC.allocate(1);
  }
  void TearDown() override { test::reset_model_state(); }

  // Clock at `day` (ELTSEC, JDAY, calendar counters of a 2001 start day).
  void at_day(double day, double start_day) {
    STARTDAY = start_day;
    ELTSEC = day * kDay;
    JDAY = day;
    DAYCOUNT = static_cast<int>(day);
    NEXTIDAY = DAYCOUNT + 1;
    CALYEAR = 2001;
    LEAPFLAG = false;
    DAYEND = 1000.0;
  }

  void schedule(std::vector<double> dates, std::vector<double> maxima, std::vector<double> fractions) {
    const int n = static_cast<int>(dates.size());
    MXDATES = n;
    NDLTDATE = n;
    DLTDATE.allocate(n);
    DLTMAXT.allocate(n);
    DLTFRAC.allocate(n);
    for (int i = 1; i <= n; ++i) {
      DLTDATE(i) = dates[static_cast<std::size_t>(i - 1)];
      DLTMAXT(i) = maxima[static_cast<std::size_t>(i - 1)];
      DLTFRAC(i) = fractions[static_cast<std::size_t>(i - 1)];
    }
    DPDLT = 1;
  }
};

struct NextStepCase {
  const char* what;
  double dlt, dltlast, dltnext, fraction_at_head, floor, max_step;
  double expected_dlt;
};

TEST_F(TimeAdvanceTest, NextStepIsTheCandidateWithinGrowthFloorAndMaximum) {
  const NextStepCase cases[] = {
      {"stable step times the fraction", 3600, 3600, 5000, 0.5, 1, 3600, 2500},
      {"growth limit 1.1 x the last unshortened step", 3600, 3000, 1e6, 0.9, 1, 1e5, 3300},
      {"floor", 3600, 3600, 0.1, 0.5, 10, 3600, 10},
      {"maximum step of the schedule entry", 3600, 3600, 1e6, 0.9, 1, 1800, 1800},
      {"the fraction held since the loop head, not the entry's", 100, 100, 100, 0.25, 1, 3600, 25},
  };
  for (const NextStepCase& c : cases) {
    SCOPED_TRACE(c.what);
    NIT = 0;
    FLUXELTSEC(1) = 0.0;
    at_day(10.0, 1.0);
    schedule({1.0}, {c.max_step}, {0.5});
    DLT = c.dlt;
    DLTLAST = c.dltlast;
    DLTNEXT = c.dltnext;
    DLTFRACSTEP = c.fraction_at_head;
    DLTFLOOR = c.floor;
    time_advance();
    EXPECT_DOUBLE_EQ(DLT, c.expected_dlt);
    EXPECT_DOUBLE_EQ(DLTNEXT, c.max_step / 0.5);
    EXPECT_EQ(NIT, 1);
    EXPECT_DOUBLE_EQ(JDAY, (10.0 * kDay + c.dlt) * 1.1574074074074073E-05);
    EXPECT_DOUBLE_EQ(ELTMJD, JDAY - 1.0);
    EXPECT_DOUBLE_EQ(DLTAV, (ELTSEC - 1.0 * kDay) / 1.0);
    EXPECT_DOUBLE_EQ(FLUXELTSEC(1), c.dlt);
  }
}

TEST_F(TimeAdvanceTest, ScheduleMovesOneEntryPerStepAndStaysOnTheLast) {
  at_day(10.0, 1.0);
  schedule({1.0, 10.01, 10.02}, {3600, 60, 30}, {0.5, 0.5, 0.25});
  DLT = DLTLAST = 3600;
  DLTNEXT = 1e9;
  DLTFRACSTEP = 0.5;
  DLTFLOOR = 1;
  time_advance();  // passes both later start dates: one entry only
  EXPECT_EQ(DPDLT, 2);
  EXPECT_DOUBLE_EQ(DLT, 60);
  EXPECT_DOUBLE_EQ(DLTNEXT, 120);
  DLTFRACSTEP = 0.5;
  time_advance();
  EXPECT_EQ(DPDLT, 3);
  EXPECT_DOUBLE_EQ(DLTNEXT, 120);
  time_advance();
  EXPECT_EQ(DPDLT, 3);  // the last entry stays
}

TEST_F(TimeAdvanceTest, DayCounterCountsEveryWholeDayOfALongStep) {
  at_day(10.5, 1.0);
  schedule({1.0}, {400000}, {1.0});
  DLT = DLTLAST = 3.2 * kDay;
  DLTNEXT = 1e9;
  DLTFRACSTEP = 1.0;
  DLTFLOOR = 1;
  DAYOFMON = 7;
  time_advance();
  EXPECT_NEAR(JDAY, 13.7, 1e-12);
  EXPECT_EQ(DAYCOUNT, 13);
  EXPECT_EQ(NEXTIDAY, 14);
  EXPECT_EQ(MONTHNUM, 1);
  EXPECT_EQ(DAYOFMON, 13);
  EXPECT_TRUE(DAYTEXT == " 13");  // the day of the month of the new day
  EXPECT_TRUE(ICESEASON);         // day 13 < 40

  // Across the end of the year: 360.5 + 10 days is 5 January 2002.
  at_day(360.5, 1.0);
  DLT = DLTLAST = 10.0 * kDay;
  time_advance();
  EXPECT_EQ(CALYEAR, 2002);
  EXPECT_EQ(DAYCOUNT, 5);
  EXPECT_EQ(NEXTIDAY, 371);
  EXPECT_EQ(DAYOFMON, 5);
  EXPECT_EQ(MONTHNUM, 1);
}

TEST_F(TimeAdvanceTest, ShortStepWithinADayLeavesTheCounter) {
  at_day(100.25, 1.0);
  schedule({1.0}, {3600}, {1.0});
  DLT = DLTLAST = 3600;
  DLTNEXT = 3600;
  DLTFRACSTEP = 1.0;
  DLTFLOOR = 1;
  time_advance();
  EXPECT_EQ(DAYCOUNT, 100);
  EXPECT_EQ(NEXTIDAY, 101);
  EXPECT_FALSE(ICESEASON);
}

TEST_F(TimeAdvanceTest, EndDaySmallestStepAndKineticsSwitch) {
  at_day(1.5, 1.0);
  schedule({1.0}, {3600}, {0.5});
  DAYEND = (1.5 * kDay + 1800.0) * 1.1574074074074073E-05;
  DLT = 1800;
  DLTLAST = 2000;
  DLTNEXT = 100;
  DLTFRACSTEP = 0.5;
  DLTFLOOR = 1;
  MINDLT = 3000;
  WQON = true;
  KINFREQ = 2;
  NIT = 1;
  time_advance();
  EXPECT_TRUE(RUNFINISHED);         // the step ends exactly at the end day
  EXPECT_DOUBLE_EQ(MINDLT, 2000);   // compared with the candidate 50, records DLTLAST
  EXPECT_DOUBLE_EQ(JDMIN, JDAY);
  EXPECT_TRUE(KINUPD);              // NIT = 2
  WQON = false;
  time_advance();
  EXPECT_TRUE(KINUPD);              // unchanged without constituents
}

// ---------------------------------------------------------------------------
// Output due test

struct Schedule {
  std::vector<double> dates, freqs;
  double next = 0.0;
  int pointer = 1;
  bool due(double day) {
    JDAY = day;
    return output_due(true, next, pointer, dates.data(), freqs.data(), static_cast<int>(dates.size()), "test");
  }
};

TEST(OutputDue, StaysOnTheGridOfItsStartDateWhateverTheStep) {
  Schedule s{{10.0}, {1.0}, 10.0};
  EXPECT_FALSE(s.due(9.99));
  EXPECT_TRUE(s.due(10.3));   // first step ending at or after day 10
  EXPECT_DOUBLE_EQ(s.next, 11.0);
  EXPECT_FALSE(s.due(10.9));
  EXPECT_TRUE(s.due(11.7));
  EXPECT_DOUBLE_EQ(s.next, 12.0);  // one frequency after the scheduled day, not after JDAY
  EXPECT_TRUE(s.due(12.0));
  EXPECT_DOUBLE_EQ(s.next, 13.0);
}

TEST(OutputDue, NewStartDateRestartsTheSeriesWithItsFrequency) {
  Schedule s{{100.0, 200.0, 1001.0}, {1.0, 5.0, 1.0}, 100.0};
  std::vector<double> written;
  for (double day = 99.75; day <= 209.5; day += 0.75)
    if (s.due(day)) written.push_back(day);
  ASSERT_GE(written.size(), 3u);
  EXPECT_DOUBLE_EQ(written[0], 100.5);
  EXPECT_DOUBLE_EQ(written[1], 101.25);
  // The step that ends at or after day 200 writes and sets the next day to 205.
  double at_200 = 0.0;
  for (double d : written)
    if (d >= 200.0) {
      at_200 = d;
      break;
    }
  EXPECT_DOUBLE_EQ(at_200, 200.25);
  EXPECT_EQ(s.pointer, 2);
  EXPECT_DOUBLE_EQ(s.next, 210.0);  // 205 written at 205.5, next 210
}

TEST(OutputDue, OneEntryPerStepAndNoneAfterTheLast) {
  Schedule s{{1.0, 2.0, 3.0}, {10.0, 10.0, 0.5}, 1.0};
  EXPECT_TRUE(s.due(3.5));  // passes the start dates 2 and 3: moves to entry 2 only
  EXPECT_EQ(s.pointer, 2);
  EXPECT_DOUBLE_EQ(s.next, 12.0);
  EXPECT_TRUE(s.due(3.6));  // entry 3 now
  EXPECT_EQ(s.pointer, 3);
  EXPECT_DOUBLE_EQ(s.next, 3.5);
  EXPECT_TRUE(s.due(50.0));  // the list is full: no entry after the last one
  EXPECT_EQ(s.pointer, 3);
  EXPECT_DOUBLE_EQ(s.next, 4.0);
}

TEST(OutputDue, ZeroFrequencyIsDueAtEveryStep) {
  Schedule s{{5.0}, {0.0}, 5.0};
  EXPECT_FALSE(s.due(4.0));
  EXPECT_TRUE(s.due(5.1));
  EXPECT_TRUE(s.due(5.2));
  EXPECT_TRUE(s.due(5.3));
  EXPECT_DOUBLE_EQ(s.next, 5.0);
}

TEST(OutputDue, KindSwitchedOffNeverMoves) {
  std::vector<double> dates{1.0, 2.0}, freqs{1.0, 1.0};
  double next = 1.0;
  int pointer = 1;
  JDAY = 5.0;
  EXPECT_FALSE(output_due(false, next, pointer, dates.data(), freqs.data(), 2, "test"));
  EXPECT_EQ(pointer, 1);
  EXPECT_DOUBLE_EQ(next, 1.0);
}

TEST(OutputDue, PointerOutsideItsListIsAFatalReport) {
  std::vector<double> dates{1.0}, freqs{1.0};
  double next = 1.0;
  int pointer = 2;
  JDAY = 5.0;
  try {
    output_due(true, next, pointer, dates.data(), freqs.data(), 1, "snapshot");
    FAIL() << "no fatal report";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 1);
    EXPECT_EQ(std::string(e.report()),
              "Fatal error: the snapshot schedule points at date entry 2, outside its list of 1 "
              "entries");
  }
}

}  // namespace
}  // namespace veldra
