// The restart file: a run restarted from the file of day d continues as the
// uninterrupted run (the restart file it writes at a later day and every
// output file are the uninterrupted run's), its name, and the replacement
// of a file of the same day.
#include "main/outputs/restart_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "main/whole_runs_fixture.hpp"
#include "support/program_runner.hpp"
#include "support/run_harness.hpp"
#include "support/sample_reservoir.hpp"
#include "support/test_files.hpp"
#include "transport/joined_waterbodies.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;

using test::BoundaryInput;
using test::ModelInput;
using test::OFF;
using test::ON;

// Restart outputs at days 1.2, 1.5 and 1.8 share one name: the last file
// stands, and the warning file says twice that a file was replaced.
TEST(RestartFile, SecondFileOfADayReplacesTheFirstWithAWarning) {
  ModelInput m = test::model_with(1, 1, 6, 10);
  m.restart.write = ON;
  m.restart.dates = {1.2};
  m.restart.freqs = {0.3};
  m.end_day = 1.9;
  const test::ProgramRun r = test::run_program("restart_same_day", m, test::quiet_boundaries(m));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string warnings = test::read_file(r.dir / "vd.wrn");
  std::size_t n = 0;
  for (std::size_t p = warnings.find("Restart file rso1.opt written again at Julian day ");
       p != std::string::npos; p = warnings.find("Restart file rso1.opt written again", p + 1))
    ++n;
  EXPECT_EQ(n, 2u) << warnings;
  EXPECT_NE(warnings.find("it replaces the earlier restart file of day 1"), std::string::npos)
      << warnings;
  // The file standing is that of the last output: its day (the first value
  // of record 3) is at least 1.8.
  std::istringstream file(test::read_file(r.dir / "rso1.opt"));
  std::string line;
  for (int ended = 0; ended < 2 && std::getline(file, line);)
    ended += line.find('/') != std::string::npos;
  std::getline(file, line);
  std::istringstream day(line);
  double jday = 0.0;
  day >> jday;
  EXPECT_GE(jday, 1.8);
  EXPECT_LT(jday, 1.9);
}

TEST(RestartFileName, IsTheWholeDayNeverCut) {
  EXPECT_EQ(restart_file_name(123.9), "rso123.opt");
  EXPECT_EQ(restart_file_name(9.5), "rso9.opt");
  EXPECT_EQ(restart_file_name(1234567.25), "rso1234567.opt");
  EXPECT_EQ(restart_file_name(0.5), "rso0.opt");
}

// "" when the two restart files are equal, else the first value that
// differs: its record (counted by the slashes that end them) and position.
std::string first_difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::istringstream g(got), w(want);
  std::string a, b;
  int record = 1;
  long item = 0;
  while (true) {
    const bool ga = static_cast<bool>(g >> a), wb = static_cast<bool>(w >> b);
    if (!ga || !wb) return ga == wb ? "differs in its layout" : "differs in length";
    if (a != b)
      return "record " + std::to_string(record) + ", value " + std::to_string(item + 1) + ": " + a +
             " instead of " + b;
    if (a == "/") {
      ++record;
      item = 0;
    } else {
      ++item;
    }
  }
}

// The appended logs of every run; the other outputs are cut back.
bool is_log(const std::string& name) {
  for (const char* stem : {"snp", "vec", "cnt", "flx"})
    if (name.rfind(stem, 0) == 0) return true;
  return false;
}

// A log's text with the restart stamp read as the run stamp and every line's
// trailing blanks dropped, so that a restarted run's part compares with the
// same part of the uninterrupted run.
std::string as_uninterrupted(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::string restarted = "Model restarted at ";
    if (const auto p = line.find(restarted); p != std::string::npos)
      line.replace(p, restarted.size(), "Model run at ");
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

struct RoundTrip {
  const char* name;
  std::function<void(ModelInput&, BoundaryInput&)> build;  // the model, A's end set
  double d;                                                // day of the restart B starts from
  double d2;    // later day whose restart files A and B must both write alike
  int outputs;  // least number of output files compared
  // B's control file besides the restart cards (values the restart file replaces).
  std::function<void(ModelInput&)> edit_b = [](ModelInput&) {};
};

// The restart file at d and d2, and the model's own outputs twice a day or
// more, so that records fall on both sides of the restart.
void restart_outputs(ModelInput& m, double d, double d2) {
  for (auto& w : m.waterbodies)
    for (auto* o : {&w.snapshot, &w.profile, &w.spreadsheet, &w.vector, &w.contour, &w.flux})
      o->freqs = {0.5};
  m.time_series.freqs = {0.25};
  m.withdrawal_output.freqs = {0.25};
  m.restart.write = ON;
  m.restart.dates = {d};
  m.restart.freqs = {d2 - d};
}

class RestartRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RestartRoundTrip, ContinuesAsTheUninterruptedRun) {
  const RoundTrip& c = GetParam();
  test::FixedClocks clocks;
  ModelInput m;
  BoundaryInput b;
  c.build(m, b);
  restart_outputs(m, c.d, c.d2);

  const test::ProgramRun a = test::run_program(std::string("restart_a_") + c.name, m, b);
  ASSERT_EQ(a.status, 0) << a.err;
  const std::string first = restart_file_name(c.d), later = restart_file_name(c.d2);
  ASSERT_TRUE(fs::exists(a.dir / first)) << first;
  ASSERT_TRUE(fs::exists(a.dir / later)) << later;

