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
    for (const Precoder precoder : kPrecoders)
      if (!VariantRefusal(target, {kind, precoder})) variants.push_back({kind, precoder});
  return variants;
}

const Target kReal = MakeTarget({1, -0.09, -0.68});

std::vector<Target> TestTargets() {
  std::vector<Target> targets = BuiltInTargets();
  targets.push_back(kReal);
  return targets;
}

TEST(DetectorTest, NoiselessBlocksDecodeWithoutErrors) {
  const std::vector<std::uint8_t> data = RandomData(20'000, 11);
  for (const Target& target : TestTargets())
    for (const Variant& variant : VariantsFor(target)) {
      SCOPED_TRACE(target.name + " " + VariantName(variant));
      const Trellis trellis(target, variant.precoder);
      const std::vector<double> samples = CleanSamples(trellis, data);
      std::vector<std::uint8_t> decided(data.size());
      ViterbiScratch scratch;
      Detect(trellis, variant.detector, samples, Termination::kBestState, scratch, decided);
      EXPECT_EQ(decided, data);
    }
}

// The slicer reads data bits through the target's own precoder or none: for dicode nrzi is that precoder,
// for PR4 it is not. Other targets, and the target precoder on a real target, are refused with a reason.
TEST(DetectorTest, VariantsRunWhereTheyFit) {
  struct Case {
    Target target;
    std::size_t variants;  // of 2 detectors x 3 precoders
  };
  const Case cases[] = {{Dicode(), 6}, {Pr4(), 5}, {Epr4(), 3}, {E2pr4(), 3}, {kReal, 2}};
  for (const Case& c : cases) EXPECT_EQ(VariantsFor(c.target).size(), c.variants) << c.target.name;
  for (const Variant refused : {Variant{DetectorKind::kThreshold, Precoder::kOff},
                                Variant{DetectorKind::kViterbi, Precoder::kTarget}}) {
    const Refusal reason = VariantRefusal(kReal, refused);
    ASSERT_TRUE(reason.has_value()) << VariantName(refused);
    EXPECT_NE(reason->find(kReal.name), std::string::npos) << *reason;
    EXPECT_THROW(CheckVariant(kReal, refused), InputError);
  }
  EXPECT_TRUE(VariantRefusal(Pr4(), {DetectorKind::kThreshold, Precoder::kNrzi}).has_value());
  std::vector<std::uint8_t> decided(3);
  const std::vector<double> samples(3, 0.0);
  for (const Target& target : {Epr4(), E2pr4()})
    EXPECT_THROW(ThresholdDetect(Trellis(target, Precoder::kTarget), samples, decided), InputError)
        << target.name;
}

// Maximum likelihood by brute force: every written sequence of n bits (the precoder is a bijection, so
// this is every data sequence too), the closest noiseless samples, optionally only those ending in the
// zero state.
std::vector<std::uint8_t> ExhaustiveDecision(const Trellis& trellis, const std::vector<double>& r,
                                             Termination termination) {
  const std::size_t n = r.size();
  const int m = trellis.memory();
  double best = std::numeric_limits<double>::infinity();
  std::vector<std::uint8_t> best_written;
  std::vector<std::uint8_t> written(n);
  std::vector<double> y(n);
  for (std::uint32_t word = 0; word < (1u << n); ++word) {
    for (std::size_t k = 0; k < n; ++k) written[k] = (word >> k) & 1u;
    if (termination == Termination::kZeroState && (word >> (n - static_cast<std::size_t>(m))) != 0) continue;
    NoiselessSamples(trellis, written, y);
    double distance = 0.0;
    for (std::size_t k = 0; k < n; ++k) distance += (r[k] - y[k]) * (r[k] - y[k]);
    if (distance < best) {
      best = distance;
      best_written = written;
    }
  }
  std::vector<std::uint8_t> data(n);
  Unprecode(trellis, best_written, data);
  return data;
}

TEST(DetectorTest, ViterbiEqualsExhaustiveSearchOnNoisyBlocks) {
  constexpr std::size_t kBlockBits = 12;
  constexpr int kBlocks = 12;
  for (const Target& target : TestTargets())
    for (const Precoder precoder : kPrecoders)
      for (const Termination termination : {Termination::kBestState, Termination::kZeroState}) {
        if (PrecoderRefusal(target, precoder)) continue;
        SCOPED_TRACE(target.name + " " + std::string(PrecoderName(precoder)) +
                     (termination == Termination::kBestState ? " best end" : " zero end"));
        const Trellis trellis(target, precoder);
        int blocks_with_errors = 0;
        for (int block = 0; block < kBlocks; ++block) {
          const std::vector<std::uint8_t> data = RandomData(kBlockBits, 100 + block);
          std::vector<double> r = CleanSamples(trellis, data);
          // Noisy enough that decisions often differ from the data.
          AddNoise(r, 0.45 * std::sqrt(target.energy() / 2.0), 7, block, 0, r);
          const std::vector<std::uint8_t> expected = ExhaustiveDecision(trellis, r, termination);
          std::vector<std::uint8_t> decided(kBlockBits);
          ViterbiScratch scratch;
          ViterbiDetect(trellis, r, termination, scratch, decided);
          EXPECT_EQ(Digits(decided), Digits(expected)) << "block " << block;
          const TrellisRecord record = ViterbiTrellis(trellis, r, termination);
          EXPECT_EQ(Digits(record.decided_data()), Digits(expected)) << "block " << block;
          blocks_with_errors += expected != data ? 1 : 0;
        }
        // Otherwise the search only ever confirms the noiseless answer.
        EXPECT_GT(blocks_with_errors, 0);
      }
}

TEST(DetectorTest, TrellisRecordIsConsistentWithItsPath) {
  const Trellis trellis(E2pr4(), Precoder::kTarget);
  const std::vector<std::uint8_t> data = RandomData(40, 21);
  std::vector<double> r = CleanSamples(trellis, data);
  AddNoise(r, 0.8, 3, 0, 0, r);
  const TrellisRecord record = ViterbiTrellis(trellis, r);
  ASSERT_EQ(record.states(), 16);
  ASSERT_EQ(record.steps(), 40);
  ASSERT_EQ(record.decided_states().size(), 41u);
  EXPECT_EQ(record.DecidedState(0), 0);
  // The first m steps reach only the states the zero state can reach.
  for (int t = 0; t <= 4; ++t)
    for (int s = 0; s < 16; ++s) EXPECT_EQ(std::isinf(record.Metric(t, s)), s >= (1 << t)) << t << "," << s;
  // Along the decided path: each state's survivor is the path's previous state, the metric at the end is
  // the squared distance of the path's samples, and it is the least metric of the last step.
  std::vector<double> y(40);
  NoiselessSamples(trellis, record.decided_written(), y);
  double distance = 0.0;
  for (std::size_t k = 0; k < 40; ++k) distance += (r[k] - y[k]) * (r[k] - y[k]);
  for (int t = 1; t <= 40; ++t)
    EXPECT_EQ(record.Survivor(t, record.DecidedState(t)), record.DecidedState(t - 1));
  const double end_metric = record.Metric(40, record.DecidedState(40));
  EXPECT_NEAR(end_metric, distance, 1e-9);
  for (int s = 0; s < 16; ++s) EXPECT_GE(record.Metric(40, s), end_metric);
}

TEST(DetectorTest, TrellisRefusesLongBlocks) {
  const std::vector<double> r(kMaxTrellisBits + 1, 0.0);
  EXPECT_THROW((void)ViterbiTrellis(Trellis(Pr4(), Precoder::kTarget), r), InputError);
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
    const Trellis trellis(c.target, c.precoder ? Precoder::kTarget : Precoder::kOff);
    std::vector<double> r = CleanSamples(trellis, data);
    r[kPlanted] = r[kPlanted] == 0.0 ? 1.0 : 0.0;
    std::vector<std::uint8_t> decided(data.size());
    ThresholdDetect(trellis, r, decided);
    std::string wrong;
    for (std::size_t k = 0; k < data.size(); ++k) wrong += decided[k] != data[k] ? '^' : ' ';
    EXPECT_EQ(wrong, c.wrong);
  }
}

// Stored results name the target precoder "+precoder"; those names must keep reading the same.
TEST(DetectorTest, VariantNamesReadBack) {
  for (const DetectorKind kind : {DetectorKind::kThreshold, DetectorKind::kViterbi})
    for (const Precoder precoder : kPrecoders) {
      const Variant variant{kind, precoder};
      EXPECT_EQ(ParseVariant(VariantName(variant)), variant);
    }
  EXPECT_EQ(VariantName({DetectorKind::kViterbi, Precoder::kTarget}), "viterbi+precoder");
  EXPECT_EQ(VariantName({DetectorKind::kThreshold, Precoder::kOff}), "threshold-noprecoder");
  EXPECT_EQ(VariantName({DetectorKind::kViterbi, Precoder::kNrzi}), "viterbi+nrzi");
  EXPECT_EQ(ParseVariant("viterbi+target"), (Variant{DetectorKind::kViterbi, Precoder::kTarget}));
  EXPECT_THROW((void)ParseVariant("slicer"), InputError);
  EXPECT_THROW((void)ParseVariant("viterbi+on"), InputError);
}

}  // namespace
}  // namespace vorlund::lab
