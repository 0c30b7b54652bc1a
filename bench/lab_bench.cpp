// The channel lab engine's figures, each beside its plain baseline in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "bench/lab_baseline.h"
#include "labengine/model/target.h"
#include "labengine/random/lane_stream.h"
#include "labengine/simd/chunk_lanes.h"
#include "labengine/sweep/sweep.h"
#include "support/counting_new.h"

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
void LanesChain(benchmark::State& state, const vorlund::lab::Target& target,
                vorlund::lab::Precoder precoder = vorlund::lab::Precoder::kTarget) {
  vorlund::lab::ChunkLanes lanes(vorlund::lab::Trellis(target, precoder));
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
  LanesChain(state, vorlund::lab::Pr4());
}
BENCHMARK(BM_LanesPr4Chain)->Unit(benchmark::kMillisecond);

void BM_LanesE2pr4Chain(benchmark::State& state) {
  LanesChain(state, vorlund::lab::E2pr4());
}
BENCHMARK(BM_LanesE2pr4Chain)->Unit(benchmark::kMillisecond);

// Integer targets of memory 2 and 4 that are not built in, so they run the code for any target: the fair
// baseline of the real-valued rows below, which differ from them only in the taps' values.
void BM_LanesIntegerMemory2Chain(benchmark::State& state) {
  LanesChain(state, vorlund::lab::MakeTarget({1, 1, -1}), vorlund::lab::Precoder::kNrzi);
}
BENCHMARK(BM_LanesIntegerMemory2Chain)->Unit(benchmark::kMillisecond);

void BM_LanesIntegerMemory4Chain(benchmark::State& state) {
  LanesChain(state, vorlund::lab::MakeTarget({1, 1, 0, -1, -1}), vorlund::lab::Precoder::kNrzi);
}
BENCHMARK(BM_LanesIntegerMemory4Chain)->Unit(benchmark::kMillisecond);

// Real-valued targets of PR4's and E2PR4's memory, run by the code for any target: each against the
// integer row of its memory.
void BM_LanesRealMemory2Chain(benchmark::State& state) {
  LanesChain(state, vorlund::lab::MakeTarget({1, -0.09, -0.68}), vorlund::lab::Precoder::kNrzi);
}
BENCHMARK(BM_LanesRealMemory2Chain)->Unit(benchmark::kMillisecond);

void BM_LanesRealMemory4Chain(benchmark::State& state) {
  LanesChain(state, vorlund::lab::MakeTarget({1, 1.62, 0.35, -1.1, -0.87}), vorlund::lab::Precoder::kNrzi);
}
BENCHMARK(BM_LanesRealMemory4Chain)->Unit(benchmark::kMillisecond);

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

// One sweep point (PR4, Viterbi with the precoder) run to its bit count: no error target stops it early. At
// 14 dB errors are rare (BER near 1e-4), as at the points where long sweeps spend their time.
vorlund::lab::SweepParameters PointOfBits(std::uint64_t bits) {
  vorlund::lab::SweepParameters parameters;
  parameters.snr_db = {14.0};
  parameters.min_errors = std::numeric_limits<std::uint64_t>::max();
  parameters.max_bits = bits;
  return parameters;
}

