#include "labengine/simd/chunk_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "labengine/chain/ideal_chain.h"
#include "labengine/detect/detectors.h"
#include "labengine/errors.h"
#include "labengine/model/channel.h"
#include "labengine/model/noise.h"
#include "labengine/model/target.h"
#include "labengine/random/random.h"
#include "labengine/sweep/sweep.h"
#include "tests/labengine/every_target.h"

namespace vorlund::lab {
namespace {

struct LaneCase {
  const char* target;
  Precoder precoder;
  double snr_db;  // low enough that every case has errors to agree on
  std::size_t data_bits;

  friend void PrintTo(const LaneCase& c, std::ostream* out) {
    *out << c.target << " precoder " << PrecoderName(c.precoder) << " at " << c.snr_db << " dB, "
         << c.data_bits << " bits";
  }
};

// The scalar chain of RunChunk, spelled out so its decided bits can be compared one by one.
struct ScalarChunk {
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> decided;
};

ScalarChunk RunScalarChunk(const Trellis& trellis, double sigma, std::uint64_t seed, std::uint64_t chunk,
                           std::size_t bits) {
  const std::size_t length = bits + static_cast<std::size_t>(trellis.memory());
  ScalarChunk out;
  out.data.assign(length, 0);
  RandomBits(seed, chunk, 0, std::span(out.data).first(bits));
  std::vector<std::uint8_t> written(length, 0);
  Precode(trellis, std::span<const std::uint8_t>(out.data).first(bits), std::span(written).first(bits));
  std::vector<double> received(length);
  NoiselessSamples(trellis, written, received);
  AddNoise(received, sigma, seed, chunk, 0, received);
  out.decided.resize(length);
  ViterbiScratch scratch;
  ViterbiDetect(trellis, received, Termination::kZeroState, scratch, out.decided);
  return out;
}

using ChunkLanesAgainstScalar = testing::OnEveryTarget<LaneCase>;

// On every instruction set, every lane decides exactly the bits the scalar chain decides on the same chunk,
// and counts the same errors as RunChunk: the SIMD add-compare-select does the scalar arithmetic, ties
// included. The same chunks run on every instruction set, as many calls as its lanes need, the last one
// partly filled where they do not divide.
TEST_P(ChunkLanesAgainstScalar, DecisionsAndCountsAreTheScalarChains) {
  const LaneCase c = the_case();
  const Target target = ParseTarget(c.target);
  const Trellis trellis(target, c.precoder);
  const double sigma = SigmaFromSnrDb(c.snr_db);
  constexpr std::uint64_t kSeed = 77;
  constexpr std::size_t kChunks = 11;
  ChunkLanes lanes(trellis);
  SweepParameters parameters;
  parameters.target = target;
  parameters.seed = kSeed;
  parameters.chunk_bits = c.data_bits;
  parameters.max_bits = 1000 * c.data_bits;
  const Variant variant{DetectorKind::kViterbi, c.precoder};
  const IdealChain chain(trellis, sigma);
  ChunkScratch scratch;
  std::uint64_t errors = 0;
  for (std::size_t first = 0; first < kChunks; first += ChunkLanes::Lanes()) {
    std::vector<std::uint64_t> chunks;
    for (std::size_t j = first; j < std::min(kChunks, first + ChunkLanes::Lanes()); ++j)
      chunks.push_back(3 + 5 * j);
    lanes.RunChain(kSeed, chunks, c.data_bits, sigma);
    for (std::size_t j = 0; j < chunks.size(); ++j) {
      SCOPED_TRACE("chunk " + std::to_string(chunks[j]) + " in lane " + std::to_string(j));
      const ScalarChunk scalar = RunScalarChunk(trellis, sigma, kSeed, chunks[j], c.data_bits);
      std::size_t differing = 0;
      for (std::size_t k = 0; k < c.data_bits; ++k) {
        differing += lanes.DecidedBit(j, k) != (scalar.decided[k] != 0);
        differing += lanes.TrueBit(j, k) != (scalar.data[k] != 0);
      }
      EXPECT_EQ(differing, 0u);
      EXPECT_EQ(lanes.BitErrors(j),
                RunChunk(parameters, chain, variant.detector, chunks[j], scratch).bit_errors);
      errors += lanes.BitErrors(j);
    }
  }
  EXPECT_GT(errors, 0u) << "no errors: the comparison proves little at this SNR";
}

// "1,2,0,-2,-1" is E2PR4 by list, run by the code for any target; "1,1,0,0,0,0,-1" has 64 states; the
// real targets' samples and levels are sums of doubles, which both chains must form alike.
constexpr Precoder kOn = Precoder::kTarget;
constexpr Precoder kOff = Precoder::kOff;
constexpr Precoder kNrzi = Precoder::kNrzi;
INSTANTIATE_TEST_SUITE_P(
    Targets, ChunkLanesAgainstScalar,
    testing::OnEveryTargetWith(::testing::Values(
        LaneCase{"dicode", kOn, 5.0, 2000}, LaneCase{"pr4", kOn, 6.0, 4096}, LaneCase{"pr4", kOff, 6.0, 777},
        LaneCase{"pr4", kNrzi, 6.0, 1000}, LaneCase{"epr4", kOn, 6.0, 2049},
        LaneCase{"e2pr4", kOn, 7.0, 3000}, LaneCase{"e2pr4", kOff, 7.0, 64},
        LaneCase{"e2pr4", kNrzi, 7.0, 1100}, LaneCase{"1,2,0,-2,-1", kOn, 7.0, 1000},
        LaneCase{"1,1,0,0,0,0,-1", kOn, 4.0, 1500}, LaneCase{"2,-3,1", kOff, 3.0, 1200},
        LaneCase{"-1,8,0,0,-5", kOn, -2.0, 900}, LaneCase{"1,-0.09,-0.68", kNrzi, 5.0, 1300},
        LaneCase{"0.3,1,0.71,-0.2,-0.45,0.1", kOff, 3.0, 700})),
    testing::TargetCaseName());

using ChunkLanesTies = testing::OnEveryTarget<const char*>;

// Samples on a half-integer grid make equal path metrics common: the lanes must break every tie as the
// scalar Viterbi does (the predecessor whose oldest bit is 0).
TEST_P(ChunkLanesTies, AreBrokenAsTheScalarViterbiDoes) {
  const char* name = the_case();
  for (const Precoder precoder : kPrecoders) {
    const Target target = ParseTarget(name);
    if (PrecoderRefusal(target, precoder)) continue;
    SCOPED_TRACE(std::string(name) + " precoder " + std::string(PrecoderName(precoder)));
    const Trellis trellis(target, precoder);
    constexpr std::size_t kSteps = 600;
    std::vector<std::vector<double>> blocks;
    for (std::size_t j = 0; j < ChunkLanes::Lanes(); ++j) {
      std::vector<std::uint8_t> data(kSteps);
      RandomBits(9, j, 0, data);
      std::vector<double> samples(kSteps);
      NoiselessSamples(trellis, WrittenBits(trellis, data), samples);
      std::vector<double> normals(kSteps);
      RandomNormals(9, j, 0, normals);
      for (std::size_t k = 0; k < kSteps; ++k) samples[k] += 0.5 * std::round(2.0 * normals[k]);
      blocks.push_back(std::move(samples));
    }
    ChunkLanes lanes(trellis);
    const std::vector<std::span<const double>> received(blocks.begin(), blocks.end());
    lanes.Detect(received);
    ViterbiScratch scratch;
    std::vector<std::uint8_t> decided(kSteps);
    for (std::size_t j = 0; j < blocks.size(); ++j) {
      ViterbiDetect(trellis, blocks[j], Termination::kZeroState, scratch, decided);
      std::size_t differing = 0;
      for (std::size_t k = 0; k < kSteps; ++k) differing += lanes.DecidedBit(j, k) != (decided[k] != 0);
      EXPECT_EQ(differing, 0u) << "lane " << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ChunkLanesTies,
                         testing::OnEveryTargetWith(::testing::Values("pr4", "e2pr4", "1,1,0,0,0,0,-1",
                                                                      "1,0.5,-0.5")),
                         testing::TargetCaseName());

using BatchAgainstRunChunk = testing::OnEveryTarget<Variant>;

// The sweep's batch seam gives each chunk exactly RunChunk's counts, events and examples, the short last
// chunk of the bit count included.
TEST_P(BatchAgainstRunChunk, EqualsRunChunkChunkByChunk) {
  const Variant variant = the_case();
  SweepParameters parameters;
  parameters.seed = 5;
  parameters.chunk_bits = 1000;
  const std::size_t at_once = ChunkBatchSize();
  parameters.max_bits = parameters.chunk_bits * (2 * at_once - 1) + 333;
  const IdealChain chain(Trellis(parameters.target.fixed(), variant.precoder), SigmaFromSnrDb(5.0));
  ChunkScratch scratch;
  ChunkScratch scalar_scratch;
  std::uint64_t errors = 0;
  for (std::uint64_t first = 0; first < TotalChunks(parameters); first += at_once) {
    std::vector<ChunkCounts> counts(std::min<std::uint64_t>(at_once, TotalChunks(parameters) - first));
    RunChunkBatch(parameters, chain, variant.detector, first, counts, scratch);
    for (std::size_t i = 0; i < counts.size(); ++i) {
      SCOPED_TRACE("chunk " + std::to_string(first + i));
      const ChunkCounts expected = RunChunk(parameters, chain, variant.detector, first + i, scalar_scratch);
      EXPECT_EQ(counts[i].bits, expected.bits);
      EXPECT_EQ(counts[i].bit_errors, expected.bit_errors);
      EXPECT_EQ(counts[i].histogram, expected.histogram);
      EXPECT_EQ(counts[i].examples, expected.examples);
      errors += counts[i].bit_errors;
    }
  }
  EXPECT_GT(errors, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, BatchAgainstRunChunk,
    testing::OnEveryTargetWith(::testing::Values(Variant{DetectorKind::kViterbi, Precoder::kTarget},
                                                 Variant{DetectorKind::kViterbi, Precoder::kOff},
                                                 Variant{DetectorKind::kViterbi, Precoder::kNrzi},
                                                 Variant{DetectorKind::kThreshold, Precoder::kTarget})),
    testing::TargetCaseName());

// Lanes built while the narrowest code was dispatched run at the width of the code that runs them.
TEST(ChunkLanes, TakeTheWidthOfTheCodeThatRuns) {
  ASSERT_NO_FATAL_FAILURE(testing::HoldTarget(testing::RunnableTargets().back()));
  ChunkLanes lanes(Trellis(Pr4(), Precoder::kTarget));
  ASSERT_NO_FATAL_FAILURE(testing::HoldTarget(0));
  std::vector<std::uint64_t> chunks;
  for (std::uint64_t j = 0; j < ChunkLanes::Lanes(); ++j) chunks.push_back(j);
  const double sigma = SigmaFromSnrDb(5.0);
  lanes.RunChain(1, chunks, 500, sigma);
  SweepParameters parameters;
  parameters.seed = 1;
  parameters.chunk_bits = 500;
  ChunkScratch scratch;
  const IdealChain chain(Trellis(Pr4(), Precoder::kTarget), sigma);
  for (std::size_t j = 0; j < chunks.size(); ++j)
    EXPECT_EQ(lanes.BitErrors(j),
              RunChunk(parameters, chain, DetectorKind::kViterbi, chunks[j], scratch).bit_errors)
        << "lane " << j;
}

TEST(ChunkLanes, RefusesWhatItCannotRun) {
  EXPECT_THROW(ChunkLanes(Trellis(ParseTarget("3"), Precoder::kOff)), InputError);  // no memory, no trellis
  ChunkLanes lanes(Trellis(Pr4(), Precoder::kTarget));
  const std::vector<std::uint64_t> none;
  const std::vector<std::uint64_t> too_many(ChunkLanes::Lanes() + 1, 0);
  const std::vector<std::uint64_t> one = {0};
  EXPECT_THROW(lanes.RunChain(1, none, 100, 0.5), InputError);
  EXPECT_THROW(lanes.RunChain(1, too_many, 100, 0.5), InputError);
  EXPECT_THROW(lanes.RunChain(1, one, 0, 0.5), InputError);
}

}  // namespace
}  // namespace vorlund::lab
