// The output files on a restart: the files that a restart cuts back, their
// order and lengths; the cut at the saved length (every byte before it kept,
// nothing after it, whatever days the records print); the continued run
// appending to the cut files and to the logs so that they read as those of
// the uninterrupted run; files shorter than their saved length, shorter
// than their heading or missing; the failures and the clash check of a
// restart.
//
// Until the restart file is read, a restart is made here by hand: the run
// state is that of a run set up in the same process, RSTREAD is set and the
// lengths are handed over with set_restart_cut_lengths, as the restart
// reader will.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "core/units.hpp"
#include "main/outputs/output_files.hpp"
#include "main/outputs/output_schedule.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using test::BoundaryInput;
using test::BoundaryKind;
using test::ModelInput;
using test::ModelRun;
using Lengths = Array<std::int64_t, 1>;
using Files = std::map<std::string, std::string>;  // name -> content

// Two waterbodies in series (segments 2..5 and 8..11, ten layers of 1 m),
// with every output on: in each waterbody the snapshot, profile,
// spreadsheet, vector and contour files, and the kinetic-flux file
// (formatted in waterbody 1, unformatted in waterbody 2); three time-series
// stations; dissolved solids and one derived quantity computed, so that all
// four withdrawal-output files are written for output segments 3 and 4;
// withdrawals 2 and 3 share segment 4 and have files of their own;
// blending every six hours and an avoidance rule that every control
// breaks. Every output
// is written at every step but the profile (every 0.1 day) and the vector
// file (every 0.25 day).
ModelInput every_output() {
  ModelInput m = test::model_with(2, 1, 4, 10);
  m.start_day = 1.0;
  m.end_day = 3.0;
  m.max_steps = {1800.0};
  for (test::WaterbodyInput& wb : m.waterbodies) {
    wb.radiation_input = test::OFF;
    for (test::OutputSchedule* s : {&wb.snapshot, &wb.spreadsheet, &wb.contour, &wb.flux}) {
      s->word = test::ON;
      s->freqs = {0.0};
    }
    wb.snapshot.freqs = {0.05};
    wb.profile.word = test::ON;
    wb.profile.freqs = {0.1};
    wb.vector.word = test::ON;
    wb.vector.freqs = {0.25};
  }
  m.waterbodies[0].flux.word = "   ASCII";
  m.waterbodies[1].flux.word = "  BINARY";
  m.fluxes[2].word = test::ON;
  m.constituents_word = test::ON;
  m.constituents[1].active = test::ON;
  m.constituents[1].initial = 40.0;
  m.derived[12].word = test::ON;
  m.time_series.word = test::ON;
  m.time_series.freqs = {0.0};
  m.time_series.stations = {{3, 0.0}, {4, -3.0}, {9, 0.0}};

  m.withdrawals = {test::Withdrawal{.group = 1, .segment = 3, .elevation = 104.5},
                   test::Withdrawal{.group = 2, .segment = 4, .elevation = 106.5},
                   test::Withdrawal{.group = 2, .segment = 4, .elevation = 101.5}};
  m.blend_times = {0.0, 0.25, 0.5, 0.75};
  m.withdrawal_output.word = test::ON;
  m.withdrawal_output.freqs = {0.0};
  m.withdrawal_output.segments = {3, 4};
  m.withdrawal_output.per_withdrawal = test::ON;
  m.withdrawal_output.blending = test::ON;
  m.avoid_word = test::ON;
  test::AvoidanceRule r;
  r.quantity = "     TDS";
  r.minmax = "     MAX";
  r.limit = 35.0;
  m.avoidance_rules = {r};
  return m;
}

BoundaryInput every_output_boundaries(const ModelInput& m) {
  BoundaryInput b = test::quiet_boundaries(m);
  const std::vector<double> days{0.0, 99999.0};
  b(BoundaryKind::group_flow) = test::constant_series(days, {0.2, 0.6});
  b(BoundaryKind::group_temperature) = test::constant_series(days, {10.0, 10.0});
  b(BoundaryKind::inflow, 1) = test::constant_series(days, {0.8});
  return b;
}

