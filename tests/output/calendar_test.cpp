/*
 * Checks the program's calendar and its console status line. Both work on global state: a test
 * sets the globals, calls calendar_date or screen_status, then compares the globals or the
 * captured console text. calendar_date is tried on single days and then on a run of consecutive
 * days, where each call starts from the date the last one left.
 */
#include "output/calendar.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/units.hpp"
#include "state/schedules.hpp"

namespace veldra {
namespace {

void start_calendar(int year, int day) {
  CALYEAR = year;
  LEAPFLAG = year % 4 == 0;
  DAYCOUNT = day;
  // Values no real date has, so a call that left the month name, month number or day of the month
  // unset would fail the comparison.
  MONTHNAME = "xxxxxxxxx";
  MONTHNUM = -1;
  DAYOFMON = -1;
}

TEST(CalendarTest, DatesAcrossLeapYearsAndYearBoundaries) {
  struct Case {
    int year, day;                 // in
    int out_year, out_day;         // carried
    int month, day_of_month;
    const char* name;
  };
  // Day counts outside the year are carried both ways: 2001 day 800 loses 365 twice and becomes
  // 2003 day 70, which is 11 March (70 - 59), while day 0 is the last day of the year before.
  // Every fourth year counts as a leap year, centuries too, so day 60 of 1900 is 29 February.
  const Case cases[] = {
      {2001, 1, 2001, 1, 1, 1, "  January"},      {2001, 31, 2001, 31, 1, 31, "  January"},
      {2001, 32, 2001, 32, 2, 1, " February"},    {2001, 59, 2001, 59, 2, 28, " February"},
      {2001, 60, 2001, 60, 3, 1, "    March"},    {2000, 59, 2000, 59, 2, 28, " February"},
      {2000, 60, 2000, 60, 2, 29, " February"},   {2000, 61, 2000, 61, 3, 1, "    March"},
      {2000, 335, 2000, 335, 11, 30, " November"}, {2001, 335, 2001, 335, 12, 1, " December"},
      {2001, 365, 2001, 365, 12, 31, " December"}, {2000, 366, 2000, 366, 12, 31, " December"},
      {2001, 366, 2002, 1, 1, 1, "  January"},    {2000, 367, 2001, 1, 1, 1, "  January"},
      {2001, 800, 2003, 70, 3, 11, "    March"},  {1900, 60, 1900, 60, 2, 29, " February"},
      {2100, 366, 2100, 366, 12, 31, " December"}, {2001, 0, 2000, 366, 12, 31, " December"},
      {2002, 0, 2001, 365, 12, 31, " December"},  {2001, -1, 2000, 365, 12, 30, " December"},
      {2001, 213, 2001, 213, 8, 1, "   August"},  {2004, 244, 2004, 244, 8, 31, "   August"},
  };
  for (const Case& c : cases) {
    start_calendar(c.year, c.day);
    calendar_date();
    const std::string label = std::to_string(c.year) + " day " + std::to_string(c.day);
    EXPECT_EQ(CALYEAR, c.out_year) << label;
    EXPECT_EQ(DAYCOUNT, c.out_day) << label;
    // The leap flag must belong to the carried year, not the one the case started in.
    EXPECT_EQ(LEAPFLAG, c.out_year % 4 == 0) << label;
    EXPECT_EQ(MONTHNUM, c.month) << label;
    EXPECT_EQ(DAYOFMON, c.day_of_month) << label;
    EXPECT_EQ(MONTHNAME.view(), c.name) << label;
  }
}

TEST(CalendarTest, DayByDayThroughTwoYearEnds) {
  // From 30 December 2003 through 2004 (a leap year) into 2005, one call a day
  // as the time loop makes them, counting the days of every month seen.
  start_calendar(2003, 364);
  // Gives the loop its first previous date, 30 December.
  calendar_date();
  int months_seen[13] = {};
  int last_month = MONTHNUM, last_day = DAYOFMON, last_year = CALYEAR;
  for (int step = 0; step < 370; ++step) {
    // The carry is written back to DAYCOUNT, so the increment after 1 January continues from 1.
    ++DAYCOUNT;
    calendar_date();
    // Only 2004 is passed through whole, so only its counts can equal full month lengths.
    if (CALYEAR == 2004) ++months_seen[MONTHNUM];
    if (MONTHNUM == last_month) {
      EXPECT_EQ(DAYOFMON, last_day + 1) << step;
    } else {
      EXPECT_EQ(DAYOFMON, 1) << step;
      // The remainder takes December (12) to January (1).
      EXPECT_EQ(MONTHNUM, last_month % 12 + 1) << step;
    }
    EXPECT_EQ(CALYEAR, MONTHNUM == 1 && DAYOFMON == 1 ? last_year + 1 : last_year) << step;
    last_month = MONTHNUM;
    last_day = DAYOFMON;
    last_year = CALYEAR;
  }
  const int lengths[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(months_seen[m], lengths[m]) << "month " << m;
  EXPECT_EQ(CALYEAR, 2005);
  EXPECT_EQ(DAYCOUNT, 3);  // 30 December 2003 + 370 days = 3 January 2005
}

std::string status_line() {
  ::testing::internal::CaptureStdout();
  screen_status();
  // Flushed before the capture ends, so that text still held in the console's buffer counts
  // towards this line.
  console().flush();
  return ::testing::internal::GetCapturedStdout();
}

// A line of blanks with each text placed from its column (counted from 1).
std::string placed(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string line;
  for (const auto& [column, text] : parts) {
    // Grows the line with blanks only when the text ends past it; a part that overlaps an earlier
    // one overwrites it.
    if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
    line.replace(column - 1, text.size(), text);
  }
  return line + "\n";
}

// The time steps are cut to whole seconds, not rounded: 59.9 prints as 59 and -0.5 as 0. A day too
// wide for its nine columns, such as 100000.000, prints as asterisks.
TEST(CalendarTest, StatusLineLayout) {
  struct Case {
    double jday, dlt, dltav;
    int nit, nv;
    std::string line;
  };
  // The day right-justified in columns 8-16, the time step from column 24,
  // the labels from columns 30, 46 and 60, integers at their own width.
  const Case cases[] = {
      {123.456, 59.9, 42.5, 1001, 3,
       placed({{1, "JDAY =   123.456 DLT = 59"}, {30, " DLTAV = 42"}, {46, " NIT = 1001"},
               {60, " NV = 3"}})},
      {100000.0, 0.9, 3600.0, 0, 0,
       placed({{1, "JDAY = ********* DLT = 0"}, {30, " DLTAV = 3600"}, {46, " NIT = 0"},
               {60, " NV = 0"}})},
      {1.0, 3600.0, 1.99, 123456, 12,
       placed({{1, "JDAY =     1.000 DLT = 3600"}, {30, " DLTAV = 1"}, {46, " NIT = 123456"},
               {60, " NV = 12"}})},
      {-5.25, 86400.0, -0.5, 7, 0,
       placed({{1, "JDAY =    -5.250 DLT = 86400"}, {30, " DLTAV = 0"}, {46, " NIT = 7"},
               {60, " NV = 0"}})},
  };
  for (const Case& c : cases) {
    JDAY = c.jday;
    DLT = c.dlt;
    DLTAV = c.dltav;
    NIT = c.nit;
    NV = c.nv;
    EXPECT_EQ(status_line(), c.line);
  }
  // The first example written out in full.
  EXPECT_EQ(cases[0].line, "JDAY =   123.456 DLT = 59     DLTAV = 42      NIT = 1001    NV = 3\n");
}

}  // namespace
}  // namespace veldra
