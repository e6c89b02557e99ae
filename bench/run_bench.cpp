// A whole run of the sample reservoir (support/sample_reservoir.hpp: 57 active
// segments, 24 layers, daily inputs) over `days` simulated days, start-up
// excluded, without constituents (second argument 0) or with the sample's
// five constituents (1: dissolved solids, a tracer, a decaying tracer, the
// water age and suspended solids). Counters: simulated days per second of run
// time, the time per active cell and step of the whole step, of the heat
// transport pass and of one constituent's transport pass (each timed in the
// same run), the ratio of the two passes, the steps taken, and the calls of
// operator new made by the time loop after its first simulated day (expected
// 0).
#include <benchmark/benchmark.h>

#ifdef VELDRA_BENCH_HAS_TEST_SUPPORT

#include <algorithm>
#include <chrono>

#include "main/heat_layers/heat_stages.hpp"
#include "main/step/time_loop.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
#include "support/run_harness.hpp"
#include "support/sample_reservoir.hpp"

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
  double step = 0.0, heat = 0.0, constituents = 0.0;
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
    kinetics_and_constituent_sources();
    const Clock::time_point c0 = Clock::now();
    transport_constituents();
    t.constituents += seconds(c0, Clock::now());
  }
  adjust_layers_and_segments();
  close_time_step();
  t.heat += seconds(h0, h1);
  t.step += seconds(t0, Clock::now());
  return true;
}

void BM_SampleReservoirRun(benchmark::State& state) {
  const double days = static_cast<double>(state.range(0));
  const bool with_constituents = state.range(1) != 0;
  test::SampleModel s = test::sample_reservoir(days);
  s.model.waterbodies[0].screen.word = test::OFF;
  if (with_constituents) test::add_sample_constituents(s);
  Times t;
  double cell_steps = 0.0, steps = 0.0;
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
    state.ResumeTiming();
  }
  const double simulated = (days - 1.0) * static_cast<double>(state.iterations());
  state.counters["sim_days_per_s"] = simulated / t.step;
  state.counters["ns_per_cell_step"] = 1e9 * t.step / cell_steps;
  state.counters["heat_pass_ns"] = 1e9 * t.heat / cell_steps;
  if (constituents > 0) {
    const double per = 1e9 * t.constituents / cell_steps / constituents;
    state.counters["constituent_pass_ns"] = per;
    state.counters["constituent_over_heat"] = per / (1e9 * t.heat / cell_steps);
  }
  state.counters["steps"] = steps / static_cast<double>(state.iterations());
  state.counters["allocations"] = static_cast<double>(allocations);
}

BENCHMARK(BM_SampleReservoirRun)
    ->Args({31, 0})
    ->Args({31, 1})
    ->Args({365, 0})
    ->Args({365, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

#endif  // VELDRA_BENCH_HAS_TEST_SUPPORT
