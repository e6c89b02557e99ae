// Creation of the output files at set-up: the names of the time-series
// files, the count of output dates, the refusal of an output that would
// overwrite a file of the run, and files cut to empty at creation.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "main/outputs/output_files.hpp"
#include "state/model_state.hpp"
#include "support/program_runner.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using test::ModelInput;
using test::ModelRun;

// The name is the part of the file name before its first dot, then "_", the station number and
// ".opt". What followed the dot is dropped: "tsr.a.b" at station 2 gives "tsr_2.opt", with neither
// "a" nor "b" kept.
TEST(OutputFileNames, TimeSeriesNamesKeepTheDirectoryAndCutAtTheFirstDot) {
  const struct {
    const char* tsfile;
    int station;
    const char* name;
  } cases[] = {
      {"tsr.opt", 1, "tsr_1.opt"},
      {"tsr.opt", 12, "tsr_12.opt"},
      {"tsr.a.b", 2, "tsr_2.opt"},
      {"out.d/tsr.opt", 1, "out.d/tsr_1.opt"},  // the "." of a directory stays
      {"out.d/x.y/tsr.opt", 3, "out.d/x.y/tsr_3.opt"},
      {"tsr", 1, "tsr_1.opt"},                  // no ".": the whole name
      {"out.d/tsr", 1, "out.d/tsr_1.opt"},
      {".opt", 1, "_1.opt"},
      {"out/.opt", 4, "out/_4.opt"},
  };
  // TSFILE outlives this test, so its value is put back after the loop. The loop uses EXPECT,
  // which carries on after a mismatch and so still reaches the restoring line.
  const FileName saved = TSFILE;
  for (const auto& c : cases) {
    TSFILE = c.tsfile;
    EXPECT_EQ(time_series_file_name(c.station), c.name) << c.tsfile;
  }
  TSFILE = saved;
}

// Both ends count: from 1 to 366 by 1 gives 366 dates, not 365. A start equal to the end gives one
// date, and a step that overshoots at once (1 to 2 by 3, next day 4) leaves only the first.
TEST(OutputDates, CountOfThePeriodsEndsAtAPeriodThatDoesNotAdvance) {
  const struct {
    double start, end, freq;
    int count;
  } cases[] = {
      {1.0, 2.0, 0.25, 5},   // 1, 1.25, 1.5, 1.75, 2
      {1.0, 366.0, 1.0, 366},
      {1.0, 1.0, 1.0, 1},
      {1.0, 2.0, 3.0, 1},
      {3.0, 2.0, 1.0, 0},     // starts after the end
      {1.0, 2.0, 0.0, 1},     // never advances: the first period only
      {1.0, 2.0, -0.5, 1},
      {1.0e16, 1.0e16 + 64.0, 1.0, 1},  // too small to change the day
      {1.0, 2.0, 1.0e-300, INT_MAX},    // held inside the integer range
  };
  for (const auto& c : cases)
    EXPECT_EQ(count_output_dates(c.start, c.end, c.freq), c.count)
        << c.start << " " << c.end << " " << c.freq;
}

// A model whose snapshot, profile and spreadsheet outputs and one
// time-series station are on.
ModelInput with_outputs() {
  // The profile word is not set here, and the last clash case relies on that output being off.
  ModelInput m = test::model_with(1, 1, 4, 6);
  m.waterbodies[0].snapshot.word = test::ON;
  m.waterbodies[0].spreadsheet.word = test::ON;
  m.time_series.word = test::ON;
  // A single default station is enough to bring one "_1.opt" name into the comparison.
  m.time_series.stations = {test::TimeSeriesStation{}};
  return m;
}

struct ClashCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; each works only
  // on the model it is given.
  void (*change)(ModelInput&);
  const char* report;  // empty: no refusal
};

