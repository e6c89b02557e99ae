// Calendar date of the simulated day and the console status line.
//
// Day 1.0 of JDAY is the start of 1 January of the year CALYEAR. Every fourth
// year (CALYEAR mod 4 = 0) is a leap year, century years included. DAYCOUNT
// is the day of the year of the current date (1 = 1 January); the main
// program sets it to the whole part of the start day and adds 1 whenever JDAY
// enters a new whole day, and calendar_date carries it into the right year.
#pragma once

namespace veldra {

// Carries a day counter into its year: while day < 1 it moves to the year
// before (day 0 is 31 December of that year); while day is past the end of
// the year (365, or 366 when `leap`) it moves to the next year. `leap` is
// taken as given for the starting year and recomputed (year mod 4 = 0) for
// every year moved to. On return 1 <= day <= 365 + leap.
void carry_day_into_year(int& day, int& year, bool& leap);

// Carries DAYCOUNT, CALYEAR and LEAPFLAG into a valid date and sets
// MONTHNAME (9 characters, right-justified), MONTHNUM and DAYOFMON.
void calendar_date();

// Writes the progress line to the console:
//   "JDAY = " JDAY (F9.3), " DLT = " DLT, then from column 30 " DLTAV = "
//   DLTAV, from column 46 " NIT = " NIT, from column 60 " NV = " NV; the time
//   steps truncated toward zero to whole seconds, integers at their own width.
void screen_status();

}  // namespace veldra
