// A whole run of the sample reservoir (support/sample_reservoir.hpp: 57 active
// segments, 24 layers, daily inputs) over `days` simulated days, start-up
// excluded: without constituents (second argument 0) or with the sample's
// five constituents (1: dissolved solids, a tracer, a decaying tracer, the
// water age and suspended solids), and with two culverts and a gate; and the
// sample with the whole water-quality model (add_sample_water_quality) with
// the kinetics updated every KINFREQ steps (second argument).
// Counters: simulated days per second of run time, the time per active cell
// and step of the whole step, of the heat transport pass and of one
// constituent's transport pass (each timed in the same run), the ratio of the
// two passes, the time per step, the steps taken, and the calls of operator
// new made by the time loop after its first simulated day (expected 0); for
// the water-quality runs also the shares of the step taken by the kinetics
// (the kinetics dispatch with the constituent source terms and the flux
// integration, and the derived quantities) and by the transport of every
// constituent. upwind_pass_ns is one upwind transport pass of the temperature
// through the grid the run leaves at its end, per active cell, timed in the
// same run after it, and step_over_upwind the whole step over that pass.
#include <benchmark/benchmark.h>

#ifdef VELDRA_BENCH_HAS_TEST_SUPPORT

#include <algorithm>
#include <chrono>
#include <vector>

#include "kinetics/kinetics.hpp"
#include "main/heat_layers/heat_stages.hpp"
#include "main/step/time_loop.hpp"
#include "main/step/time_step.hpp"
#include "state/branch_loops.hpp"
#include "state/model_state.hpp"
#include "structures/culverts.hpp"
#include "structures/gate_spillway.hpp"
#include "support/allocation_counter.hpp"
#include "support/run_harness.hpp"
#include "support/sample_reservoir.hpp"
#include "transport/transport.hpp"

