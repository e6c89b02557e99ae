// A whole run of the sample reservoir (support/sample_reservoir.hpp: 57 active
// segments, 24 layers, daily inputs) over `days` simulated days, start-up
// excluded. Counters: simulated days per second of run time, the time per
// active cell and step, the steps taken, and the calls of operator new made
// by the time loop after its first simulated day (expected 0).
#include <benchmark/benchmark.h>

#ifdef VELDRA_BENCH_HAS_TEST_SUPPORT

#include <algorithm>
#include <chrono>

#include "main/step/time_loop.hpp"
#include "state/model_state.hpp"
#include "support/allocation_counter.hpp"
#include "support/run_harness.hpp"
#include "support/sample_reservoir.hpp"

namespace {

using namespace veldra;

long active_cells() {
  long n = 0;
  for (int w = 1; w <= NWBOD; ++w)
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
      for (int i = CUS(b); i <= DSEG(b); ++i) n += std::max(0, KBOT(i) - KTSURF(w) + 1);
  return n;
}

void BM_SampleReservoirRun(benchmark::State& state) {
  const double days = static_cast<double>(state.range(0));
  test::SampleModel s = test::sample_reservoir(days);
  s.model.waterbodies[0].screen.word = test::OFF;
  double seconds = 0.0, cell_steps = 0.0, steps = 0.0;
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    test::ModelRun run("bench_sample_reservoir", s.model, s.boundaries);
    run.run_to(STARTDAY + 1.0);  // the first day fills the caches of the run
    const long nit0 = NIT;
    double cells = 0.0;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    {
      test::AllocationCounter counter;
      while (run_one_step()) cells += static_cast<double>(active_cells());
      allocations += counter.count();
    }
    const auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    seconds += std::chrono::duration<double>(t1 - t0).count();
    steps += static_cast<double>(NIT - nit0);
    cell_steps += cells;
    state.ResumeTiming();
  }
  const double simulated = (days - 1.0) * static_cast<double>(state.iterations());
  state.counters["sim_days_per_s"] = simulated / seconds;
  state.counters["ns_per_cell_step"] = 1e9 * seconds / cell_steps;
  state.counters["steps"] = steps / static_cast<double>(state.iterations());
  state.counters["allocations"] = static_cast<double>(allocations);
}

BENCHMARK(BM_SampleReservoirRun)->Arg(31)->Arg(365)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

#endif  // VELDRA_BENCH_HAS_TEST_SUPPORT
