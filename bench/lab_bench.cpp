// The channel lab engine's figures, each beside its plain baseline in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/lab_baseline.h"
#include "labengine/fast_chunk.h"
#include "labengine/lane_stream.h"
#include "labengine/target.h"

namespace {

constexpr std::size_t kBlockBits = 1 << 16;
constexpr double kSnrDb = 10.0;  // some errors to count, far fewer than bits
const double kSigma = std::pow(10.0, -kSnrDb / 20.0);
constexpr std::size_t kNormals = 1 << 14;

void BM_PlainPr4Chain(benchmark::State& state) {
  std::mt19937_64 rng(1);
  vorlund::bench::PlainScratch scratch;
  for (auto _ : state)
    benchmark::DoNotOptimize(vorlund::bench::PlainPr4Block(rng, kSigma, kBlockBits, scratch));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlockBits));
}
BENCHMARK(BM_PlainPr4Chain)->Unit(benchmark::kMillisecond);

void BM_PlainE2pr4Chain(benchmark::State& state) {
  std::mt19937_64 rng(1);
  vorlund::bench::PlainScratch scratch;
  for (auto _ : state)
    benchmark::DoNotOptimize(vorlund::bench::PlainE2pr4Block(rng, kSigma, kBlockBits, scratch));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlockBits));
}
BENCHMARK(BM_PlainE2pr4Chain)->Unit(benchmark::kMillisecond);

// The fast chain: as many chunks as the SIMD width holds, per call.
void LanesChain(benchmark::State& state, const vorlund::lab::Target& target) {
  vorlund::lab::ChunkLanes lanes(target, true);
  std::vector<std::uint64_t> chunks(vorlund::lab::ChunkLanes::Lanes());
  std::uint64_t next = 0;
  for (auto _ : state) {
    for (std::uint64_t& c : chunks) c = next++;
    lanes.RunChain(1, chunks, kBlockBits, kSigma);
    benchmark::DoNotOptimize(lanes.BitErrors(0));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlockBits * chunks.size()));
}

void BM_LanesPr4Chain(benchmark::State& state) {
  LanesChain(state, vorlund::lab::Target{"PR4", {1, 0, -1}});
}
BENCHMARK(BM_LanesPr4Chain)->Unit(benchmark::kMillisecond);

void BM_LanesE2pr4Chain(benchmark::State& state) {
  LanesChain(state, vorlund::lab::Target{"E2PR4", {1, 2, 0, -2, -1}});
}
BENCHMARK(BM_LanesE2pr4Chain)->Unit(benchmark::kMillisecond);

// Baseline of the Gaussian figure.
void BM_StdNormal(benchmark::State& state) {
  std::mt19937_64 rng(1);
  std::normal_distribution<double> normal;
  std::vector<double> out(kNormals);
  for (auto _ : state) {
    for (double& x : out) x = normal(rng);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kNormals));
}
BENCHMARK(BM_StdNormal);

void BM_LaneNormals(benchmark::State& state) {
  vorlund::lab::LaneStream stream(1, 0, 1);
  std::vector<float> out(kNormals);
  for (auto _ : state) {
    stream.Normals(out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kNormals));
}
BENCHMARK(BM_LaneNormals);

// For scale: the same stream computed one value at a time.
void BM_LaneNormalsReference(benchmark::State& state) {
  vorlund::lab::LaneStream stream(1, 0, 1);
  std::vector<float> out(kNormals);
  for (auto _ : state) {
    stream.NormalsReference(out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kNormals));
}
BENCHMARK(BM_LaneNormalsReference);

}  // namespace
