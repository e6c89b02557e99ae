// The profile, spreadsheet, vector, contour and time-series files of whole
// runs: every file of a small fixed case compared byte for byte with its
// expected file, and lines written here straight from their layouts (the
// profile header's counts, a spreadsheet day, a time-series record).
//
// The expected files under tests/output/expected/ were written by the
// program and then checked column by column against the layouts. After a
// deliberate change of the model's numbers they are written again with
// VELDRA_WRITE_EXPECTED=1 (and checked again).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/fatal.hpp"
#include "main/step/time_loop.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

#include "output_case.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using test::BoundaryInput;
using test::ModelInput;
using test::ModelRun;
using test::lines_of;
using test::read_file;
using output_case::expected_dir;
using output_case::two_branch_boundaries;

// The two branches in series, 2 m^3/s of warmer water in at the head of
// branch 1 and out through the structure at the end of branch 2; ice
// computed (there is none); two constituents (dissolved solids, and a
// generic constituent printed times 2), one of them in a tributary's
// inflow; one derived quantity selected (the program refuses derived
// quantities until it computes them; the harness, which does not, writes
// their rows, all zero, so that their layout is pinned).
ModelInput small_case() {
  ModelInput m = output_case::two_branches_in_series();
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.ice = test::ON;
  m.end_day = 1.5;

  m.constituents_word = test::ON;
  m.generics.resize(1);
  test::ConstituentInput& tds = m.constituents[1];
  tds.active = test::ON;
  tds.output = test::ON;
  tds.initial = 120.0;
  tds.tributary = test::ON;
  test::ConstituentInput& gen = m.constituents[2];
  gen.active = test::ON;
  gen.output = test::ON;
  gen.initial = 5.0;
  gen.multiplier = 2.0;
  m.derived[1].word = test::ON;
  test::Tributary trib;
  trib.segment = 4;
  m.tributaries = {trib};

  const std::vector<int> listed{3, 9};  // one segment of each branch
  wb.profile.word = test::ON;
  wb.profile.freqs = {0.5};
  wb.profile.segments = listed;
  wb.spreadsheet.word = test::ON;
  wb.spreadsheet.freqs = {0.5};
  wb.spreadsheet.segments = {3, 9, 11};
  // The vector file's reals carry 17 digits: a single output, after the
  // first step, keeps them clear of the roundoff of later steps.
  wb.vector.word = test::ON;
  wb.vector.freqs = {1.0};
  wb.contour.word = test::ON;
  wb.contour.freqs = {0.5};
  m.time_series.word = test::ON;
  m.time_series.freqs = {0.25};
  // The surface layer, a fixed layer above the surface (held to it), and a
  // depth below the bottom (held to the bottom layer).
  m.time_series.stations = {{3, 0.0}, {9, -2.0}, {11, 50.0}};
  return m;
}

const char* const kFiles[] = {"prf_wb1.opt", "spr_wb1.opt", "vec_wb1.opt", "cnt_wb1.opt",
                              "tsr_1.opt",   "tsr_2.opt",   "tsr_3.opt"};

struct RunFiles {
  std::vector<std::string> text;  // in the order of kFiles
};

// Runs a model to its normal end with the clocks fixed; returns its files.
RunFiles files_of(const char* name, const ModelInput& m, const BoundaryInput& b) {
  const fs::path dir = output_case::run_with_fixed_clocks(name, m, b);
  RunFiles f;
  for (const char* file : kFiles) f.text.push_back(read_file(dir / file));
  return f;
}

