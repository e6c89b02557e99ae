// A whole run of the sample reservoir (support/sample_reservoir.hpp: 57 active
// segments, 24 layers, daily inputs) over `days` simulated days, start-up
// excluded, alone and with two culverts and a gate. Counters: simulated days
// per second of run time, the time per active cell and step, the time per
// step, the steps taken, and the calls of operator new made by the time loop
// after its first simulated day (expected 0).
#include <benchmark/benchmark.h>

#ifdef VELDRA_BENCH_HAS_TEST_SUPPORT

#include <algorithm>
#include <chrono>
#include <vector>

#include "main/step/time_loop.hpp"
#include "state/model_state.hpp"
#include "structures/culverts.hpp"
#include "structures/gate_spillway.hpp"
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

// Runs the sample and sets the counters; returns the mean time step, s.
double run_sample(benchmark::State& state, const test::SampleModel& sample) {
  const double days = static_cast<double>(state.range(0));
  test::SampleModel s = sample;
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
  state.counters["us_per_step"] = 1e6 * seconds / steps;
  state.counters["steps"] = steps / static_cast<double>(state.iterations());
  state.counters["allocations"] = static_cast<double>(allocations);
  return simulated * 86400.0 / steps;
}

void BM_SampleReservoirRun(benchmark::State& state) {
  run_sample(state, test::sample_reservoir(static_cast<double>(state.range(0))));
}

// The same with two culverts and a gate; its us_per_step against that of the
// plain sample is the cost of the structures per step. culvert_us_per_step is
// the cost of the culvert computation alone for a step of the run's mean
// length, solved again and again from the state of the run on day 3.
void BM_SampleReservoirWithStructuresRun(benchmark::State& state) {
  const double mean_step =
      run_sample(state, sample_with_structures(static_cast<double>(state.range(0))));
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

BENCHMARK(BM_SampleReservoirRun)->Arg(31)->Arg(365)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SampleReservoirWithStructuresRun)->Arg(31)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

#endif  // VELDRA_BENCH_HAS_TEST_SUPPORT