// The files a restart cuts back, in the order of their lengths, as the
// model above names them.
const std::vector<std::string> kCutBackFiles = {
    "spr_wb1.opt",  "spr_wb2.opt",  "prf_wb1.opt",     "prf_wb2.opt",      "tsr_1.opt",
    "tsr_2.opt",    "tsr_3.opt",    "qwo_3.opt",       "two_3.opt",        "cwo_3.opt",
    "dwo_3.opt",    "qwo_4.opt",    "two_4.opt",       "cwo_4.opt",        "dwo_4.opt",
    "qwo_4_2.opt",  "two_4_2.opt",  "cwo_4_2.opt",     "dwo_4_2.opt",      "qwo_4_3.opt",
    "two_4_3.opt",  "cwo_4_3.opt",  "dwo_4_3.opt",     "blend_ratios.opt", "avoidance_log.opt"};

// The logs, appended to as they are.
const std::vector<std::string> kLogFiles = {"snp_wb1.opt", "snp_wb2.opt", "vec_wb1.opt",
                                            "vec_wb2.opt", "cnt_wb1.opt", "cnt_wb2.opt",
                                            "flx_wb1.opt", "flx_wb2.opt"};

// Flushes every output file of the model above and the warning file.
void flush_outputs() {
  for (int w = 1; w <= NWBOD; ++w)
    for (int u : {SNAPUNIT(w), VECUNIT(w), CONTUNIT(w), FLUXUNIT(w)}) unit(u).flush();
  Lengths len;
  restart_cut_lengths(len);  // flushes the others
  unit(WRNUNIT).flush();
}

Files read_files(const fs::path& dir, const std::vector<std::string>& names) {
  Files f;
  for (const std::string& n : names) f[n] = test::read_file(dir / n);
  return f;
}

// The restart, made by hand: RSTREAD set, the lengths handed over, the
// output files reopened.
void restart_with(const Lengths& len) {
  RSTREAD = true;
  set_restart_cut_lengths(len);
  open_output_files();
}

// The lines of the warning file.
std::vector<std::string> warnings(const fs::path& dir) {
  unit(WRNUNIT).flush();
  return test::lines_of(test::read_file(dir / "vd.wrn"));
}

