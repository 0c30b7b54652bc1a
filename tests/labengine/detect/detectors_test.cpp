#include "labengine/detect/detectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "labengine/errors.h"
#include "labengine/model/channel.h"
#include "labengine/model/noise.h"
#include "tests/labengine/test_blocks.h"

namespace vorlund::lab {
namespace {

using testing::Bits;
using testing::CleanSamples;
using testing::Digits;
using testing::RandomData;

// Every variant each target can run.
std::vector<Variant> VariantsFor(const Target& target) {
  std::vector<Variant> variants;
  for (const DetectorKind kind : {DetectorKind::kThreshold, DetectorKind::kViterbi})
    for (const bool precoder : {true, false}) {
      try {
        CheckVariant(target, {kind, precoder});
        variants.push_back({kind, precoder});
      } catch (const InputError&) {
      }
    }
  return variants;
}

TEST(DetectorTest, NoiselessBlocksDecodeWithoutErrors) {
  const std::vector<std::uint8_t> data = RandomData(20'000, 11);
  for (const Target& target : BuiltInTargets())
    for (const Variant& variant : VariantsFor(target)) {
      SCOPED_TRACE(target.name + " " + VariantName(variant));
      const std::vector<double> samples = CleanSamples(target, variant.precoder, data);
      std::vector<std::uint8_t> decided(data.size());
      ViterbiScratch scratch;
      Detect(target, variant, samples, Termination::kBestState, scratch, decided);
      EXPECT_EQ(decided, data);
    }
}

TEST(DetectorTest, ThresholdRunsOnlyForDicodeAndPr4) {
  EXPECT_EQ(VariantsFor(Dicode()).size(), 4u);
  EXPECT_EQ(VariantsFor(Pr4()).size(), 4u);
  for (const Target& target : {Epr4(), E2pr4()}) {
    std::vector<std::uint8_t> decided(3);
    const std::vector<double> samples(3, 0.0);
    EXPECT_THROW(ThresholdDetect(target, true, samples, decided), InputError) << target.name;
    EXPECT_EQ(VariantsFor(target).size(), 2u) << target.name;
  }
}

// Maximum likelihood by brute force: every written sequence of n bits (the precoder is a bijection, so
// this is every data sequence too), the closest noiseless samples, optionally only those ending in the
// zero state.
std::vector<std::uint8_t> ExhaustiveDecision(const Target& target, bool precoder,
                                             const std::vector<double>& r, Termination termination) {
  const std::size_t n = r.size();
  const int m = target.memory();
  double best = std::numeric_limits<double>::infinity();
  std::vector<std::uint8_t> best_written;
  std::vector<std::uint8_t> written(n);
  std::vector<double> y(n);
  for (std::uint32_t word = 0; word < (1u << n); ++word) {
    for (std::size_t k = 0; k < n; ++k) written[k] = (word >> k) & 1u;
    if (termination == Termination::kZeroState && (word >> (n - static_cast<std::size_t>(m))) != 0) continue;
    NoiselessSamples(target, written, y);
    double distance = 0.0;
    for (std::size_t k = 0; k < n; ++k) distance += (r[k] - y[k]) * (r[k] - y[k]);
    if (distance < best) {
      best = distance;
      best_written = written;
    }
  }
  std::vector<std::uint8_t> data(n);
  if (precoder)
    Unprecode(target, best_written, data);
  else
    data = best_written;
  return data;
}

TEST(DetectorTest, ViterbiEqualsExhaustiveSearchOnNoisyBlocks) {
  constexpr std::size_t kBlockBits = 12;
  constexpr int kBlocks = 12;
  for (const Target& target : BuiltInTargets())
    for (const bool precoder : {true, false})
      for (const Termination termination : {Termination::kBestState, Termination::kZeroState}) {
        SCOPED_TRACE(target.name + (precoder ? " precoded" : " plain") +
                     (termination == Termination::kBestState ? " best end" : " zero end"));
        int blocks_with_errors = 0;
        for (int block = 0; block < kBlocks; ++block) {
          const std::vector<std::uint8_t> data = RandomData(kBlockBits, 100 + block);
          std::vector<double> r = CleanSamples(target, precoder, data);
          // Noisy enough that decisions often differ from the data.
          AddNoise(r, 0.45 * std::sqrt(target.energy() / 2.0), 7, block, 0, r);
          const std::vector<std::uint8_t> expected = ExhaustiveDecision(target, precoder, r, termination);
          std::vector<std::uint8_t> decided(kBlockBits);
          ViterbiScratch scratch;
          ViterbiDetect(target, precoder, r, termination, scratch, decided);
          EXPECT_EQ(Digits(decided), Digits(expected)) << "block " << block;
          const TrellisRecord record = ViterbiTrellis(target, precoder, r, termination);
          EXPECT_EQ(Digits(record.decided_data), Digits(expected)) << "block " << block;
          blocks_with_errors += expected != data ? 1 : 0;
        }
        // Otherwise the search only ever confirms the noiseless answer.
        EXPECT_GT(blocks_with_errors, 0);
      }
}

TEST(DetectorTest, TrellisRecordIsConsistentWithItsPath) {
  const Target target = E2pr4();
  const std::vector<std::uint8_t> data = RandomData(40, 21);
  std::vector<double> r = CleanSamples(target, true, data);
  AddNoise(r, 0.8, 3, 0, 0, r);
  const TrellisRecord record = ViterbiTrellis(target, true, r);
  ASSERT_EQ(record.states, 16);
  ASSERT_EQ(record.steps, 40);
  ASSERT_EQ(record.metric.size(), 41u * 16u);
  ASSERT_EQ(record.decided_states.size(), 41u);
  EXPECT_EQ(record.decided_states[0], 0);
  // The first m steps reach only the states the zero state can reach.
  for (int t = 0; t <= 4; ++t)
    for (int s = 0; s < 16; ++s)
      EXPECT_EQ(std::isinf(record.metric[static_cast<std::size_t>(t * 16 + s)]), s >= (1 << t))
          << t << "," << s;
  // Along the decided path: each state's predecessor is the path's previous state, the metric at the end is
  // the squared distance of the path's samples, and it is the least metric of the last step.
  std::vector<double> y(40);
  NoiselessSamples(target, record.decided_written, y);
  double distance = 0.0;
  for (std::size_t k = 0; k < 40; ++k) distance += (r[k] - y[k]) * (r[k] - y[k]);
  for (int t = 1; t <= 40; ++t)
    EXPECT_EQ(record.predecessor[static_cast<std::size_t>((t - 1) * 16 + record.decided_states[t])],
              record.decided_states[t - 1]);
  const double end_metric = record.metric[static_cast<std::size_t>(40 * 16 + record.decided_states[40])];
  EXPECT_NEAR(end_metric, distance, 1e-9);
  for (int s = 0; s < 16; ++s) EXPECT_GE(record.metric[static_cast<std::size_t>(40 * 16 + s)], end_metric);
}

TEST(DetectorTest, TrellisRefusesLongBlocks) {
  const std::vector<double> r(kMaxTrellisBits + 1, 0.0);
  EXPECT_THROW((void)ViterbiTrellis(Pr4(), true, r), InputError);
}

// One sample moved by a level in a noiseless block: with the precoder only that bit is wrong; without it
// the wrong written bit feeds the next estimates of its interleave, which stay wrong until the data
// brings the written bits back to the level the wrong estimate holds.
TEST(DetectorTest, PlantedSampleErrorRunsOnOnlyWithoutPrecoder) {
  struct Case {
    Target target;
    bool precoder;
    const char* data;
    const char* wrong;  // '^' under each data bit decided wrongly
  };
  // Planted at bit 20; PR4's interleave holds 1 at bits 20..30 (even), dicode's holds 1 at bits 20..25.
  const Case cases[] = {
      {Pr4(), false, "0110100100000000000010101010101000100110", "                    ^ ^ ^ ^ ^ ^         "},
      {Pr4(), true, "0110100100000000000010101010101000100110", "                    ^                   "},
      {Dicode(), false, "0110100100000000000011111100000000100110",
       "                    ^^^^^^              "},
      {Dicode(), true, "0110100100000000000011111100000000100110",
       "                    ^                   "},
  };
  constexpr std::size_t kPlanted = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name + (c.precoder ? " precoded" : " plain"));
    const std::vector<std::uint8_t> data = Bits(c.data);
    std::vector<double> r = CleanSamples(c.target, c.precoder, data);
    r[kPlanted] = r[kPlanted] == 0.0 ? 1.0 : 0.0;
    std::vector<std::uint8_t> decided(data.size());
    ThresholdDetect(c.target, c.precoder, r, decided);
    std::string wrong;
    for (std::size_t k = 0; k < data.size(); ++k) wrong += decided[k] != data[k] ? '^' : ' ';
    EXPECT_EQ(wrong, c.wrong);
  }
}

TEST(DetectorTest, VariantNamesReadBack) {
  for (const DetectorKind kind : {DetectorKind::kThreshold, DetectorKind::kViterbi})
    for (const bool precoder : {true, false}) {
      const Variant variant{kind, precoder};
      EXPECT_EQ(ParseVariant(VariantName(variant)), variant);
    }
  EXPECT_THROW((void)ParseVariant("slicer"), InputError);
}

}  // namespace
}  // namespace vorlund::lab
