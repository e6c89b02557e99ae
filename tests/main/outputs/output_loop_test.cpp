// The output stage of whole runs: the days on which scheduled outputs are
// written, the inactive positions of the snapshot segment lists whatever
// their order, and the allocation-free output of a listing at every step.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/units.hpp"
#include "main/outputs/output_loop.hpp"
#include "main/step/time_loop.hpp"
#include "output/snapshot_tables.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using test::AUTO;
using test::ModelInput;
using test::ModelRun;
using test::lines_of;
using test::read_file;

// A still basin (no flow, no wind, uniform temperature, no surface heat):
// every step takes the largest step of the schedule, so the steps end on
// the grid start + n x step. The snapshot lists one segment.
ModelInput still_basin(double step) {
  ModelInput m = test::model_with(1, 1, 4, 6);
  m.waterbodies[0].initial_temperature = 12.0;
  m.waterbodies[0].radiation_input = test::OFF;
  m.waterbodies[0].snapshot.segments = {3};
  m.waterbodies[0].snapshot.all_segments = false;
  m.start_day = 1.0;
  m.end_day = 2.0;
  m.max_steps = {step};
  m.step_fractions = {1.0};
  return m;
}

// The days of the snapshots of a listing, from their "[JDAY]" lines (whole
// days and hours with two decimals).
std::vector<double> snapshot_days(const std::string& listing) {
  std::vector<double> days;
  const std::string key = "   Julian date         [JDAY] =";
  for (const std::string& l : lines_of(listing)) {
    if (l.rfind(key, 0) != 0) continue;
    const int whole = std::stoi(l.substr(key.size(), 10));
    const double hours = std::stod(l.substr(key.size() + 15, 6));
    days.push_back(whole + hours / 24.0);
  }
  return days;
}

// The days of the console status lines ("JDAY = " and F9.3).
std::vector<double> console_days(const std::string& out) {
  std::vector<double> days;
  for (const std::string& l : lines_of(out))
    if (l.rfind("JDAY = ", 0) == 0) days.push_back(std::stod(l.substr(7, 9)));
  return days;
}

struct ScheduleCase {
  const char* name;
  double step;                 // the time step, s
  std::vector<double> dates;   // snapshot start dates (AUTO: the start day)
  std::vector<double> freqs;   // and frequencies, days
  std::vector<double> written; // days of the snapshots
};

constexpr double h = 1.0 / 24.0;  // an hour, in days

TEST(OutputSchedule, DaysOnWhichTheSnapshotIsWritten) {
  const double s80 = 4800.0 / 86400.0;  // a step of 80 minutes, in days
  const std::vector<ScheduleCase> cases = {
      // The first step ending at or after the start; then every 6 hours.
      {"quarter_days", 3600.0, {AUTO}, {0.25}, {1 + h, 1.25, 1.5, 1.75, 2.0}},
      // A start date before the start day is raised to it.
      {"raised_start", 3600.0, {0.5}, {0.5}, {1 + h, 1.5, 2.0}},
      // Steps of 80 minutes: the outputs stay on the grid 1 + n x 0.25 (the
      // step ending at 1 + 5 x 80 min is the first at or after 1.25; the
      // next falls at 1.5, not 0.25 after the 1.2778 of that step).
      {"long_steps", 4800.0, {AUTO}, {0.25}, {1 + s80, 1 + 5 * s80, 1.5, 1 + 14 * s80, 2.0}},
      // A second start date restarts the series with its own frequency.
      {"second_date", 3600.0, {AUTO, 1.5}, {0.5, 0.125}, {1 + h, 1.5, 1.625, 1.75, 1.875, 2.0}},
      // Two start dates passed within the first step: one entry per step.
      {"two_dates_in_a_step", 3600.0, {AUTO, 1.01, 1.02}, {1.0, 1.0, 0.25},
       {1 + h, 1 + 2 * h, 1 + 7 * h, 1 + 13 * h, 1 + 19 * h}},
      // A frequency of 0: every step while its entry is in force.
      {"every_step", 3600.0, {AUTO, 1.2}, {0.0, 1.0}, {1 + h, 1 + 2 * h, 1 + 3 * h, 1 + 4 * h, 1 + 5 * h}},
      // A start date after the end day: never.
      {"after_the_end", 3600.0, {5.0}, {0.25}, {}},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelInput m = still_basin(c.step);
    m.waterbodies[0].snapshot.word = test::ON;
    m.waterbodies[0].snapshot.dates = c.dates;
    m.waterbodies[0].snapshot.freqs = c.freqs;
    // The console status on a schedule of its own.
    m.waterbodies[0].screen.word = test::ON;
    m.waterbodies[0].screen.freqs = {0.5};
    std::string console;
    std::string listing;
    {
      ModelRun run(std::string("schedule_") + c.name, m);
      testing::internal::CaptureStdout();
      run.run_to_end();
      run.finish();
      console = testing::internal::GetCapturedStdout();
      listing = read_file(run.dir() / "snp_wb1.opt");
      EXPECT_NEAR(DLTAV, c.step, 1e-6);
    }
    const std::vector<double> days = snapshot_days(listing);
    ASSERT_EQ(days.size(), c.written.size());
    for (std::size_t j = 0; j < days.size(); ++j) EXPECT_NEAR(days[j], c.written[j], 0.006 / 24.0);
    const std::vector<double> shown = console_days(console);
    const double first = 1.0 + c.step / 86400.0;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NEAR(shown[0], first, 5e-4);
    EXPECT_NEAR(shown[1], 1.5, 5e-4);
    EXPECT_NEAR(shown[2], 2.0, 5e-4);
  }
}

