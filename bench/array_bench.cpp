// Array indexing against a raw pointer loop: a layer-by-segment stencil update
// of the kind the transport and momentum loops make.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/array.hpp"

namespace {

constexpr int kLayers = 40;
constexpr int kSegments = 100;

void BM_ArrayIndexing(benchmark::State& state) {
  veldra::Array<double, 2> a(kLayers, kSegments), b(kLayers, kSegments);
  // The field is linear, so the mean of the four neighbours is the value itself: around (2, 2)
  // they are 2, 4, 2.5 and 3.5, giving 3, which is also a(2, 2).
  for (int i = 1; i <= kSegments; ++i)
    for (int k = 1; k <= kLayers; ++k) a(k, i) = k + 0.5 * i;
  for (auto _ : state) {
    // The outermost rows and columns are left out, since each update reads one neighbour on every
    // side.
    for (int i = 2; i <= kSegments - 1; ++i)
      for (int k = 2; k <= kLayers - 1; ++k)
        b(k, i) = 0.25 * (a(k - 1, i) + a(k + 1, i) + a(k, i - 1) + a(k, i + 1));
    // b is never read back, so without these two calls the stores could be dropped as dead.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kLayers - 2) * (kSegments - 2));
}
BENCHMARK(BM_ArrayIndexing);

void BM_RawPointer(benchmark::State& state) {
  std::vector<double> av(kLayers * kSegments), bv(kLayers * kSegments);
  double* a = av.data();
  double* b = bv.data();
  // The added ones shift to zero-based indices: a[0] is 1.5, as a(1, 1) is above.
  for (int i = 0; i < kSegments; ++i)
    for (int k = 0; k < kLayers; ++k) a[k + i * kLayers] = (k + 1) + 0.5 * (i + 1);
  for (auto _ : state) {
    for (int i = 1; i < kSegments - 1; ++i)
      for (int k = 1; k < kLayers - 1; ++k)
        b[k + i * kLayers] = 0.25 * (a[k - 1 + i * kLayers] + a[k + 1 + i * kLayers] +
                                     a[k + (i - 1) * kLayers] + a[k + (i + 1) * kLayers]);
    benchmark::DoNotOptimize(b);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kLayers - 2) * (kSegments - 2));
}
BENCHMARK(BM_RawPointer);

}  // namespace
