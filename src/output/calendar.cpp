#include "output/calendar.hpp"

#include "core/edited_write.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "output/snapshot_tables.hpp"
#include "state/schedules.hpp"

namespace veldra {

namespace {

bool is_leap_year(int year) { return year % 4 == 0; }

// First day of the year of each month in a common year (month 13: the day
// after the end of the year).
constexpr int kMonthStart[13] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

const char* const kMonthName[12] = {"  January", " February", "    March", "    April",
                                    "      May", "     June", "     July", "   August",
                                    "September", "  October", " November", " December"};

// The layout of the console status line, compiled before the run starts.
const Format& kStatusLayout = Format::get("(A,F9.3,A,I0,T30,A,I0,T46,A,I0,T60,A,I0)");

}  // namespace

void carry_day_into_year(int& day, int& year, bool& leap) {
  while (day < 1) {
    --year;
    leap = is_leap_year(year);
    day += leap ? 366 : 365;
  }
  while (day > 365) {
    if (leap && day == 366) break;  // 31 December of a leap year
    day -= leap ? 366 : 365;
    ++year;
    leap = is_leap_year(year);
  }
}

void calendar_date() {
  carry_day_into_year(DAYCOUNT, CALYEAR, LEAPFLAG);
  const int d = DAYCOUNT;
  const int l = LEAPFLAG ? 1 : 0;
  int m = 0;  // month index 0..11
  if (d >= kMonthStart[1]) {
    // February and later: every start from March on moves by one in a leap year.
    m = 1;
    while (m < 11 && d >= kMonthStart[m + 1] + l) ++m;
  }
  const int start = m >= 2 ? kMonthStart[m] + l : kMonthStart[m];
  MONTHNUM = m + 1;
  DAYOFMON = d - start + 1;
  MONTHNAME = kMonthName[m];
}

void screen_status() {
  // The time steps in whole seconds, truncated toward zero.
  write_edited(console(), kStatusLayout, "JDAY = ", JDAY, " DLT = ", whole(DLT), " DLTAV = ",
               whole(DLTAV), " NIT = ", NIT, " NV = ", NV);
}

}  // namespace veldra
