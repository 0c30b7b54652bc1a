// The physical channel's figures: its whole chain against the ideal channel's, and one design.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include "hwy/targets.h"

#include "labengine/model/grid.h"
#include "labengine/model/noise.h"
#include "labengine/physical/chain.h"
#include "labengine/physical/design.h"
#include "labengine/pictures/density_explorer.h"
#include "labengine/sweep/sweep.h"

namespace {

namespace lab = vorlund::lab;

constexpr std::uint64_t kChunkBits = lab::kDefaultChunkBits;

// VORLUND_BENCH_WITHOUT_AVX512=1 runs the whole binary as on a machine with AVX2 at most, where the ideal
// chain has half the lanes: the ratios below depend on the vector width.
const bool kWithoutAvx512 = [] {
  if (std::getenv("VORLUND_BENCH_WITHOUT_AVX512") == nullptr) return false;
  hwy::SetSupportedTargetsForTest(hwy::SupportedTargets() & ~(HWY_AVX3 | HWY_AVX3_DL));
  benchmark::AddCustomContext("instruction sets", "AVX2 at most (VORLUND_BENCH_WITHOUT_AVX512)");
  return true;
}();

// One EPR4 point without the precoder, as a sweep's worker runs it: a batch of chunks (one per SIMD lane)
// per call, on this thread. The ideal channel at 14 dB and the Lorentzian one at Dc = 2.5 with jitter
// 0.05 T (or none, the command line's default) and a 24 dB head SNR, both with errors rare.
lab::SweepParameters Epr4Point(bool lorentzian, double jitter = 0.05) {
  lab::SweepParameters parameters;
  parameters.target = lab::Epr4();
  parameters.variants = {{lab::DetectorKind::kViterbi, lab::Precoder::kOff}};
  parameters.snr_db = {lorentzian ? 24.0 : 14.0};
  parameters.min_errors = std::numeric_limits<std::uint64_t>::max();
  parameters.max_bits = std::numeric_limits<std::uint64_t>::max() / 2;
  parameters.chunk_bits = kChunkBits;
  if (lorentzian)
    parameters.physical =
        lab::PhysicalSweep{.user_densities = {2.5}, .rate = 1.0, .jitter = jitter, .equalizer_taps = 21};
  return parameters;
}

void BM_IdealEpr4Chunks(benchmark::State& state) {
  const lab::SweepParameters parameters = Epr4Point(false);
  std::vector<lab::ChunkCounts> out(lab::ChunkBatchSize());
  lab::ChunkScratch scratch;
  const auto chain = lab::PointChain(parameters, lab::PlanOf(parameters, 0));
  std::uint64_t first = 0;
  for (auto _ : state) {
    lab::RunChunkBatch(parameters, *chain, lab::DetectorKind::kViterbi, first, out, scratch);
    first += out.size();
    benchmark::DoNotOptimize(out[0].bit_errors);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kChunkBits * out.size()));
}
BENCHMARK(BM_IdealEpr4Chunks)->Unit(benchmark::kMillisecond);

// Channel with jitter (or without) and noise, 21-tap equalizer, Viterbi on EPR4.
void LorentzianEpr4Chunks(benchmark::State& state, double jitter) {
  const lab::SweepParameters parameters = Epr4Point(true, jitter);
  const lab::PlannedPoint plan = lab::PlanOf(parameters, 0);
  const lab::PhysicalChain chain(lab::PointDesign(parameters, plan), plan.variant);
  std::vector<lab::ChunkCounts> out(lab::ChunkBatchSize());
  lab::ChunkScratch scratch;
  std::uint64_t first = 0;
  for (auto _ : state) {
    lab::RunChunkBatch(parameters, chain, lab::DetectorKind::kViterbi, first, out, scratch);
    first += out.size();
    benchmark::DoNotOptimize(out[0].bit_errors);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kChunkBits * out.size()));
}

void BM_LorentzianEpr4Chunks(benchmark::State& state) {
  LorentzianEpr4Chunks(state, 0.05);
}
BENCHMARK(BM_LorentzianEpr4Chunks)->Unit(benchmark::kMillisecond);

void BM_LorentzianEpr4ChunksNoJitter(benchmark::State& state) {
  LorentzianEpr4Chunks(state, 0.0);
}
BENCHMARK(BM_LorentzianEpr4ChunksNoJitter)->Unit(benchmark::kMillisecond);

// The chain's parts per data bit, to show where its time goes.
lab::DesignParameters Epr4Design() {
  return {.channel = {.density = 2.5, .jitter = 0.05, .head_snr_db = 24.0},
          .equalizer_taps = 21,
          .target = lab::ParseTargetChoice("epr4"),
          .delay = std::nullopt};
}

void BM_LorentzianReadback(benchmark::State& state) {
  const lab::PhysicalChannel channel(Epr4Design().channel);
  std::vector<std::uint8_t> written(1 << 16);
  for (std::size_t k = 0; k < written.size(); ++k)
    written[k] = static_cast<std::uint8_t>((k * 2654435761u) >> 31 & 1u);
  std::vector<double> received(written.size());
  std::uint64_t chunk = 0;
  for (auto _ : state) {
    channel.Readback(written, 1, chunk++, received);
    benchmark::DoNotOptimize(received.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * written.size()));
}
BENCHMARK(BM_LorentzianReadback);

void BM_LorentzianSamples(benchmark::State& state) {
  const lab::PhysicalChain chain(Epr4Design(), {lab::DetectorKind::kViterbi, lab::Precoder::kOff});
  lab::ChainScratch scratch;
  std::uint64_t chunk = 0;
  constexpr std::size_t kBits = 1 << 16;
  for (auto _ : state) {
    chain.Chunk(1, chunk++, kBits, scratch);
    benchmark::DoNotOptimize(scratch.detected.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBits));
}
BENCHMARK(BM_LorentzianSamples);

void Design(benchmark::State& state, const char* target) {
  lab::DesignParameters parameters = Epr4Design();
  parameters.target = lab::ParseTargetChoice(target);
  for (auto _ : state) benchmark::DoNotOptimize(lab::DesignEqualizer(parameters).mse);
}

void BM_DesignEpr4(benchmark::State& state) {
  Design(state, "epr4");
}
BENCHMARK(BM_DesignEpr4)->Unit(benchmark::kMillisecond);

void BM_DesignGpr5(benchmark::State& state) {
  Design(state, "gpr5");
}
BENCHMARK(BM_DesignGpr5)->Unit(benchmark::kMillisecond);

// The lab's density explorer: PR4, EPR4, E2PR4 and GPR 3 .. 5 at densities 0.5 .. 4 in steps of 0.1.
void BM_DensityExplorer(benchmark::State& state) {
  lab::DensityExplorerParameters parameters;
  parameters.user_densities = lab::GridValues({.start = 0.5, .step = 0.1, .stop = 4.0});
  for (const char* name : {"pr4", "epr4", "e2pr4", "gpr3", "gpr4", "gpr5"})
    parameters.targets.push_back(lab::ParseTargetChoice(name));
  parameters.jitter = 0.03;
  for (auto _ : state) benchmark::DoNotOptimize(lab::ExploreDensities(parameters)->winner.size());
}
BENCHMARK(BM_DensityExplorer)->Unit(benchmark::kMillisecond);

}  // namespace
