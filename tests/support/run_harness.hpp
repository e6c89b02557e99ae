// Run harness of the tests: writes a model with the test-input builder into a
// scratch directory of its own, runs the start-up there and then steps the
// time loop on request, with the whole model state (global, src/state) open
// to the test between steps.
//
//   ModelInput m = model_with(1, 1, 10, 12);
//   BoundaryInput b = quiet_boundaries(m);        // every file the run opens
//   b(BoundaryKind::inflow, 1) = constant_series({0.0, 1000.0}, {5.0});
//   ModelRun run("my_test", m, b);                // start-up in scratch/my_test
//   run.after_step([&](const StepInfo& s) { volume += s.dlt * QIN(1); });
//   run.run_to(3.0);                              // whole steps until JDAY >= 3
//   EXPECT_NEAR(ELWS(5), 109.5, 1e-9);
//   run.run_to_end();                             // until the end day
//   run.finish();                                 // the normal end
//
// Only one ModelRun may exist at a time (the model state is global). Its
// construction gives every variable of the model state its initial value
// again and closes every unit, so each run starts as in a fresh process; its
// destruction closes every unit and returns to the previous working
// directory. A fatal end (FatalError) propagates to the test; the run is then
// over and only the destructor may follow.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/boundary_files.hpp"
#include "support/input_builder.hpp"

namespace veldra::test {

// Gives every variable of the model's shared state its initial value (the
// scalars and texts their declared values, the arrays released). Generated
// at build time from the headers of src/ (tests/tools/state_reset_gen.cpp).
void reset_model_state();

// Boundary files for every time-varying input that a run of m opens, with
// constant values on days 0 and 99999: no wind sheltering, no shade, air
// and dew-point temperature at the initial water temperature, no wind, no
// cloud (short-wave 0 when read), extinction 0.45, zero inflows, outflows,
// tributary, distributed and group flows and precipitation at the initial
// temperature and zero concentrations, head boundaries at the initial water
// surface of their boundary segment (with zero concentration profiles of
// the computed constituents), gates closed (0).
BoundaryInput quiet_boundaries(const ModelInput& m);

// The initial water-surface elevation of segment s as the geometry file of
// m gives it.
double initial_surface(const ModelInput& m, int segment);

// What a hook learns about the step it is called for.
struct StepInfo {
  double dlt = 0.0;        // time step of the step, s (the accepted one; without hooks
                           // taken from the clock, to its rounding)
  double day_start = 0.0;  // JDAY at the loop head
  double day_end = 0.0;    // JDAY after the time advance (day_start before it)
  int repeats = 0;         // passes thrown away and repeated in this step
  long step = 0;           // number of the step in this run, from 1
};
using StepHook = std::function<void(const StepInfo&)>;

class ModelRun {
 public:
  // Writes m (and the boundary files b) into scratch_directory(name), resets
  // the model state, enters the directory and runs the start-up.
  ModelRun(std::string_view name, const ModelInput& m, const BoundaryInput& b);
  ModelRun(std::string_view name, const ModelInput& m);  // with quiet_boundaries(m)
  ~ModelRun();
  ModelRun(const ModelRun&) = delete;
  ModelRun& operator=(const ModelRun&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

  // Called right after the time-step limiter has accepted the hydrodynamic
  // pass of a step (DLT is the step's time step, nothing of the rest of the
  // step has run), and after the whole step (outputs included).
  void after_hydrodynamics(StepHook hook) { after_hydro_ = std::move(hook); }
  void after_step(StepHook hook) { after_step_ = std::move(hook); }

  // The loop head and one whole step; false (nothing done) when the end-of-
  // run switch was found set at the head. Without hooks this is the
  // program's own run_one_step().
  bool step();
  // Up to n whole steps; returns the number taken.
  int steps(int n);
  // Whole steps while JDAY < day and the run is not finished; returns the
  // number taken.
  int run_to(double day);
  // Whole steps until the end-of-run switch is found set at the loop head.
  int run_to_end();
  // The normal end of the run (after run_to_end()).
  void finish();

  const StepInfo& last_step() const { return last_; }
  long steps_taken() const { return last_.step; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path saved_cwd_;
  StepHook after_hydro_;
  StepHook after_step_;
  StepInfo last_;
};

}  // namespace veldra::test