// Wall time: the figure is what a second thread buys.
void BM_SweepPoint(benchmark::State& state) {
  const vorlund::lab::SweepParameters parameters = PointOfBits(std::uint64_t{1} << 23);
  vorlund::lab::SweepControl control;
  control.threads = static_cast<int>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(vorlund::lab::RunSweep(parameters, {}, control).points[0].bit_errors);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * parameters.max_bits));
}
BENCHMARK(BM_SweepPoint)->ArgName("threads")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// A 10^8-bit point on one thread at a noisy, a middling and a quiet SNR (BER near 0.28, 8e-3 and 0): what
// counting errors and events costs on top of the chain. Process CPU time: a worker thread does the work.
void BM_SweepPointAt(benchmark::State& state) {
  vorlund::lab::SweepParameters parameters = PointOfBits(100'000'000);
  parameters.snr_db = {static_cast<double>(state.range(0))};
  vorlund::lab::SweepControl control;
  control.threads = 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(vorlund::lab::RunSweep(parameters, {}, control).points[0].bit_errors);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * parameters.max_bits));
}
BENCHMARK(BM_SweepPointAt)
    ->ArgName("snr_db")
    ->Arg(3)
    ->Arg(12)
    ->Arg(30)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The heap a whole sweep needs at its peak, on two threads, beyond what was live before it (counted by the
// replaced operator new, support/counting_new.h), at 3 dB, where every chunk has thousands of events. The
// 10^10-bit row takes minutes: scripts/bench.sh leaves it out and runs it alone with --huge-point.
void BM_SweepMemory(benchmark::State& state) {
  vorlund::lab::SweepParameters parameters = PointOfBits(static_cast<std::uint64_t>(state.range(0)));
  parameters.snr_db = {3.0};
  vorlund::lab::SweepControl control;
  control.threads = 2;
  double peak = 0;
  for (auto _ : state) {
    const std::size_t before = LiveHeapBytes();
    ResetHeapPeak();
    benchmark::DoNotOptimize(vorlund::lab::RunSweep(parameters, {}, control).points[0].bit_errors);
    peak = static_cast<double>(HeapPeakBytes() - before);
  }
  state.counters["peak_heap_bytes"] = peak;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * parameters.max_bits));
}
BENCHMARK(BM_SweepMemory)
    ->ArgName("bits")
    ->Arg(10'000'000)
    ->Arg(100'000'000)
    ->Arg(10'000'000'000)
    ->Unit(benchmark::kMillisecond);

// A low-SNR sweep (16 points, 0 to 7.5 dB, PR4, default options, two threads) against computing only the
// chunks it reports: its wall time over that is what the scheduling costs (look-ahead past a point's end,
// lanes run part-empty, waits).
vorlund::lab::SweepParameters LowSnrSweep() {
  vorlund::lab::SweepParameters parameters;
  for (int i = 0; i < 16; ++i) parameters.snr_db.push_back(0.5 * i);
  return parameters;
}
constexpr int kSweepThreads = 2;

void BM_LowSnrSweep(benchmark::State& state) {
  const vorlund::lab::SweepParameters parameters = LowSnrSweep();
  vorlund::lab::SweepControl control;
  control.threads = kSweepThreads;
  std::uint64_t chunks = 0;
  for (auto _ : state) {
    const vorlund::lab::SweepResult result = vorlund::lab::RunSweep(parameters, {}, control);
    chunks = 0;
    for (const auto& point : result.points) chunks += point.chunks;
  }
  state.counters["chunks"] = static_cast<double>(chunks);
}
BENCHMARK(BM_LowSnrSweep)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reported chunks alone: each point's chunks 0 .. chunks - 1, in batches of the lane width, taken by
// two threads from a shared counter.
void BM_LowSnrSweepChunksOnly(benchmark::State& state) {
  const vorlund::lab::SweepParameters parameters = LowSnrSweep();
  vorlund::lab::SweepControl control;
  control.threads = kSweepThreads;
  const vorlund::lab::SweepResult reported = vorlund::lab::RunSweep(parameters, {}, control);
  struct Item {
    std::size_t point;
    std::uint64_t first, count;
  };
  std::vector<Item> items;
  const std::uint64_t batch = vorlund::lab::ChunkBatchSize();
  std::vector<std::unique_ptr<const vorlund::lab::Chain>> chains;
  for (std::size_t i = 0; i < reported.points.size(); ++i) {
    chains.push_back(vorlund::lab::PointChain(parameters, vorlund::lab::PlanOf(parameters, i)));
    const auto& point = reported.points[i];
    for (std::uint64_t first = 0; first < point.chunks; first += batch)
      items.push_back({i, first, std::min(batch, point.chunks - first)});
  }
  std::uint64_t chunks = 0;
  for (const auto& point : reported.points) chunks += point.chunks;
  for (auto _ : state) {
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
      vorlund::lab::ChunkScratch scratch;
      std::vector<vorlund::lab::ChunkCounts> out(batch);
      for (std::size_t i = next++; i < items.size(); i = next++) {
        const Item& item = items[i];
        vorlund::lab::RunChunkBatch(parameters, *chains[item.point], parameters.variants[0].detector,
                                    item.first, std::span(out).first(item.count), scratch);
        benchmark::DoNotOptimize(out[0].bit_errors);
      }
    };
    std::vector<std::jthread> threads;
    for (int t = 0; t < kSweepThreads; ++t) threads.emplace_back(work);
  }
  state.counters["chunks"] = static_cast<double>(chunks);
}
BENCHMARK(BM_LowSnrSweepChunksOnly)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