namespace {

using namespace veldra;
using Clock = std::chrono::steady_clock;

long active_cells() {
  long n = 0;
  for (int w = 1; w <= NWBOD; ++w)
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
      for (int i = CUS(b); i <= DSEG(b); ++i) n += std::max(0, KBOT(i) - KTSURF(w) + 1);
  return n;
}

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Times spent in one run, s.
struct Times {
  double step = 0.0, heat = 0.0, kinetics = 0.0, constituents = 0.0;
};

// One step as run_one_step takes it (loop head, hydrodynamics, the stages of
// transport_stages, the layer adjustment and the end of the step), with the
// heat transport and the constituent transport timed on their own.
bool timed_step(Times& t) {
  const Clock::time_point t0 = Clock::now();
  if (!time_loop_head()) return false;
  run_hydrodynamic_step();
  heat_source_stages();
  const Clock::time_point h0 = Clock::now();
  heat_transport();
  const Clock::time_point h1 = Clock::now();
  if (WQON) {
    const Clock::time_point k0 = Clock::now();
    kinetics_and_constituent_sources();
    const Clock::time_point c0 = Clock::now();
    transport_constituents();
    const Clock::time_point c1 = Clock::now();
    if (DERIVON) derived_constituents();
    t.kinetics += seconds(k0, c0) + seconds(c1, Clock::now());
    t.constituents += seconds(c0, c1);
  }
  adjust_layers_and_segments();
  close_time_step();
  t.heat += seconds(h0, h1);
  t.step += seconds(t0, Clock::now());
  return true;
}

// Two culverts and a gate added to the sample: a culvert between the main
// stem and the first arm (inverts at 222.5 m, some 6 m under the surface), a
// culvert of 60 m draining the dam segment out of the model (a free outfall,
// invert at 227 m) and a gate at the dam over a crest at 226.5 m, opened 0.5 m. The
// power intake releases 2 m^3/s less, what the two take, so that the level
// follows about the same course.
test::SampleModel sample_with_structures(double days) {
  test::SampleModel s = test::sample_reservoir(days);
  test::ModelInput& m = s.model;
  const int u1 = test::useg(m, 1), d1 = test::dseg(m, 1), u2 = test::useg(m, 2);
  const auto pipe = [](int from, int to, double eup, double edn, double diameter, double length) {
    test::Pipe p;
    p.useg = from;
    p.dseg = to;
    p.eup = eup;
    p.edn = edn;
    p.diameter = diameter;
    p.length = length;
    p.friction = 0.014;
    p.loss = 1.0;
    return p;
  };
  const test::Pipe link = pipe(u1 + 10, u2 + 3, 222.5, 222.5, 1.2, 40.0);
  const test::Pipe drain = pipe(d1, 0, 227.0, 226.7, 0.8, 60.0);
  m.pipes = {link, drain};
  test::Gate gate;
  gate.useg = d1;
  gate.dseg = 0;
  gate.crest = 226.5;
  gate.free_coef = 1.0;
  gate.free_head_exp = 1.5;
  gate.free_open_exp = 1.0;
  gate.sub_coef = 0.0;
  gate.sub_open_exp = 0.0;  // else it would be the elevation its free head is measured from
  m.gates = {gate};
  s.boundaries(test::BoundaryKind::gate) = test::constant_series({0.0, 99999.0}, {0.5});
  for (std::vector<double>& r : s.boundaries(test::BoundaryKind::outlet_flow, 1).values)
    r[0] = std::max(0.0, r[0] - 2.0);
  return s;
}

// Seconds per active cell of one upwind transport pass of the temperature (the
// heat pass with first-order upwind face values) through every branch of the
// grid as the run left it, the mean of `repeats` passes. Switches every
// waterbody to the upwind scheme: for the end of a run only.
double upwind_pass_seconds(int repeats) {
  for (int w = 1; w <= NWBOD; ++w) UPWINDON(w) = true;
  bind_heat_transport_views();
  const double cells = static_cast<double>(active_cells());
  const Clock::time_point t0 = Clock::now();
  for (int r = 0; r < repeats; ++r)
    for (int w = 1; w <= NWBOD; ++w) for_each_branch_of(w, [] { transport_branch(true); });
  return seconds(t0, Clock::now()) / (cells * repeats);
}

enum class Quality { none, constituents, whole };

// Runs the sample (with its constituents or the whole water-quality model
// when asked) and sets the counters; returns the mean time step, s.
double run_sample(benchmark::State& state, const test::SampleModel& sample, Quality quality,
                  int kinetics_frequency = 1) {
  const double days = static_cast<double>(state.range(0));
  test::SampleModel s = sample;
  s.model.waterbodies[0].screen.word = test::OFF;
  if (quality == Quality::constituents) test::add_sample_constituents(s);
  if (quality == Quality::whole) test::add_sample_water_quality(s, kinetics_frequency);
  Times t;
  double cell_steps = 0.0, steps = 0.0, upwind = 0.0;
  long allocations = 0;
  int constituents = 0;
  for (auto _ : state) {
    state.PauseTiming();
    test::ModelRun run("bench_sample_reservoir", s.model, s.boundaries);
    run.run_to(STARTDAY + 1.0);  // the first day fills the caches of the run
    const long nit0 = NIT;
    constituents = NACTIVE;
    double cells = 0.0;
    state.ResumeTiming();
    {
      test::AllocationCounter counter;
      while (timed_step(t)) cells += static_cast<double>(active_cells());
      allocations += counter.count();
    }
    state.PauseTiming();
    steps += static_cast<double>(NIT - nit0);
    cell_steps += cells;
    upwind += upwind_pass_seconds(20000);
    state.ResumeTiming();
  }
  const double simulated = (days - 1.0) * static_cast<double>(state.iterations());
  state.counters["sim_days_per_s"] = simulated / t.step;
  state.counters["ns_per_cell_step"] = 1e9 * t.step / cell_steps;
  state.counters["heat_pass_ns"] = 1e9 * t.heat / cell_steps;
  const double upwind_ns = 1e9 * upwind / static_cast<double>(state.iterations());
  state.counters["upwind_pass_ns"] = upwind_ns;
  state.counters["step_over_upwind"] = 1e9 * t.step / cell_steps / upwind_ns;
  if (constituents > 0) {
    const double per = 1e9 * t.constituents / cell_steps / constituents;
    state.counters["constituent_pass_ns"] = per;
    state.counters["constituent_over_heat"] = per / (1e9 * t.heat / cell_steps);
  }
  if (quality == Quality::whole) {
    state.counters["constituents"] = constituents;
    state.counters["KINFREQ"] = kinetics_frequency;
    state.counters["kinetics_share"] = t.kinetics / t.step;
    state.counters["transport_share"] = t.constituents / t.step;
  }
  state.counters["us_per_step"] = 1e6 * t.step / steps;
  state.counters["steps"] = steps / static_cast<double>(state.iterations());
  state.counters["allocations"] = static_cast<double>(allocations);
  return simulated * 86400.0 / steps;
}

void BM_SampleReservoirRun(benchmark::State& state) {
  run_sample(state, test::sample_reservoir(static_cast<double>(state.range(0))),
             state.range(1) != 0 ? Quality::constituents : Quality::none);
}

// The sample with the whole water-quality model; its ns_per_cell_step
// against that of BM_SampleReservoirRun/365/0 is the cost of the water
// quality per cell and step.
void BM_SampleReservoirWaterQualityRun(benchmark::State& state) {
  run_sample(state, test::sample_reservoir(static_cast<double>(state.range(0))), Quality::whole,
             static_cast<int>(state.range(1)));
}

// The same with two culverts and a gate; its us_per_step against that of the
// plain sample is the cost of the structures per step. culvert_us_per_step is
// the cost of the culvert computation alone for a step of the run's mean
// length, solved again and again from the state of the run on day 3.
void BM_SampleReservoirWithStructuresRun(benchmark::State& state) {
  const double mean_step =
      run_sample(state, sample_with_structures(static_cast<double>(state.range(0))), Quality::none);
  constexpr int kRepeats = 2000;
  test::SampleModel s = sample_with_structures(3.0);
  s.model.waterbodies[0].screen.word = test::OFF;
  test::ModelRun run("bench_sample_culverts", s.model, s.boundaries);
  run.run_to(STARTDAY + 2.0);
  DLT = mean_step;
  const auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < kRepeats; ++r) {
    save_culvert_state();
    culvert_discharge(NIT, JDAY);
    restore_culvert_state();
  }
  const auto t1 = std::chrono::steady_clock::now();
  state.counters["culvert_us_per_step"] =
      1e6 * std::chrono::duration<double>(t1 - t0).count() / kRepeats;
  state.counters["mean_step_s"] = mean_step;
  state.counters["substeps_drain"] = DLT / PIPEAUX2(2);
  state.counters["substeps_link"] = DLT / PIPEAUX2(1);
  state.counters["culvert_flow_link"] = PIPEFLOW(1);
  state.counters["culvert_flow_drain"] = PIPEFLOW(2);
  gate_discharge();
  state.counters["gate_flow"] = GATEFLOW(1);
}

BENCHMARK(BM_SampleReservoirRun)
    ->Args({31, 0})
    ->Args({31, 1})
    ->Args({365, 0})
    ->Args({365, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_SampleReservoirWithStructuresRun)->Arg(31)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SampleReservoirWaterQualityRun)
    ->Args({31, 1})
    ->Args({365, 1})
    ->Args({365, 4})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

#endif  // VELDRA_BENCH_HAS_TEST_SUPPORT