// The blank-separated tokens of a text, line ends included.
std::vector<std::string> tokens_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// A list-directed real of 17 significant digits: fixed form or a mantissa
// of one digit with a three-digit exponent.
bool list_real_form(const std::string& t) {
  auto digits = [](std::string_view v) {
    return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::string_view v(t);
  if (!v.empty() && v[0] == '-') v.remove_prefix(1);
  const std::size_t point = v.find('.');
  if (point == std::string_view::npos) return false;
  const std::size_t e = v.find('E');
  if (e == std::string_view::npos) {  // fixed: 17 digits; below 1 after "0." (zero: "0." and 16)
    if (!digits(v.substr(0, point)) || !digits(v.substr(point + 1))) return false;
    if (v.substr(0, 2) != "0.") return v.size() == 18;
    const bool zero = v.find_first_not_of("0.") == std::string_view::npos;
    return zero ? v.size() == 18 : (v.size() == 19 && v[2] != '0');
  }
  return point == 1 && e == 18 && digits(v.substr(0, 1)) && digits(v.substr(2, 16)) &&
         v.size() == 23 && (v[19] == '+' || v[19] == '-') && digits(v.substr(20));
}

// The vector file: its header and first output line byte for byte; then
// every token equal, reals to 1e-9 of their size (their 17th digit is the
// roundoff of the step and changes with the order of any sum of the
// hydrodynamics), each written with 17 digits on lines of at most 80
// columns that begin with a blank.
void expect_same_list_file(const std::string& got, const std::string& expected,
                           std::size_t exact_lines) {
  const std::vector<std::string> g = lines_of(got), e = lines_of(expected);
  ASSERT_GE(e.size(), exact_lines);
  ASSERT_GE(g.size(), exact_lines);
  for (std::size_t l = 0; l < exact_lines; ++l) EXPECT_EQ(g[l], e[l]) << "line " << l + 1;
  for (std::size_t l = 0; l < g.size(); ++l) {
    EXPECT_LE(g[l].size(), 80u) << "line " << l + 1;
    EXPECT_EQ(g[l].substr(0, 1), " ") << "line " << l + 1;
  }
  const std::vector<std::string> gt = tokens_of(got), et = tokens_of(expected);
  ASSERT_EQ(gt.size(), et.size());
  for (std::size_t k = 0; k < gt.size(); ++k) {
    if (gt[k] == et[k]) continue;
    ASSERT_TRUE(list_real_form(gt[k]) && list_real_form(et[k])) << gt[k] << " vs " << et[k];
    const double a = std::stod(gt[k]), b = std::stod(et[k]);
    EXPECT_LE(std::fabs(a - b), 1e-9 * std::max(std::fabs(a), std::fabs(b)) + 1e-15)
        << "value " << k + 1 << ": " << gt[k] << " vs " << et[k];
  }
}

TEST(OutputDataFiles, ListRealFormOfTheComparison) {
  for (const char* t : {"-0.50225198477984578", "102.00000000000000", "0.0000000000000000",
                        "3.9843497637885368E-002", "-1.6942453766147782E-007"})
    EXPECT_TRUE(list_real_form(t)) << t;
  for (const char* t : {"0.5022519847798457", "102.0000000000000", "3.98E-002", "12", "T"})
    EXPECT_FALSE(list_real_form(t)) << t;
}

TEST(OutputDataFiles, SmallCaseAsExpected) {
  const ModelInput m = small_case();
  const RunFiles got = files_of("data_files_small_case", m, two_branch_boundaries(m));
  const bool write = std::getenv("VELDRA_WRITE_EXPECTED") != nullptr;
  for (std::size_t j = 0; j < std::size(kFiles); ++j) {
    const fs::path expected = expected_dir() / (std::string("data_files_") + kFiles[j]);
    if (write) {
      test::write_file(expected, got.text[j]);
      continue;
    }
    EXPECT_FALSE(got.text[j].empty()) << kFiles[j];
    if (std::string(kFiles[j]) == "vec_wb1.opt")
      // 11 title lines, 5 lines of the grid, the date line of the output.
      expect_same_list_file(got.text[j], read_file(expected), 17);
    else
      EXPECT_EQ(got.text[j], read_file(expected)) << "compare with " << expected;
  }
}

// The same model with still water and no surface heat exchange: every
// value of the files follows from the input by hand.
ModelInput still_case() {
  ModelInput m = small_case();
  m.waterbodies[0].radiation_input = test::OFF;
  m.branches[1].structures.clear();
  return m;
}

// Columns first..last (1-based) of a line.
std::string columns(const std::string& line, std::size_t first, std::size_t last) {
  return line.size() >= last ? line.substr(first - 1, last - first + 1) : std::string();
}

TEST(OutputDataFiles, StationsReportTheirLayers) {
  // Each station's temperature (columns 31 to 40) is the spreadsheet's cell
  // of its segment and layer on the same day: segment 3 at depth 0 the
  // surface layer 4; segment 9 at layer 2 (above the surface) held to layer
  // 4; segment 11 at 50 m (below the bottom) held to its bottom layer 5.
  const ModelInput m = small_case();
  const RunFiles got = files_of("data_files_station_layers", m, two_branch_boundaries(m));
  const std::vector<std::string> sheet = lines_of(got.text[1]);
  ASSERT_GE(sheet.size(), 3u);
  const struct {
    int file;             // index in kFiles
    std::size_t row;      // spreadsheet line of the first day's temperature
    std::size_t column;   // first column of the segment's value
  } cases[] = {{4, 1, 69}, {5, 1, 89}, {6, 2, 109}};
  for (const auto& c : cases) {
    const std::vector<std::string> series = lines_of(got.text[static_cast<std::size_t>(c.file)]);
    ASSERT_GE(series.size(), 13u) << kFiles[c.file];
    EXPECT_EQ(columns(series[12], 1, 10), columns(sheet[c.row], 39, 48)) << kFiles[c.file];
    EXPECT_EQ(columns(series[12], 31, 40), columns(sheet[c.row], c.column, c.column + 9))
        << kFiles[c.file];
  }
}

TEST(OutputDataFiles, LinesFromTheirLayouts) {
  const ModelInput m = still_case();
  ASSERT_DOUBLE_EQ(test::initial_surface(m, 11), 102.5);
  const RunFiles got = files_of("data_files_still_case", m, test::quiet_boundaries(m));

  // The profile header's counts: NLAY 6, 2 profile segments, 2 outputs
  // (days 1.0 and 1.5 at 0.5 days), NCONST 16, NDERIV 23, 4 variables
  // (temperature, 2 constituents, 1 derived quantity), date pointer 1,
  // surface layer 4, constituents computed.
  const std::vector<std::string> profile = lines_of(got.text[0]);
  ASSERT_GE(profile.size(), 12u);
  EXPECT_EQ(profile[11], "       6       2       2      16      23       4       1       4 T");

  // The first day (one step of 3600 s from day 1.0), temperature of the
  // surface layer 4: its centre 0.75 m below the surface at 102.5 m (the
  // surface cell reaches down to 101 m), so at 101.75 m; 10 degrees in all
  // three segments.
  const std::vector<std::string> sheet = lines_of(got.text[1]);
  ASSERT_GE(sheet.size(), 3u);
  EXPECT_EQ(sheet[1], std::string(20, ' ') + "Temperature       " +  // label, 38 columns
                          "     1.042" + "     0.750" +            // day, depth
                          "   101.750" + "     10.00" + "   101.750" + "     10.00" +
                          "   101.750" + "     10.00");
  // Layer 5: centre 2.0 m down.
  EXPECT_EQ(sheet[2], std::string(20, ' ') + "Temperature       " + "     1.042" + "     2.000" +
                          "   100.500" + "     10.00" + "   100.500" + "     10.00" +
                          "   100.500" + "     10.00");

  // The first record of the station at the closed end of branch 2 (no flow
  // through its downstream face), 50 m down: the bottom layer.
  const std::vector<std::string> series = lines_of(got.text[6]);
  ASSERT_GE(series.size(), 13u);
  EXPECT_EQ(series[10], "Model run at 03:04:05 on 01/02/26 -- Time series output at segment 11 "
                        "at a depth of 50.00 meters.");
  EXPECT_EQ(series[12], std::string("     1.042") +  // JDAY
                            "   3600.00" +           // DLT
                            "    102.50" +           // ELWS
                            "     10.00" +           // T2
                            "      0.00" +           // Q
                            "      0.00" +           // SRON x 1.06 (no short wave)
                            "      0.00" +           // ET (no surface exchange)
                            "      2.50" +           // DEPTH: 102.5 m down to 100 m
                            "     20.00" +           // WIDTH
                            "      1.00" +           // SHADE (none)
                            "      0.00" +           // ICETH
                            " 0.120E+03" +           // TDS
                            " 0.100E+02" +           // GEN1: 5 x 2
                            " 0.000E+00");           // DOC
}

TEST(OutputDataFiles, StationOutsideEveryWaterbodyIsRefused) {
  // Segment 1 is the outer boundary segment before the first branch: no
  // waterbody's range holds it, so the station has no cell to report.
  ModelInput m = small_case();
  m.time_series.stations = {{3, 0.0}, {1, 0.0}};
  try {
    ModelRun run("data_files_station_outside", m, two_branch_boundaries(m));
    FAIL() << "the start-up accepted a station on segment 1";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 1);
    EXPECT_NE(std::string(e.what()).find("card 76, station 2: TSSEG(2) = 1 lies in no waterbody"),
              std::string::npos)
        << e.what();
  }
}

