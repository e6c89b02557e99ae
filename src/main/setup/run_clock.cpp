// The run clock, the first time step, the output schedules and the run
// stamp of the title.
//
// On a fresh run the clock starts at the start day and every schedule at its
// first entry; on a restart the clock, the time step and the schedule
// pointers come from the restart file and only the every-run steps are done.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/fatal.hpp"
#include "core/platform.hpp"
#include "main/input/control_cards.hpp"
#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Entries of a date list that lie before the start day are raised to it, so
// an output whose first date has passed is written at the start.
void raise_to_start(const Array<double, 1>& dates) {
  for (double& d : dates)
    if (d < STARTDAY) d = STARTDAY;
}

// The entries after the first `given` of a date list get a day the run
// never reaches.
void close_tail(const Array<double, 1>& dates, int given) {
  const double never = DAYEND + 1.0;
  for (index_t i = given < 0 ? 1 : given + 1; i <= dates.extent(1); ++i) dates(i) = never;
}

struct WaterbodySchedule {
  Array<double, 2>* dates;
  Array<int, 1>* pointer;
  Array<double, 1>* next;
};

const WaterbodySchedule kWaterbodySchedules[] = {
    {&SNAPDATE, &SNAPDP, &SNAPNEXT}, {&PROFDATE, &PROFDP, &PROFNEXT},
    {&SPRDDATE, &SPRDDP, &SPRDNEXT}, {&CONTDATE, &CONTDP, &CONTNEXT},
    {&VECDATE, &VECDP, &VECNEXT},    {&SCRNDATE, &SCRNDP, &SCRNNEXT},
    {&FLUXDATE, &FLUXDP, &FLUXNEXT}};

// Largest start day whose whole day, and the day after, the integer day
// counter holds.
constexpr double kMaxDay = 1.0e9;

void fresh_run_clock() {
  if (!(std::fabs(STARTDAY) < kMaxDay)) {
    char value[32];
    std::snprintf(value, sizeof value, "%.9g", STARTDAY);
    cards::refuse_control_input("card 6", std::string("the start day STARTDAY = ") + value +
                                              " is outside the days the day counter holds (less "
                                              "than 1.0E9 in size)");
  }
  JDAY = STARTDAY;
  DAYCOUNT = static_cast<int>(std::trunc(STARTDAY));
  ELTSEC = STARTDAY * 86400.0;
  FLUXELTSEC.fill(0.0);

  DPDLT = 1;
  NIT = 0;
  NV = 0;
  DLT = DLTMAXT(1);
  DLTLAST = DLTMAXT(1);
  MINDLT = DLT;

  DPRS = 1;
  DPTS = 1;
  SNAPDP.fill(1);
  VECDP.fill(1);
  PROFDP.fill(1);
  SPRDDP.fill(1);
  CONTDP.fill(1);
  SCRNDP.fill(1);
  FLUXDP.fill(1);
  DPWD = 1;

  for (int w = 1; w <= NWBOD; ++w)
    for (const WaterbodySchedule& s : kWaterbodySchedules) raise_to_start(s.dates->slice(w));
  raise_to_start(WDODATE);
  raise_to_start(TSDATE);
  raise_to_start(RSODATE);
}

// Fresh run: every schedule's next day is its first date. Taken after the
// unused tails are closed, so a schedule without dates is never due.
void first_output_days() {
  for (int w = 1; w <= NWBOD; ++w)
    for (const WaterbodySchedule& s : kWaterbodySchedules)
      (*s.next)(w) = (*s.dates)((*s.pointer)(w), w);
  NXTTSDAY = TSDATE(1);
  NXTWDDAY = WDODATE(1);
  NXTRSDAY = RSODATE(1);
}

// A restart file's period pointer must name a period of this run's
// time-step schedule.
void check_restart_period() {
  if (DPDLT >= 1 && DPDLT <= NDLTDATE) return;
  fatal_input("Fatal error: file \"" + std::string(RSTFILE.trimmed()) +
              "\": the time-step period DPDLT = " + std::to_string(DPDLT) +
              " of the restart file is not a period of the time-step schedule (1 to NDLTDATE = " +
              std::to_string(NDLTDATE) + ")");
}

}  // namespace

void initialise_run_clock() {
  for (int b = 1; b <= NBRAN; ++b) BRANGLE(b) = std::atan(BRSLOPE(b));
  for (int b = 1; b <= NBRAN; ++b) BRSIN(b) = std::sin(BRANGLE(b));
  for (int b = 1; b <= NBRAN; ++b) BRCOS(b) = std::cos(BRANGLE(b));

  if (!RSTREAD) fresh_run_clock();
  else check_restart_period();

  close_tail(TSDATE, NTSDATE);
  close_tail(WDODATE, NWDODATE);
  close_tail(RSODATE, NRSODATE);
  close_tail(DLTDATE, NDLTDATE);
  const struct {
    Array<double, 2>* dates;
    Array<int, 1>* given;
  } tails[] = {{&SNAPDATE, &SNAPNDATE}, {&PROFDATE, &PROFNDATE}, {&SPRDDATE, &SPRDNDATE},
               {&VECDATE, &VECNDATE},   {&CONTDATE, &CONTNDATE}, {&SCRNDATE, &SCRNNDATE},
               {&FLUXDATE, &FLUXNDATE}};
  for (int w = 1; w <= NWBOD; ++w)
    for (const auto& t : tails) close_tail(t.dates->slice(w), (*t.given)(w));
  if (!RSTREAD) first_output_days();

  // The first reading of the boundary files reads every input up to the
  // current day.
  NXTREAD = JDAY;
  NEXTIDAY = DAYCOUNT + 1;
  // Only the withdrawals of the control file count here; the structure
  // set-up, which may add withdrawals, comes later.
  NXTCTRL = ANYWDRAW ? JDAY : DAYEND + 1.0;
  // The time advance multiplies the candidate by the period's fraction, so
  // the first candidate is the period's maximum step.
  DLTNEXT = DLTMAXT(DPDLT) / DLTFRAC(DPDLT);
}

void stamp_run_clock() {
  const LocalStamp t = local_stamp();
  char date[16];
  char hms[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", t.year % 10000, t.month % 100, t.day % 100);
  std::snprintf(hms, sizeof hms, "%02d%02d%02d.%03d", t.hour % 100, t.minute % 100,
                t.second % 100, (t.hundredths % 100) * 10);
  RUNDATE = std::string_view(date);
  RUNHMS = std::string_view(hms);
}

Text<20> run_clock_text() {
  const std::string_view d = RUNDATE.view();
  const std::string_view h = RUNHMS.view();
  char when[24];
  std::snprintf(when, sizeof when, "%.2s:%.2s:%.2s on %.2s/%.2s/%.2s", h.data(), h.data() + 2,
                h.data() + 4, d.data() + 4, d.data() + 6, d.data() + 2);
  return Text<20>(std::string_view(when));
}

void stamp_run_title() {
  stamp_run_clock();
  const std::string stamp =
      (RSTREAD ? "Model restarted at " : "Model run at ") + run_clock_text().str();
  HEADLN(11) = std::string_view(stamp);
}

}  // namespace veldra