// A step that ends past every date of the run: the schedule stays on its
// last given start date (the entries after it are not start dates).
TEST(OutputSchedule, NoStartDateAfterTheLastGivenOne) {
  ModelInput m = still_basin(2.0 * 86400.0);
  m.waterbodies[0].diffusion_limit = test::OFF;
  m.end_day = 1.0;  // one step, to day 3
  m.waterbodies[0].snapshot.word = test::ON;
  m.waterbodies[0].snapshot.freqs = {0.5};
  // Two dates on the console schedule make room for two in every list.
  m.waterbodies[0].screen.word = test::ON;
  m.waterbodies[0].screen.dates = {AUTO, 1.5};
  m.waterbodies[0].screen.freqs = {1.0, 1.0};
  ModelRun run("schedule_last_date", m);
  ASSERT_EQ(SNAPDATE.extent(1), 2);
  testing::internal::CaptureStdout();
  run.run_to_end();
  testing::internal::GetCapturedStdout();
  ASSERT_DOUBLE_EQ(JDAY, 3.0);
  EXPECT_EQ(SNAPDP(1), 1);
  EXPECT_DOUBLE_EQ(SNAPNEXT(1), 1.5);
  EXPECT_EQ(SCRNDP(1), 2);
  EXPECT_DOUBLE_EQ(SCRNNEXT(1), 2.5);
}

// ---------------------------------------------------------------------------
// Inactive positions of a snapshot list: two branches (segments 2-5 and
// 8-11, boundary segments 1, 6, 7 and 12). The list is read downstream
// through the branches: a position is inactive when its segment lies
// upstream of the current upstream segment of the branch the scan has
// reached; the run of such positions of the first branch at the head of the
// list is left out.

ModelInput two_branches() {
  ModelInput m = test::model_with(1, 2, 4, 6);
  m.waterbodies[0].snapshot.word = test::ON;
  m.hydro[4].word = test::ON;
  m.start_day = 1.0;
  m.end_day = 1.5;
  return m;
}

struct ListCase {
  const char* name;
  std::vector<int> list;
  int cus1, cus2;
  std::vector<int> inactive;  // positions
  int first;
};

// Sets the snapshot list of waterbody 1 and the current upstream segments.
void set_list(const std::vector<int>& list, int cus1, int cus2) {
  SNAPNSEG(1) = static_cast<int>(list.size());
  for (std::size_t j = 0; j < list.size(); ++j) SNAPSEG(static_cast<int>(j) + 1, 1) = list[j];
  CUS(1) = cus1;
  CUS(2) = cus2;
  LWB = 1;
  list_output_segments();
}

TEST(OutputSegmentLists, InactivePositionsOfTheListReadDownstream) {
  const ModelInput m = two_branches();
  ModelRun run("output_segment_lists", m);
  ASSERT_EQ(USEG(1), 2);
  ASSERT_EQ(DSEG(1), 5);
  ASSERT_EQ(USEG(2), 8);
  ASSERT_EQ(DSEG(2), 11);
  const std::vector<ListCase> cases = {
      {"ordered, first branch cut", {2, 3, 4, 5, 8, 9, 10, 11}, 4, 8, {1, 2}, 3},
      {"ordered, second branch cut", {2, 3, 4, 5, 8, 9, 10, 11}, 2, 10, {5, 6}, 1},
      {"both cut", {2, 3, 4, 5, 8, 9, 10, 11}, 3, 9, {1, 5}, 2},
      // The boundary segment before the first branch heads the list: left out; the
      // boundary segments between the branches: inactive (blank columns).
      {"boundary segments", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, 8, {1, 6, 7}, 2},
      {"first branch at the head, then the second", {2, 3, 9, 4}, 4, 10, {1, 2, 3}, 3},
      // Out of order: 9 is read as a segment of the first branch, which the scan leaves
      // for the second at 11; then 2 lies upstream of the second branch.
      {"out of order", {9, 3, 11, 2, 10}, 3, 10, {4}, 1},
      // A boundary segment past the last branch ends the list: no branch
      // is walked past the waterbody's last one.
      {"boundary segment last", {2, 8, 12}, 2, 9, {2}, 1},
      // An inactive position after a printed one keeps its column.
      {"boundary segments after a printed one", {12, 1, 6, 9}, 2, 10, {2, 3}, 1},
      {"a single segment", {3}, 5, 8, {}, 1},
  };
  const int saved1 = CUS(1), saved2 = CUS(2);
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    set_list(c.list, c.cus1, c.cus2);
    std::vector<int> got;
    for (int j = 1; j <= NSNAPSKIP(1); ++j) got.push_back(SNAPSKIP(j, 1));
    EXPECT_EQ(got, c.inactive);
    EXPECT_EQ(SNAPFIRST(1), c.first);
  }
  CUS(1) = saved1;
  CUS(2) = saved2;
}