// The dates of the vector and contour files over two years (2003 and the leap year 2004)
// with daily outputs at midnight, where the day of the month turns: the vector file's
// month name, day and year are those of the contour file of the same output, and both are
// the calendar date of the output's day (day 1 is 1 January of the first year).
TEST(OutputDataFiles, VectorDatesAreTheCalendarDatesOfTheContourFile) {
  ModelInput m = test::model_with(1, 1, 3, 6);
  m.year = 2003;
  m.start_day = 1.0;
  m.end_day = 731.0;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.radiation_input = test::OFF;
  wb.vector.word = test::ON;
  wb.vector.freqs = {1.0};
  wb.contour.word = test::ON;
  wb.contour.freqs = {1.0};
  const fs::path dir = output_case::run_with_fixed_clocks("vector_dates", m, test::quiet_boundaries(m));

  struct Date {
    double day;
    std::string month;
    int dom, year;
  };
  auto dates_of = [](const std::string& text, bool vector) {
    std::vector<Date> out;
    for (const std::string& line : lines_of(text)) {
      std::istringstream in(line);
      Date d;
      std::string dom;
      if (!(in >> d.day >> d.month >> dom >> d.year)) continue;
      if (d.month.empty() || !std::isupper(static_cast<unsigned char>(d.month[0]))) continue;
      if (vector != (dom.back() == ',')) continue;
      if (vector) dom.pop_back();
      d.dom = std::stoi(dom);
      out.push_back(d);
    }
    return out;
  };
  const std::vector<Date> vec = dates_of(read_file(dir / "vec_wb1.opt"), true);
  const std::vector<Date> cnt = dates_of(read_file(dir / "cnt_wb1.opt"), false);
  ASSERT_EQ(vec.size(), cnt.size());
  ASSERT_GE(vec.size(), 729u);

  const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
  for (std::size_t n = 0; n < vec.size(); ++n) {
    const Date& v = vec[n];
    const Date& c = cnt[n];
    EXPECT_EQ(v.month, c.month) << "output " << n;
    EXPECT_EQ(v.dom, c.dom) << "output " << n;
    EXPECT_EQ(v.year, c.year) << "output " << n;
    // The calendar date of whole day d of the run, from 1 January 2003.
    int left = static_cast<int>(std::floor(c.day + 1e-9)) - 1, year = 2003, month = 0;
    for (;;) {
      const int len = year % 4 == 0 ? 366 : 365;
      if (left < len) break;
      left -= len;
      ++year;
    }
    for (;;) {
      const int len = month == 1 ? (year % 4 == 0 ? 29 : 28)
                                 : (month == 3 || month == 5 || month == 8 || month == 10) ? 30 : 31;
      if (left < len) break;
      left -= len;
      ++month;
    }
    EXPECT_EQ(v.month, months[month]) << "day " << c.day;
    EXPECT_EQ(v.dom, left + 1) << "day " << c.day << ", " << v.month;
    EXPECT_EQ(v.year, year) << "day " << c.day;
  }
}

