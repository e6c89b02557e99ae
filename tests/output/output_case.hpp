// Shared set-up of the output-file tests: the small fixed case whose files
// are compared with the expected files under tests/output/expected/, and a
// whole run of a model with the clocks fixed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "support/run_harness.hpp"
#include "support/test_files.hpp"

namespace veldra::output_case {

// The expected files of the output tests.
inline std::filesystem::path expected_dir() {
  return std::filesystem::path(__FILE__).parent_path() / "expected";
}

// One waterbody of two branches in series (4 segments of 500 m each, 6
// layers of 1 m, 20 m wide, water at 10 degC) with an outlet structure
// (layers 2 to 5) at the end of branch 2; from day 1 in steps of at most an
// hour. Each test adds its end day and outputs.
inline test::ModelInput two_branches_in_series() {
  test::ModelInput m = test::model_with(1, 2, 4, 6);
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.initial_temperature = 10.0;
  wb.cross_section.bottom_width = 20.0;
  for (test::BranchInput& b : m.branches) b.segment_length = 500.0;
  test::OutletStructure s;
  s.ktop = 2;
  s.kbot = 5;
  m.branches[1].structures = {s};
  m.start_day = 1.0;
  m.max_steps = {3600.0};
  return m;
}

// 2 m^3/s of warmer water (14 degC) in at the head of branch 1 and out
// through the structure at the end of branch 2.
inline test::BoundaryInput two_branch_boundaries(const test::ModelInput& m) {
  test::BoundaryInput b = test::quiet_boundaries(m);
  b(test::BoundaryKind::inflow, 1) = test::constant_series({0.0, 99999.0}, {2.0});
  b(test::BoundaryKind::inflow_temperature, 1) = test::constant_series({0.0, 99999.0}, {14.0});
  b(test::BoundaryKind::outlet_flow, 2) = test::constant_series({0.0, 99999.0}, {2.0});
  return b;
}

// Runs a model to its normal end with the clocks fixed and the console
// output captured; returns the directory of the run, which keeps its files.
// The hooks (when given) see every step.
inline std::filesystem::path run_with_fixed_clocks(const char* name, const test::ModelInput& m,
                                                   const test::BoundaryInput& b,
                                                   test::StepHook after_hydro = {},
                                                   test::StepHook after_step = {}) {
  const test::FixedClocks clocks;
  test::ModelRun run(name, m, b);
  if (after_hydro) run.after_hydrodynamics(std::move(after_hydro));
  if (after_step) run.after_step(std::move(after_step));
  testing::internal::CaptureStdout();
  run.run_to_end();
  run.finish();
  testing::internal::GetCapturedStdout();
  return run.dir();
}

}  // namespace veldra::output_case