  // B: A's folder with A's restart file of day d, restarted from it.
  const fs::path bdir = test::scratch_directory(std::string("restart_b_") + c.name);
  fs::copy(a.dir, bdir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(bdir / later);
  m.restart.read = ON;
  m.restart_file = first;
  c.edit_b(m);
  test::write_model_input(m, bdir);
  const test::ProgramRun r = test::run_program(bdir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(bdir / later));
  EXPECT_EQ(first_difference(test::read_file(bdir / later), test::read_file(a.dir / later)), "")
      << later;

  // Every output file: a cut-back file is A's byte for byte; a log (snapshot,
  // vector, contour, kinetic flux) is A's whole file followed by A's part
  // after the restart step, stamped as restarted.
  int compared = 0;
  for (const auto& e : fs::directory_iterator(a.dir)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".opt" || name.rfind("rso", 0) == 0) continue;
    ++compared;
    const std::string want = test::read_file(e.path()), got = test::read_file(bdir / name);
    if (is_log(name)) {
      ASSERT_GE(got.size(), want.size()) << name;
      EXPECT_TRUE(got.compare(0, want.size(), want) == 0) << name << " does not begin with A's";
      if (name.rfind("snp", 0) == 0) {
        EXPECT_NE(got.find("Model restarted at ", want.size()), std::string::npos) << name;
      }
      const std::string tail = as_uninterrupted(got.substr(want.size()));
      const std::string whole = as_uninterrupted(want);
      EXPECT_FALSE(tail.empty()) << name;
      EXPECT_TRUE(whole.size() >= tail.size() &&
                  whole.compare(whole.size() - tail.size(), tail.size(), tail) == 0)
          << name << ": the restarted part is not A's part after the restart step";
    } else {
      EXPECT_TRUE(got == want) << name << " differs from the uninterrupted run's";
    }
  }
  EXPECT_GE(compared, c.outputs);
}

// The sample reservoir over `days` days, changed by `edit`.
std::function<void(ModelInput&, BoundaryInput&)> sample(
    double days, std::function<void(test::SampleModel&)> edit = [](test::SampleModel&) {}) {
  return [days, edit](ModelInput& m, BoundaryInput& b) {
    test::SampleModel s = test::sample_reservoir(days);
    edit(s);
    m = s.model;
    b = s.boundaries;
  };
}

INSTANTIATE_TEST_SUITE_P(
    Table, RestartRoundTrip,
    ::testing::Values(
        RoundTrip{"sample", sample(4.0), 2.3, 4.6, 5},
        RoundTrip{"sample_water_quality",
                  sample(3.0, [](test::SampleModel& s) { test::add_sample_water_quality(s, 3); }),
                  2.1, 3.7, 5,
                  // The kinetics update interval and the calendar year come
                  // from the restart file, whatever B's control file says.
                  [](ModelInput& m) {
                    m.kinetics_frequency = 1;
                    m.year = 2004;
                  }},
        // Ice on the reservoir from the start.
        RoundTrip{"sample_ice",
                  sample(3.0,
                         [](test::SampleModel& s) {
                           s.model.waterbodies[0].ice = ON;
                           s.model.waterbodies[0].initial_ice = 0.3;
                         }),
                  2.2, 3.5, 5},
        // A pump and a culvert between the arms and the main stem, and a
        // blending group of a fixed and a sliding withdrawal at the dam with
        // its outputs, blending ratios and avoidance rule.
        RoundTrip{
            "sample_structures",
            sample(
                3.0,
                [](test::SampleModel& s) {
                  ModelInput& x = s.model;
                  x.pumps.resize(1);
                  x.pipes.resize(1);
                  x.withdrawals.resize(2);
                  for (auto& w : x.withdrawals) w.group = 1;
                  x.withdrawals[1].elevation_type = "   SLIDE";
                  x.blend_times = {0.25, 0.75};
                  x.withdrawal_output.word = ON;
                  x.withdrawal_output.blending = ON;
                  x.withdrawal_output.segments = {test::layout_of(x).dseg[0]};
                  BoundaryInput& b = s.boundaries;
                  b(test::BoundaryKind::group_flow) = test::constant_series({0.0, 99999.0}, {20.0});
                  b(test::BoundaryKind::group_temperature) =
                      test::constant_series({0.0, 99999.0}, {8.0});
                }),
            2.2, 3.5, 5},
        // A reservoir on a sloping branch drained until its upstream segments
        // leave and its columns are lowered below their bottoms, then filled
        // until they come back: restarted between the two, and the file of a
        // day after the segments returned compared.
        RoundTrip{"sloped_drain_fill",
                  [](ModelInput& m, BoundaryInput& b) {
                    test::ModelCase c = test::sloped_reservoir(1, 3.0);
                    c.m.waterbodies[0].snapshot.word = ON;
                    c.m.waterbodies[0].spreadsheet.word = ON;
                    c.m.waterbodies[0].spreadsheet.segments = {3, 6, 11};
                    m = c.m;
                    b = c.b;
                  },
                  2.8, 5.5, 2},
        // A stratified lake spilling into a river of another waterbody.
        RoundTrip{"connection",
                  [](ModelInput& m, BoundaryInput& b) {
                    m = test::joined_waterbodies(test::Joint::spill);
                    m.end_day = 4.0;
                    b = test::joined_boundaries(test::Joint::spill, m);
                  },
                  2.3, 3.6, 0}),
    [](const ::testing::TestParamInfo<RoundTrip>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace veldra
