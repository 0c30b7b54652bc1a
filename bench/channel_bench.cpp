#include <benchmark/benchmark.h>

#include <cstring>

#include "app/channel.h"

namespace {

// Every bit written as a 1: BuildWave's most expensive run, 40 x 600 additions.
void PrepareAllOnes() {
  BuildPulseTable();
  for (std::int32_t& bit : Precoded) bit = 1;
}

void BM_BuildWave(benchmark::State& state) {
  PrepareAllOnes();
  for (auto _ : state) {
    BuildWave();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBits * kTraceColumns);
}
BENCHMARK(BM_BuildWave);

// Baseline: the same 24,000 float additions into the same arrays, written as the plainest loop. Clearing
// Wave first keeps its values those of one run, as in BuildWave.
void BM_PlainAdditions(benchmark::State& state) {
  PrepareAllOnes();
  for (auto _ : state) {
    std::memset(Wave, 0, sizeof Wave);
    for (int i = 0; i < kBits; ++i) {
      const int offset = kPulseCentre - kFirstSampleColumn - kColumnsPerBit * i;
      for (int j = 0; j < kTraceColumns; ++j) Wave[j] += Pulse[offset + j];
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBits * kTraceColumns);
}
BENCHMARK(BM_PlainAdditions);

}  // namespace
