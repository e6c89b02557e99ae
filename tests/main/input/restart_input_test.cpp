// The restart input refuses a file that does not fit the run: of other
// dimensions, truncated, with a bad number or more after its last record,
// empty or missing; each report names unit 11, the file and the record.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/program_runner.hpp"
#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

namespace fs = std::filesystem;

using test::ModelInput;
using test::ON;

// The restart file of day 1.5 of a small model of 10 segments and 12 layers
// with one generic constituent, written in a scratch folder of the case (the
// cases may run at the same time).
std::string refusal_source(const std::string& name) {
  ModelInput m = test::model_with(1, 1, 10, 12);
  m.constituents_word = ON;
  m.generics.resize(1);
  m.restart.write = ON;
  m.restart.dates = {1.5};
  m.restart.freqs = {10.0};
  test::ModelRun run("restart_refusal_source_" + name, m);
  run.run_to_end();
  run.finish();
  return test::read_file(run.dir() / "rso1.opt");
}

struct Refusal {
  const char* name;
  std::function<void(ModelInput&)> edit;         // the restarted run's model
  std::function<std::string(std::string)> file;  // the file it is given (null: none)
  const char* expected;                          // part of the report
};

class RestartRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(RestartRefusal, NamesUnitFileAndRecord) {
  const Refusal& c = GetParam();
  const std::string source = refusal_source(c.name);
  ModelInput m = test::model_with(1, 1, 10, 12);
  m.constituents_word = ON;
  m.generics.resize(1);
  c.edit(m);
  m.restart.read = ON;
  m.restart_file = "rsi.opt";
  const fs::path dir = test::scratch_directory(std::string("restart_refusal_") + c.name);
  if (c.file) test::write_file(dir / "rsi.opt", c.file(source));
  test::write_model_input(m, dir);
  test::write_boundary_files(m, test::quiet_boundaries(m), dir);
  const test::ProgramRun r = test::run_program(dir);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Fatal error: unit 11, file \"rsi.opt\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
}

std::string same(std::string s) { return s; }

INSTANTIATE_TEST_SUITE_P(
    Table, RestartRefusal,
    ::testing::Values(
        Refusal{"other_nseg", [](ModelInput& m) { m.branches[0].segments = 11; }, same,
                "record 8 holds 48 values, this run's NSEG = 13 needs 52"},
        Refusal{"other_nlay",
                [](ModelInput& m) {
                  m = test::model_with(1, 1, 10, 13);
                  m.constituents_word = ON;
                  m.generics.resize(1);
                },
                same, "record 7 holds"},
        Refusal{"other_nconst", [](ModelInput& m) { m.generics.resize(2); }, same,
                "record 5 holds"},
        Refusal{"truncated", [](ModelInput&) {},
                [](std::string s) { return s.substr(0, s.size() / 2); }, ": the file ends after"},
        Refusal{"bad_number", [](ModelInput&) {},
                [](std::string s) { return s.insert(1, "x"); },  // NIT, the first value
                "line 1: record 1: cannot read \"x"},
        Refusal{"more_after_the_last_record", [](ModelInput&) {},
                [](std::string s) { return s + " 1 2 3 /\n"; }, "holds more after its last record"},
        Refusal{"empty", [](ModelInput&) {},
                [](std::string s) {
                  s.clear();
                  return s;
                },
                "record 1: the file ends after 0 values"},
        Refusal{"missing", [](ModelInput&) {}, nullptr, "cannot open the file"}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace veldra