TEST(RestartCutBack, CountOrderAndLengthsOfTheFilesCutBack) {
  const ModelInput m = every_output();
  ModelRun run("restart_cut_order", m, every_output_boundaries(m));
  ASSERT_TRUE(WQON && DERIVON && BLENDOUT && AVOIDON && WDFILEON(2) && WDFILEON(3));
  ASSERT_FALSE(WDFILEON(1));
  run.run_to(1.1);
  ASSERT_EQ(restart_cut_count(), static_cast<int>(kCutBackFiles.size()));
  Lengths len;
  restart_cut_lengths(len);
  ASSERT_EQ(len.extent(1), restart_cut_count());
  for (int j = 1; j <= restart_cut_count(); ++j) {
    const std::string& name = kCutBackFiles[static_cast<std::size_t>(j - 1)];
    // Flushed: every length is that of the whole file on disk, more than
    // its heading.
    EXPECT_EQ(len(j), static_cast<std::int64_t>(fs::file_size(run.dir() / name))) << name;
    EXPECT_GT(len(j), 0) << name;
  }
  // The spreadsheet file of waterbody 1 grows in every step; the second
  // call into the same array allocates nothing.
  run.step();
  long allocations = 0;
  {
    test::AllocationCounter counter;
    restart_cut_lengths(len);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(len(1), static_cast<std::int64_t>(fs::file_size(run.dir() / "spr_wb1.opt")));
}

// Run A goes to day 1.5 (where its restart file would be written), then on
// to day 2; run C, the same model, goes to day 1.5, finds A's files as A
// left them at day 2, restarts with A's lengths of day 1.5 and goes on to
// day 2: every cut-back file then equals A's byte for byte (the records of
// the restart step once, none lost), every log is A's whole file followed
// by A's part after the restart step.
TEST(RestartCutBack, ContinuedRunWritesTheFilesOfTheUninterruptedRun) {
  test::FixedClocks clocks;
  const ModelInput m = every_output();
  const BoundaryInput b = every_output_boundaries(m);
  std::vector<std::string> all = kCutBackFiles;
  all.insert(all.end(), kLogFiles.begin(), kLogFiles.end());
  Lengths len;
  Files at_restart, at_end;
  double restart_day = 0.0;
  {
    ModelRun a("restart_cut_a", m, b);
    a.run_to(1.5);
    restart_day = JDAY;
    restart_cut_lengths(len);
    flush_outputs();
    at_restart = read_files(a.dir(), all);
    for (const auto& [name, text] : at_restart) EXPECT_FALSE(text.empty()) << name;
    a.run_to(2.0);
    flush_outputs();
    at_end = read_files(a.dir(), all);
  }
  ModelRun c("restart_cut_c", m, b);
  c.run_to(1.5);
  ASSERT_EQ(JDAY, restart_day);
  flush_outputs();
  ASSERT_TRUE(read_files(c.dir(), all) == at_restart);  // the two runs are the same
  for (const auto& [name, text] : at_end) test::write_file(c.dir() / name, text);
  const std::vector<std::string> warned = warnings(c.dir());

  restart_with(len);
  // Cut at once, before anything is written.
  for (const std::string& f : kCutBackFiles) {
    EXPECT_TRUE(test::read_file(c.dir() / f) == at_restart[f]) << f;
    // There was something to cut (withdrawal 2, avoided from day 1.5 on,
    // writes only its flow file).
    if (f == "qwo_4_2.opt" || f.find("_4_2.") == std::string::npos) {
      EXPECT_LT(at_restart[f].size(), at_end[f].size()) << f;
    }
  }
  for (const std::string& f : kLogFiles) {
    EXPECT_TRUE(test::read_file(c.dir() / f) == at_end[f]) << f;
    EXPECT_LT(at_restart[f].size(), at_end[f].size()) << f;
  }
  EXPECT_EQ(warnings(c.dir()), warned);

  c.run_to(2.0);
  flush_outputs();
  for (const std::string& f : kCutBackFiles)
    EXPECT_TRUE(test::read_file(c.dir() / f) == at_end[f]) << f;
  for (const std::string& f : kLogFiles)
    EXPECT_TRUE(test::read_file(c.dir() / f) ==
                at_end[f] + at_end[f].substr(at_restart[f].size()))
        << f;
}

// A run with the spreadsheet, profile and time-series files written at
// every output call; the days of the calls are set by hand.
ModelInput day_files() {
  ModelInput m = test::model_with(1, 1, 4, 8);
  test::WaterbodyInput& wb = m.waterbodies[0];
  for (test::OutputSchedule* s : {&wb.profile, &wb.spreadsheet}) {
    s->word = test::ON;
    s->freqs = {0.0};
  }
  m.time_series.word = test::ON;
  m.time_series.freqs = {0.0};
  m.time_series.stations = {{3, 0.0}};
  return m;
}

// The output of the restart step at day `restart`, then A's next output at
// `next`; the restart cuts the files to what they held after the restart
// step, and the continued run's output at `next` follows. The days print
// alike or rounded either side of the restart day: the files come out as
// A's all the same, the restart step's records once.
TEST(RestartCutBack, PrintedDaysDoNotMoveTheCut) {
  const struct {
    const char* name;
    double restart, next;
  } cases[] = {
      {"restart day printed rounded up", 1.4996, 1.5004},    // both print 1.50
      {"restart day printed rounded down", 1.5004, 1.5008},  // both print 1.50
      {"next output past a rounded restart day", 1.49996, 1.75},
      {"restart exactly on an output day", 1.5, 1.5},  // next at the same day again
  };
  const std::vector<std::string> files = {"spr_wb1.opt", "prf_wb1.opt", "tsr_1.opt"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelRun run("restart_cut_days", day_files());
    JDAY = c.restart;
    write_step_outputs();
    Lengths saved;
    restart_cut_lengths(saved);  // the lengths the restart file would carry
    const Files at_restart = read_files(run.dir(), files);
    const int profiles = NPRFOUT(1);  // the profile count the restart file carries
    JDAY = c.next;
    write_step_outputs();
    Lengths len;
    restart_cut_lengths(len);
    const Files uninterrupted = read_files(run.dir(), files);
    ASSERT_NE(uninterrupted, at_restart);
    restart_with(saved);
    EXPECT_TRUE(read_files(run.dir(), files) == at_restart);
    NPRFOUT(1) = profiles;
    JDAY = c.next;
    write_step_outputs();
    restart_cut_lengths(len);
    for (const std::string& f : files)
      EXPECT_TRUE(test::read_file(run.dir() / f) == uninterrupted.at(f)) << f;
  }
}

// One file at a time is made shorter, longer, empty or missing before the
// restart, every other file keeping the length it is given. A cut-back
// file keeps its first `length` bytes when it holds them; else it is kept
// as it is (a missing one created empty, without its heading) and named by
// a warning. A log is never cut nor warned of.
TEST(RestartCutBack, ShortAndMissingFilesAreKeptAndWarnedOf) {
  enum class Disk { as_written, last_line_dropped, five_bytes, empty, missing };
  const struct {
    const char* file;
    Disk disk;
    bool saved_without_last_line;  // else the saved length is the whole file
    const char* warning;           // empty: none; %d the bytes on disk, %s the saved length
  } cases[] = {
      {"spr_wb1.opt", Disk::as_written, false, ""},
      {"blend_ratios.opt", Disk::as_written, true, ""},  // cut to its saved length
      {"prf_wb2.opt", Disk::last_line_dropped, false,
       "Warning: output file \"prf_wb2.opt\" (card 157, waterbody 2) is shorter than when the "
       "restart file was written: %d bytes, not %s; it is kept as it is and appended to"},
      {"tsr_2.opt", Disk::five_bytes, false,  // shorter than its heading
       "Warning: output file \"tsr_2.opt\" (card 162, station 2) is shorter than when the "
       "restart file was written: %d bytes, not %s; it is kept as it is and appended to"},
      {"avoidance_log.opt", Disk::empty, false,
       "Warning: output file \"avoidance_log.opt\" (card 56) is shorter than when the restart "
       "file was written: %d bytes, not %s; it is kept as it is and appended to"},
      {"qwo_4_3.opt", Disk::missing, false,
       "Warning: output file \"qwo_4_3.opt\" (card 49, withdrawal 3) is missing; it held %s "
       "bytes when the restart file was written; it is created empty, without its heading, "
       "and appended to"},
      {"vec_wb2.opt", Disk::missing, false, ""},  // a log: created empty
      {"flx_wb2.opt", Disk::last_line_dropped, false, ""},
  };
  const ModelInput m = every_output();
  ModelRun run("restart_cut_short", m, every_output_boundaries(m));
  run.run_to(1.6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    flush_outputs();
    Lengths len;
    restart_cut_lengths(len);
    const fs::path f = run.dir() / c.file;
    const std::string whole = test::read_file(f);
    ASSERT_GT(whole.size(), 20u);
    const std::size_t last_line = whole.rfind('\n', whole.size() - 2) + 1;
    std::string disk;
    switch (c.disk) {
      case Disk::as_written:
        disk = whole;
        break;
      case Disk::last_line_dropped:
        disk = whole.substr(0, last_line);
        break;
      case Disk::five_bytes:
        disk = whole.substr(0, 5);
        break;
      case Disk::empty:
      case Disk::missing:
        break;
    }
    if (c.disk == Disk::missing)
      fs::remove(f);
    else
      test::write_file(f, disk);
    const std::int64_t saved =
        static_cast<std::int64_t>(c.saved_without_last_line ? last_line : whole.size());
    for (int j = 1; j <= len.extent(1); ++j)
      if (kCutBackFiles[static_cast<std::size_t>(j - 1)] == c.file) len(j) = saved;
    const std::size_t warned = warnings(run.dir()).size();

    restart_with(len);
    EXPECT_TRUE(fs::exists(f));
    const std::string expected =
        c.disk == Disk::as_written ? whole.substr(0, static_cast<std::size_t>(saved)) : disk;
    EXPECT_TRUE(test::read_file(f) == expected);
    std::vector<std::string> lines = warnings(run.dir());
    ASSERT_GE(lines.size(), warned);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(warned));
    std::vector<std::string> want;
    if (*c.warning != '\0') {
      std::string w = c.warning;
      if (const auto at = w.find("%d"); at != std::string::npos)
        w.replace(at, 2, std::to_string(disk.size()));
      w.replace(w.find("%s"), 2, std::to_string(saved));
      want.push_back(w);
    }
    EXPECT_EQ(lines, want);
    // The continued run appends to what the file holds.
    run.step();
    flush_outputs();
    EXPECT_TRUE(test::read_file(f).starts_with(expected));
  }
}