// The expected texts also fix which card is reported as refused and which as already holding the
// name. This does not follow the card numbers: 160 is refused against 156, but 156 against 162 and
// 81 against 156.
TEST(OutputFileNames, OutputThatIsAFileOfTheRunIsRefusedNamingBothCards) {
  const std::vector<ClashCase> cases = {
      {"two outputs",
       [](ModelInput& m) {
         m.waterbodies[0].snapshot_file = "same.opt";
         m.waterbodies[0].spreadsheet_file = "same.opt";
       },
       "Fatal error: output file \"same.opt\" (card 160, waterbody 1) is the same file as "
       "\"same.opt\" (card 156, waterbody 1), another output of the run"},
      {"an input under another spelling",
       [](ModelInput& m) { m.waterbodies[0].spreadsheet_file = "./met_wb1.npt"; },
       "Fatal error: output file \"./met_wb1.npt\" (card 160, waterbody 1) is the same file as "
       "\"met_wb1.npt\" (card 133, waterbody 1), which the run reads"},
      {"the geometry file",
       [](ModelInput& m) { m.waterbodies[0].snapshot_file = "geo_wb1.npt"; },
       "Fatal error: output file \"geo_wb1.npt\" (card 156, waterbody 1) is the same file as "
       "\"geo_wb1.npt\" (card 132, waterbody 1), which the run reads"},
      {"the control file",
       [](ModelInput& m) { m.waterbodies[0].snapshot_file = "./vd_con.npt"; },
       "Fatal error: output file \"./vd_con.npt\" (card 156, waterbody 1) is the same file "
       "as \"vd_con.npt\" (the control file), which the run reads"},
      {"the warning file",
       [](ModelInput& m) { m.waterbodies[0].snapshot_file = "vd.wrn"; },
       "Fatal error: output file \"vd.wrn\" (card 156, waterbody 1) is the same file as "
       "\"vd.wrn\" (the warning file), another output of the run"},
      {"a time-series station",
       [](ModelInput& m) {
         // The clash shows only after the station name is built: "snp.ts" at station 1 becomes
         // "snp_1.opt".
         m.time_series_file = "snp.ts";
         m.waterbodies[0].snapshot_file = "snp_1.opt";
       },
       "Fatal error: output file \"snp_1.opt\" (card 156, waterbody 1) is the same file as "
       "\"snp_1.opt\" (card 162, station 1), another output of the run"},
      {"an inflow file",
       [](ModelInput& m) { m.time_series_file = "qin_br1.npt"; m.branches[0].inflow_file = "qin_br1_1.opt"; },
       "Fatal error: output file \"qin_br1_1.opt\" (card 162, station 1) is the same file as "
       "\"qin_br1_1.opt\" (card 137, branch 1), which the run reads"},
      {"a withdrawal-output file",
       [](ModelInput& m) {
         m.withdrawals.resize(1);
         m.withdrawals[0].segment = 4;
         m.withdrawal_output.word = test::ON;
         // The file name carries the segment number, 4, while the report gives the position in
         // this list, 1.
         m.withdrawal_output.segments = {4};
         m.waterbodies[0].snapshot_file = "two_4.opt";
       },
       "Fatal error: output file \"two_4.opt\" (card 81, output segment 1) is the same file as "
       "\"two_4.opt\" (card 156, waterbody 1), another output of the run"},
      {"the blending-ratio file",
       [](ModelInput& m) {
         m.withdrawals.resize(2);
         // The two withdrawals share group 1, and with blending on the run both writes
         // "blend_ratios.opt" and reads the group temperature file, so giving that input the same
         // name must be refused.
         m.withdrawals[0].group = m.withdrawals[1].group = 1;
         m.blend_times = {0.5};
         m.withdrawal_output.blending = test::ON;
         m.group_temperature_file = "blend_ratios.opt";
       },
       "Fatal error: output file \"blend_ratios.opt\" (card 78) is the same file "
       "as \"blend_ratios.opt\" (card 128), which the run reads"},
      // Cards of files the run does not use, and outputs that are off, may
      // hold any name.
      {"an unused card",
       [](ModelInput& m) {
         // All three cards take the name of the active snapshot output, and none of them may cause
         // a refusal.
         m.gate_file = "snp_wb1.opt";
         m.group_flow_file = "snp_wb1.opt";
         m.waterbodies[0].vprofile_file = "snp_wb1.opt";
       },
       ""},
      {"an output that is off",
       [](ModelInput& m) { m.waterbodies[0].profile_file = "snp_wb1.opt"; }, ""},
  };
  for (const ClashCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model for each case keeps one case's changes out of the next.
    ModelInput m = with_outputs();
    c.change(m);
    std::string report;
    int status = 0;
    try {
      // The refusal comes while the run is being constructed, so no step is taken. If construction
      // succeeds, the report stays empty, which fails a case that expects a refusal and passes one
      // that does not.
      ModelRun run("output_clash", m);
    } catch (const FatalError& e) {
      report = e.report();
      status = e.status();
    }
    EXPECT_EQ(report, c.report);
    if (*c.report != '\0') {
      EXPECT_EQ(status, 1);
    }
  }
}

// A run of the program over the files of an earlier run: every output file
// it creates starts empty.
TEST(OutputFiles, CreatedEmptyOverWhatAnEarlierRunLeft) {
  ModelInput m = with_outputs();
  // Stations and spreadsheet are switched off again, leaving the snapshot listing as the output
  // under test.
  m.time_series.stations.clear();
  m.time_series.word = test::OFF;
  m.waterbodies[0].spreadsheet.word = test::OFF;
  m.start_day = 1.0;
  m.end_day = 1.0;  // one step, one snapshot
  const fs::path dir = test::scratch_directory("output_created_empty");
  test::write_model_input(m, dir);
  test::write_boundary_files(m, test::quiet_boundaries(m), dir);
  // Longer than the listing of a one-step run, so a file overwritten in place without being cut
  // would still show a tail of this text.
  const std::string junk(200000, 'x');
  {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program opens it.
    std::ofstream(dir / "snp_wb1.opt") << junk << "\n";
  }
  const test::ProgramRun r = test::run_program(dir);
  ASSERT_NE(r.status, -1);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string listing = test::read_file(dir / "snp_wb1.opt");
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // listing begins with the title line and nothing precedes it.
  EXPECT_EQ(listing.rfind("VELDRA V3.1\n", 0), 0u);
  // Nine x in a row are looked for, since a single x could occur in ordinary listing text.
  EXPECT_EQ(listing.find('x' + std::string("xxxxxxxx")), std::string::npos);
  // Guards against passing on an empty or broken-off listing, which would also hold no old text
  // and be shorter than it.
  EXPECT_NE(listing.find("Runtime statistics\n"), std::string::npos);
  EXPECT_LT(listing.size(), junk.size());
}

}  // namespace
}  // namespace veldra
