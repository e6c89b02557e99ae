// Writing and reading the restart file of the sample reservoir
// (support/sample_reservoir.hpp: 57 active segments, 24 layers), after a
// few steps of its run: write_restart_file, and read_restart_file with
// restore_restart_continuation (every record read and checked). Counter: the
// size of the file in bytes.
#include <benchmark/benchmark.h>

#ifdef VELDRA_BENCH_HAS_TEST_SUPPORT

#include <filesystem>
#include <string>

#include "main/outputs/restart_file.hpp"
#include "state/model_state.hpp"
#include "support/run_harness.hpp"
#include "support/sample_reservoir.hpp"

namespace {

using namespace veldra;

void BM_RestartFile(benchmark::State& state) {
  const bool reading = state.range(0) == 1;
  test::SampleModel s = test::sample_reservoir(10.0);
  s.model.waterbodies[0].screen.word = test::OFF;
  test::ModelRun run(reading ? "bench_restart_read" : "bench_restart_write", s.model, s.boundaries);
  run.steps(20);
  write_restart_file();
  const std::string name = restart_file_name(JDAY);
  RSTFILE = std::string_view(name);
  const bool saved = RSTREAD;
  for (auto _ : state) {
    if (reading) {
      RSTREAD = true;
      read_restart_file();
      restore_restart_continuation();
    } else {
      write_restart_file();
    }
  }
  RSTREAD = saved;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(run.dir() / name));
}

}  // namespace

BENCHMARK(BM_RestartFile)->Arg(0)->ArgName("read")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestartFile)->Arg(1)->ArgName("read")->Unit(benchmark::kMillisecond);

#endif
