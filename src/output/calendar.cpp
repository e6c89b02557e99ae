#include "output/calendar.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/format.hpp"
#include "core/units.hpp"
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

// Whole seconds of a time step, truncated toward zero (a value outside the
// range of 64-bit integers is held at its limit; not-a-number gives 0).
std::int64_t whole_seconds(double s) {
  if (!(s == s)) return 0;
  if (s >= 9.2e18) return INT64_MAX;
  if (s <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(std::trunc(s));
}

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
  // Compiled once; the item list and the line buffer keep their storage.
  static const Format& layout = Format::get("(A,F9.3,A,I0,T30,A,I0,T46,A,I0,T60,A,I0)");
  static FormatItems items;
  static std::string line;
  const std::int64_t dlt = whole_seconds(DLT);
  const std::int64_t dltav = whole_seconds(DLTAV);
  items.clear();
  items.add("JDAY = ").add(JDAY).add(" DLT = ").add(dlt).add(" DLTAV = ").add(dltav);
  items.add(" NIT = ").add(NIT).add(" NV = ").add(NV);
  line.clear();
  layout.write(items, line);
  console().write(line);
}

}  // namespace veldra
