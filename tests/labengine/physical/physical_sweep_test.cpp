#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "labengine/errors.h"
#include "labengine/results/results.h"
#include "labengine/sweep/sweep.h"
#include "tests/labengine/same_counts.h"

namespace vorlund::lab {
namespace {

using testing::ExpectSameCounts;

SweepParameters PhysicalSweepOf(std::vector<double> densities) {
  SweepParameters p;
  p.target = Epr4();
  p.snr_db = {18.0, 21.0};
  p.variants = {{DetectorKind::kViterbi, Precoder::kOff}, {DetectorKind::kViterbi, Precoder::kTarget}};
  p.seed = 5;
  p.min_errors = std::numeric_limits<std::uint64_t>::max();  // every chunk runs
  p.max_bits = 20'001;                                       // the last chunk is short
  p.chunk_bits = 2048;
  p.physical = PhysicalSweep{.user_densities = std::move(densities),
                             .rate = 1.0,
                             .jitter = 0.05,
                             .equalizer_taps = 15,
                             .generalized_length = 0};
  return p;
}

TEST(PhysicalSweepTest, PointsRunSnrThenDensityThenVariant) {
  const SweepParameters p = PhysicalSweepOf({1.5, 2.5});
  ASSERT_EQ(PointCount(p), 8u);
  const PlannedPoint fifth = PlanOf(p, 5);
  EXPECT_EQ(fifth.snr_db, 21.0);
  EXPECT_EQ(fifth.user_density, 1.5);
  EXPECT_EQ(fifth.variant, (Variant{DetectorKind::kViterbi, Precoder::kTarget}));
}

TEST(PhysicalSweepTest, CountsAreTheChainsChunkByChunkWhateverThreadsAndShards) {
  const SweepParameters p = PhysicalSweepOf({1.5, 2.5});
  SweepControl one;
  one.threads = 1;
  SweepControl two;
  two.threads = 2;
  const SweepResult whole = RunSweep(p, {}, one);
  ExpectSameCounts(whole, RunSweep(p, {}, two));
  std::vector<SweepResult> parts{RunSweep(p, {2, 2}, one), RunSweep(p, {1, 2}, one)};
  ExpectSameCounts(whole, MergeShards(parts));
  ExpectSameCounts(whole, ReadResults(ResultsJson(whole)));
  EXPECT_EQ(ReadResults(ResultsJson(whole)).parameters, p);

  // The sweep's SIMD-lane Viterbi against the chain's own scalar one, chunk by chunk.
  for (std::size_t i = 0; i < whole.points.size(); ++i) {
    const PlannedPoint plan = PlanOf(p, i);
    const PhysicalChain chain(PointDesign(p, plan), plan.variant);
    PhysicalScratch scratch;
    std::uint64_t errors = 0;
    for (std::uint64_t chunk = 0; chunk < TotalChunks(p); ++chunk) {
      const auto bits = static_cast<std::size_t>(ChunkDataBits(p, chunk));
      chain.Run(p.seed, chunk, bits, scratch);
      for (std::size_t k = 0; k < bits; ++k) errors += scratch.data[k] != scratch.decided[k];
    }
    EXPECT_EQ(whole.points[i].bit_errors, errors) << i;
    EXPECT_EQ(whole.points[i].bits, p.max_bits);
  }
  EXPECT_GT(whole.points[0].bit_errors, 0u);
}

TEST(PhysicalSweepTest, RefusesWhatThePhysicalChannelCannotRun) {
  struct Case {
    const char* named;
    void (*spoil)(SweepParameters&);
  };
  const Case cases[] = {
      {"no densities", [](SweepParameters& p) { p.physical->user_densities.clear(); }},
      {"density must be positive", [](SweepParameters& p) { p.physical->user_densities = {0.0}; }},
      {"jitter", [](SweepParameters& p) { p.physical->jitter = -0.1; }},
      {"taps", [](SweepParameters& p) { p.physical->equalizer_taps = 256; }},
      {"rate", [](SweepParameters& p) { p.physical->rate = 0.0; }},
      {"Viterbi only",
       [](SweepParameters& p) {
         p.target = Pr4();
         p.variants = {{DetectorKind::kThreshold, Precoder::kTarget}};
       }},
      {"generalized", [](SweepParameters& p) { p.physical->generalized_length = 4; }},
  };
  for (const Case& c : cases) {
    SweepParameters p = PhysicalSweepOf({2.0});
    c.spoil(p);
    try {
      CheckSweepParameters(p);
      ADD_FAILURE() << "accepted: " << c.named;
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace vorlund::lab
