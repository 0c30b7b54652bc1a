/*
 * Runs the whole physical chain, from data to decided bits, and counts the bit errors. At builds
 * the design from a density, a head SNR and a target, and Simulate adds up the errors over
 * numbered chunks.
 */
#include "labengine/physical/chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "labengine/detect/theory.h"
#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

struct Count {
  std::uint64_t bits = 0;
  std::uint64_t errors = 0;
};

Count Simulate(const PhysicalChain& chain, std::uint64_t chunks, std::size_t bits) {
  ChainScratch scratch;
  Count count;
  for (std::uint64_t chunk = 0; chunk < chunks; ++chunk) {
    // The chunk number is what differs between calls; each one leaves its data and decisions in
    // the reused scratch, so they are counted before the next.
    chain.Run(9, chunk, bits, scratch);
    for (std::size_t k = 0; k < bits; ++k) count.errors += scratch.data[k] != scratch.decided[k];
    count.bits += bits;
  }
  return count;
}

DesignParameters At(double density, double head_snr_db, const std::string& target) {
  return {.channel = {.density = density, .jitter = 0.0, .head_snr_db = head_snr_db},
          .equalizer_taps = 21,
          .target = ParseTargetChoice(target),
          .delay = std::nullopt};
}

TEST(PhysicalChainTest, NoiselessChannelAtLowDensityIsDetectedWithoutErrors) {
  for (const Precoder precoder : kPrecoders) {
    // An infinite head SNR gives zero noise and At sets no jitter, so a single error in the 20,000
    // bits fails.
    const PhysicalChain chain(At(1.0, HUGE_VAL, "pr4"), {DetectorKind::kViterbi, precoder});
    EXPECT_EQ(Simulate(chain, 4, 5000).errors, 0u) << PrecoderName(precoder);
  }
}

TEST(PhysicalChainTest, Epr4BeatsPr4AtDensityTwoAndAHalf) {
  // At the same head SNR the intervals of the two BERs do not overlap.
  const Variant viterbi{DetectorKind::kViterbi, Precoder::kOff};
  const Count pr4 = Simulate(PhysicalChain(At(2.5, 22.0, "pr4"), viterbi), 20, 10'000);
  const Count epr4 = Simulate(PhysicalChain(At(2.5, 22.0, "epr4"), viterbi), 20, 10'000);
  const Interval pr4_interval = ClopperPearson(pr4.errors, pr4.bits);
  const Interval epr4_interval = ClopperPearson(epr4.errors, epr4.bits);
  // More than 100 errors in 200,000 bits keep PR4's interval well away from zero, so the
  // comparison below has something to beat.
  EXPECT_GT(pr4.errors, 100u);
  EXPECT_LT(epr4_interval.upper, pr4_interval.lower) << epr4.errors << " vs " << pr4.errors;
}

TEST(PhysicalChainTest, RefusesTheThresholdDetector) {
  // The first test builds this target and precoder with Viterbi, so the detector is the reason for
  // the refusal.
  EXPECT_THROW(PhysicalChain(At(1.0, 20.0, "pr4"), {DetectorKind::kThreshold, Precoder::kTarget}),
               InputError);
}

}  // namespace
}  // namespace vorlund::lab