// A file that cannot be reopened ends the run naming its unit, file and
// card; so does a restart whose lengths do not fit this run, and an output
// that is the restart file itself: the clash check runs on a restart too.
TEST(RestartCutBack, FailuresAreFatalReportsNamingTheFile) {
  ModelInput m = day_files();
  m.waterbodies[0].snapshot.word = test::ON;
  ModelRun run("restart_cut_failures", m);
  const std::string spr = "\"spr_wb1.opt\": cannot open the file for appending: Is a directory";
  const std::string snp = "\"snp_wb1.opt\": cannot open the file for appending: Is a directory";
  const struct {
    const char* name;
    void (*change)();
    std::string report;  // the start of the report
    std::string named;   // what ends the report
  } cases[] = {
      {"a cut-back file that is a directory",
       [] {
         fs::remove("spr_wb1.opt");
         fs::create_directory("spr_wb1.opt");
       },
       "Fatal error: unit " + std::to_string(SPRDUNIT(1)) + ", file " + spr,
       "card 160, waterbody 1)"},
      {"a log that is a directory",
       [] {
         fs::remove("snp_wb1.opt");
         fs::create_directory("snp_wb1.opt");
       },
       "Fatal error: unit " + std::to_string(SNAPUNIT(1)) + ", file " + snp,
       "card 156, waterbody 1)"},
      {"a time-series file in a missing directory", [] { TSFILE = "missing/tsr.opt"; },
       "Fatal error: unit " + std::to_string(TSUNIT(1)) +
           ", file \"missing/tsr_1.opt\": cannot open the file for appending: No such file or "
           "directory",
       "directory"},
      {"one length too few", [] { RSTCUTLEN.allocate(2); },
       "Fatal error: file \"" + std::string(RSTFILE.trimmed()) +
           "\": the restart file gives the lengths of 2 output files, this run cuts back 3",
       "3"},
      {"a length below zero", [] { RSTCUTLEN(2) = -1; },
       "Fatal error: file \"" + std::string(RSTFILE.trimmed()) +
           "\": the restart file gives output file 2 a length below zero (-1 bytes)",
       ")"},
      {"an output that is the restart file", [] { RSTFILE = "spr_wb1.opt"; },
       "Fatal error: output file \"spr_wb1.opt\" (card 160, waterbody 1) is the same file as "
       "\"spr_wb1.opt\" (card 126), which the run reads",
       "reads"},
  };
  const FileName tsfile = TSFILE;
  const FileName rstfile = RSTFILE;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lengths len;
    restart_cut_lengths(len);
    unit(SNAPUNIT(1)).flush();
    const Files before = read_files(run.dir(), {"spr_wb1.opt", "snp_wb1.opt"});
    RSTREAD = true;
    set_restart_cut_lengths(len);
    c.change();
    auto [status, report] = test::fatal_of([] { open_output_files(); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(report.substr(0, c.report.size()), c.report);
    EXPECT_TRUE(report.ends_with(c.named)) << report;
    // Back to a run that reopens its files.
    for (const auto& [f, text] : before)
      if (fs::is_directory(f)) {
        fs::remove(f);
        test::write_file(f, text);
      }
    TSFILE = tsfile;
    RSTFILE = rstfile;
    set_restart_cut_lengths(len);
    open_output_files();
  }
}

}  // namespace
}  // namespace veldra
