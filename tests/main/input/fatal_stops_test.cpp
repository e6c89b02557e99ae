// The model's fatal stops: their console and error-file texts byte for byte,
// the files they leave, and exit status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/fatal.hpp"
#include "core/units.hpp"
#include "main/input/control_input.hpp"
#include "main/input/control_input_fixture.hpp"
#include "state/model_state.hpp"
#include "support/model_storage.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

using test::read_file;

// Each test starts with a small allocated model and open error and warning units, because the
// stops run against that global state. A test sets the values a stop prints, captures the console,
// calls run_stop and then compares the captured text and the two files.
class FatalStopTest : public test::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    test::allocate_model({.NWBOD = 1, .NBRAN = 1, .NSEG = 14, .NLAY = 10, .MXBSTR = 1});
    // The error and warning files as the set-up opens them.
    open_unit(ERRUNIT, "vd.err", OpenMode::write, OpenStatus::unknown);
    open_unit(WRNUNIT, "vd.wrn", OpenMode::write, OpenStatus::unknown);
  }

  // Runs the stop, checks status 2 and an empty report, then ends as the
  // program's entry point does (every unit flushed and closed).
  template <class Stop>
  void run_stop(Stop stop) {
    // A stop ends by throwing FatalError. If it returns instead, the failure is recorded without
    // leaving the function, so the units are still closed below.
    try {
      stop();
      ADD_FAILURE() << "the stop returned";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status(), 2);
      // The report is empty because these stops have already written their own texts, which leaves
      // the catcher nothing to print.
      EXPECT_EQ(e.report(), "");
    }
    // Has to come before the tests read vd.err and vd.wrn, since text still buffered in a unit
    // would be missing from the files.
    close_all_units();
  }
};

TEST_F(FatalStopTest, InsufficientSegments) {
  // Branch 7 lies outside the one-branch model, which does no harm here because the number is
  // expected in the message and not as an index.
  LBR = 7;
  JDAY = 45.5;
  KT = 3;
  LWB = 1;
  // The message follows a chain of lookups: LWB = 1 selects IZLOW(1) = 12, and that segment
  // selects KBOT(12) = 9. Segment 12 must stay within the 14 allocated ones.
  IZLOW(1) = 12;
  KBOT(12) = 9;
  ::testing::internal::CaptureStdout();
  run_stop([] { insufficient_segments_stop(); });
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " Abnormal termination - see the file vd.err for more information\n");
  EXPECT_EQ(read_file("vd.err"),
            "Fatal error - insufficient segments in branch 7\n"
            "Julian day = 45.50 water surface layer = 3\n"
            "Minimum water surface located at segment 12 with a bottom layer at 9\n");
  // A file without text still has to exist after the stop; the content check alone would not state
  // that separately.
  EXPECT_TRUE(std::filesystem::exists("vd.wrn"));
  EXPECT_EQ(read_file("vd.wrn"), "");
}

TEST_F(FatalStopTest, AbnormalTermination) {
  // Both texts are written before the stop, so the comparisons below show that it keeps them and
  // adds nothing of its own to either file.
  unit(ERRUNIT).write("Unstable water surface elevation on day 3.000\n");
  unit(WRNUNIT).write("a warning\n");
  ::testing::internal::CaptureStdout();
  run_stop([] { abnormal_termination_stop(); });
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " Abnormal termination - see the file vd.err for more information\n");
  EXPECT_EQ(read_file("vd.err"), "Unstable water surface elevation on day 3.000\n");
  EXPECT_EQ(read_file("vd.wrn"), "a warning\n");
}

TEST_F(FatalStopTest, WithdrawalGroupWithoutWithdrawal) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // This stop splits its output: the line with the card and group number goes to standard error,
  // the general text to standard output. The error file stays empty, so the console text does not
  // point to it.
  run_stop([] { withdrawal_group_stop(2); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Fatal error: card 46: withdrawal group 2 has no withdrawal (WDGROUP)\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " ***** ERROR *****\n"
            " ***** At least one withdrawal must be assigned to each withdrawal group. *****\n");
  EXPECT_TRUE(std::filesystem::exists("vd.err"));
  EXPECT_EQ(read_file("vd.err"), "");
  EXPECT_TRUE(std::filesystem::exists("vd.wrn"));
  EXPECT_EQ(read_file("vd.wrn"), "");
}

}  // namespace
}  // namespace veldra