// The cell tables leave out the inactive head of the list and print blank
// columns for the other inactive positions: cut-off segments of a later
// branch, and the boundary segments between the branches.
struct TableCase {
  const char* name;
  std::vector<int> list;  // empty: the list of the control file (every active segment)
  int cus1, cus2;
  int first;
  std::vector<int> printed;  // segments of the printed columns
  std::vector<int> blank;    // those of them whose cells are blank
};

class CellTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(CellTables, LeaveOutAndBlankInactiveColumns) {
  const TableCase& c = GetParam();
  const ModelInput m = two_branches();
  ModelRun run(std::string("output_segment_tables_") + c.name, m);
  const int saved1 = CUS(1), saved2 = CUS(2);
  std::vector<int> list = c.list;
  if (list.empty())
    for (int p = 1; p <= SNAPNSEG(1); ++p) list.push_back(SNAPSEG(p, 1));
  set_list(list, c.cus1, c.cus2);
  KT = KTSURF(1);
  const int u = SNAPUNIT(1);
  close_unit(u);
  open_unit(u, "tables.opt", OpenMode::write, OpenStatus::unknown);
  snapshot_cell_tables(JDAY, SNAPFIRST(1), SNAPNSEG(1), SNAPKBOTMAX(1), SNAPSEG, SNAPSKIP.slice(1),
                       NSNAPSKIP(1));
  close_unit(u);
  CUS(1) = saved1;
  CUS(2) = saved2;
  EXPECT_EQ(SNAPFIRST(1), c.first);
  const std::vector<std::string> lines = lines_of(read_file(run.dir() / "tables.opt"));
  // Segment numbers of the water-surface table and the layer header.
  std::string numbers;
  for (int s : c.printed) numbers += test::format_int(s, 10);
  numbers = "  " + numbers;
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[3], numbers);
  const int ncol = static_cast<int>(c.printed.size());
  const auto is_blank = [&](int col) {
    return std::find(c.blank.begin(), c.blank.end(), c.printed[col]) != c.blank.end();
  };
  // The water-surface cells.
  ASSERT_EQ(lines[4].size(), 2u + 10 * ncol) << lines[4];
  for (int col = 0; col < ncol; ++col) {
    const std::string cell = lines[4].substr(2 + 10 * col, 10);
    EXPECT_EQ(cell == std::string(10, ' '), is_blank(col)) << lines[4];
  }
  int rows = 0;
  bool header = false;
  for (const std::string& l : lines) {
    if (l == " Layer  Depth" + numbers.substr(2)) header = true;
    if (!header || l.size() < 13 || l.rfind(" Layer", 0) == 0) continue;
    ++rows;
    // Blank columns where inactive; the others hold a temperature.
    ASSERT_EQ(l.size(), 13u + 10 * ncol) << l;
    for (int col = 0; col < ncol; ++col) {
      const std::string cell = l.substr(13 + 10 * col, 10);
      if (is_blank(col))
        EXPECT_EQ(cell, std::string(10, ' ')) << l;
      else
        EXPECT_NE(cell.find("10.00"), std::string::npos) << l;
    }
  }
  EXPECT_EQ(rows, SNAPKBOTMAX(1) - KTSURF(1) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    OutputSegmentLists, CellTables,
    ::testing::Values(TableCase{"cut_branches", {}, 3, 10, 2, {3, 4, 5, 8, 9, 10, 11}, {8, 9}},
                      TableCase{"boundary_segments", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, 8, 2,
                                {2, 3, 4, 5, 6, 7, 8, 9}, {6, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// A listing written at every step allocates nothing once its buffers have
// grown.
TEST(OutputStage, SnapshotAtEveryStepAllocatesNothing) {
  ModelInput m = two_branches();
  m.waterbodies[0].snapshot.freqs = {0.0};
  for (int q = 1; q <= 15; ++q) m.hydro[q].word = test::ON;
  m.waterbodies[0].screen.word = test::ON;
  m.waterbodies[0].screen.freqs = {0.0};
  m.max_steps = {600.0};
  ModelRun run("output_stage_no_allocation", m);
  testing::internal::CaptureStdout();
  // The first listings fill the caches and buffers (the file's write buffer
  // grows until it first passes its text to the file).
  run.steps(10);
  long allocations = 0;
  int taken = 0;
  {
    test::AllocationCounter counter;
    while (taken < 20 && run_one_step()) ++taken;
    allocations = counter.count();
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(taken, 20);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace veldra