TEST(OutputDataFiles, WritersAllocateNothingOnceRunning) {
  // Every one of the files written at every step, one station.
  ModelInput m = small_case();
  m.end_day = 60.0;
  test::WaterbodyInput& wb = m.waterbodies[0];
  for (test::OutputSchedule* s : {&wb.profile, &wb.spreadsheet, &wb.vector, &wb.contour})
    s->freqs = {0.0};
  m.time_series.freqs = {0.0};
  m.time_series.stations.resize(1);
  wb.flux.word = "   ASCII";
  wb.flux.freqs = {0.0};
  m.fluxes[2].word = test::ON;
  ModelRun run("data_files_no_allocation", m, two_branch_boundaries(m));
  // Warm-up: the writers' buffers and formats are set up in the first step,
  // the buffer of each file's unit grows until the file is first written
  // out (its size on disk no longer 0).
  auto all_written_out = [&] {
    for (const char* f :
         {"prf_wb1.opt", "spr_wb1.opt", "vec_wb1.opt", "cnt_wb1.opt", "tsr_1.opt", "flx_wb1.opt"})
      if (fs::file_size(run.dir() / f) == 0) return false;
    return true;
  };
  int warm = 0;
  while (!all_written_out() && warm < 1200 && run.step()) ++warm;
  ASSERT_TRUE(all_written_out()) << warm << " steps";
  const long written = NPRFOUT(1);
  long allocations = 0;
  {
    test::AllocationCounter counter;
    run.steps(10);
    allocations = counter.count();
  }
  EXPECT_EQ(NPRFOUT(1), written + 10);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace veldra
