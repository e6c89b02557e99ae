// One transport pass (the two face operations, the explicit update, the implicit
// coefficients and the solve) of one quantity through a branch of 100 segments by 40
// layers, per scheme; the counter time_per_cell is the time of one pass per active cell.
#include <benchmark/benchmark.h>

#include <cmath>

#include "support/grid_fixture.hpp"
#include "transport/transport.hpp"

namespace {

using namespace veldra;

constexpr int kSegments = 100;
constexpr int kLayers = 40;

enum Scheme { kUpwind = 0, kThirdOrder = 1, kLimited = 2 };

// A non-uniform branch with a sloping bed, flows that satisfy continuity and smooth fields.
void build_bench_branch(int scheme) {
  test::BranchGrid g;
  for (int j = 0; j < kSegments; ++j) g.seglen.push_back(200.0 + 80.0 * std::sin(0.3 * j));
  for (int k = 0; k < kLayers + 2; ++k) g.hlay.push_back(1.0 + 0.3 * std::cos(0.7 * k));
  for (int j = 0; j < kSegments; ++j) g.kbot.push_back(kLayers + 1 - (j % 7 == 3 ? 2 : 0));
  for (int j = 0; j < kSegments; ++j) g.zdrop.push_back(0.2 * std::sin(0.11 * j));
  g.width = [](int k, int i) { return 40.0 + 10.0 * std::sin(0.2 * i) - 0.3 * k; };
  test::build_branch_grid(g);
  UPWINDON(1) = scheme == kUpwind;
  ULTIMATEON(1) = scheme == kLimited;
  WBR20B(1) = 0.55;
  transport_interpolation_coefficients();

  const int kt = KTSURF(1);
  for (int i = USEG(1); i < DSEG(1); ++i)
    for (int k = kt; k <= KBFACE(i); ++k) U(k, i) = 0.3 + 0.2 * std::sin(0.5 * k + 0.17 * i);
  for (int i = 1; i <= NSEG; ++i) {
    for (int k = 1; k <= NLAY; ++k) {
      TOLD(k, i) = 12.0 + 6.0 * std::exp(-0.05 * k) * std::cos(0.05 * i) + (i % 13 == 0 ? 3.0 : 0);
      DXCELL(k, i) = 1.0;
      EDDYDIFF(k, i) = 1e-4 * (1.0 + std::sin(0.3 * k));
      EDDYDIFFLIM(k, i) = EDDYDIFF(k, i);
    }
  }
  DLT = 60.0;
  test::close_continuity(DLT);
}

void BM_TransportPass(benchmark::State& state) {
  build_bench_branch(static_cast<int>(state.range(0)));
  long cells = 0;
  for (int i = CUS(1); i <= DSEG(1); ++i) cells += KBOT(i) - KTSURF(1) + 1;
  for (auto _ : state) {
    LWB = 1;
    KT = KTSURF(1);
    SEGUP = CUS(1);
    SEGDN = DSEG(1);
    bind_heat_transport_views();
    transport_branch(true);
    benchmark::DoNotOptimize(T2.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(state.range(0) == kUpwind ? "upwind" : state.range(0) == kThirdOrder
                                                              ? "third-order"
                                                              : "third-order + limiter");
  // Time per active cell (shown in seconds with an SI prefix: "18n" is 18 ns).
  state.counters["time_per_cell"] = benchmark::Counter(
      static_cast<double>(cells) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TransportPass)->Arg(kUpwind)->Arg(kThirdOrder)->Arg(kLimited);

}  // namespace
