/*
 * Checks the engine's precoding, samples and waveforms against two references: the window's own
 * code and definitions written out by hand here. Data turns into written bits, and those into
 * samples or a waveform. The window's functions pass results through globals such as RandomState,
 * RawData, Precoded and Wave. Tests that run them therefore set RandomState to 1 and call
 * NextRandom once before the first GenerateRun, which also frees them from whatever an earlier
 * test left behind.
 */
#include "labengine/model/channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/channel.h"
#include "labengine/errors.h"
#include "labengine/model/sources.h"
#include "tests/app/first_runs.h"
#include "tests/labengine/test_blocks.h"

namespace vorlund::lab {
namespace {

using testing::Bits;
using testing::Digits;

std::string RunDigits(std::uint64_t press) {
  const auto bits = WindowRunBits(press);
  return Digits(std::vector<std::uint8_t>(bits.begin(), bits.end()));
}

TEST(WindowRunTest, FirstRunsAreTheWindowsRows) {
  EXPECT_EQ(RunDigits(1), kFirstRun.raw);
  EXPECT_EQ(RunDigits(2), kSecondRun.raw);
}

TEST(WindowRunTest, AnyPressMatchesTheWindowsGenerator) {
  // The window's own generator, pressed in order, against the engine's jump-ahead.
  RandomState = 1;
  // One generator step is spent before the first run. WindowRunBits(1) lines up with the run after
  // it, so without this call the two sequences would be out of step.
  NextRandom();
  for (std::uint64_t press = 1; press <= 2000; ++press) {
    // Runs on each pass, compared or not, because the next run continues from the state this one
    // leaves.
    GenerateRun();
    std::string window;
    for (const std::int32_t bit : RawData) window += static_cast<char>('0' + bit);
    if (press % 97 == 1 || press == 2000) {
      SCOPED_TRACE(press);
      EXPECT_EQ(RunDigits(press), window);
    }
  }
}

TEST(WindowRunTest, PressZeroIsRefused) {
  EXPECT_THROW((void)WindowRunBits(0), InputError);
}

TEST(ChannelTest, Pr4PrecoderAndSamplesAreTheWindowsRows) {
  for (const RunRows& run : {kFirstRun, kSecondRun}) {
    SCOPED_TRACE(run.raw);
    const Trellis pr4(Pr4(), Precoder::kTarget);
    const std::vector<std::uint8_t> written = WrittenBits(pr4, Bits(run.raw));
    EXPECT_EQ(Digits(written), run.precoded);
    std::vector<double> samples(written.size());
    NoiselessSamples(pr4, written, samples);
    std::string sampled;
    // PR4 samples are -1, 0 or 1, so one character holds each: 1, 0, -1 becomes "10-".
    for (const double y : samples) sampled += y < 0 ? '-' : static_cast<char>('0' + static_cast<int>(y));
    EXPECT_EQ(sampled, run.sampled);
  }
}

// Each precoder's data bit from its written bits, stated as its definition: target, written through h mod 2;
// nrzi, c_k xor c_{k-1}; off, c_k.
int DefinedData(const Target& target, Precoder precoder, const std::vector<std::uint8_t>& written,
                std::size_t k) {
  switch (precoder) {
    case Precoder::kOff:
      return written[k];
    case Precoder::kNrzi:
      // The bit before the first counts as 0, so written 0110 gives data 0, 1^0, 1^1, 0^1 = 0101.
      return written[k] ^ (k > 0 ? written[k - 1] : 0);
    case Precoder::kTarget:
      break;
  }
  // Only the parity of each tap matters: PR4's 1, 0, -1 reduces to c_k + c_{k-2}, since -1 & 1 is
  // 1. Written 1, 1, 0 gives 0 + 1 = 1 at k = 2. The cast to int would drop a fraction, so the
  // caller must first skip targets that are not integer.
  int parity = 0;
  // i <= k keeps the unsigned k - i from wrapping and makes bits before the start count as 0.
  for (std::size_t i = 0; i < target.coefficients.size() && i <= k; ++i)
    parity += (static_cast<int>(target.coefficients[i]) & 1) * written[k - i];
  return parity % 2;
}

TEST(ChannelTest, EveryPrecoderIsItsDefinitionAndItsInverseRestoresData) {
  const std::vector<std::uint8_t> data = testing::RandomData(500, 3);
  std::vector<Target> targets = BuiltInTargets();
  targets.push_back(MakeTarget({1, -0.09, -0.68}));
  targets.push_back(MakeTarget({3}));
  int checked = 0;
  for (const Target& target : targets)
    for (const Precoder precoder : kPrecoders) {
      if (PrecoderRefusal(target, precoder)) continue;
      SCOPED_TRACE(target.name + " " + std::string(PrecoderName(precoder)));
      const Trellis trellis(target, precoder);
      const std::vector<std::uint8_t> written = WrittenBits(trellis, data);
      for (std::size_t k = 0; k < data.size(); ++k)
        ASSERT_EQ(DefinedData(target, precoder, written, k), data[k]) << "bit " << k;
      std::vector<std::uint8_t> back(data.size());
      Unprecode(trellis, written, back);
      EXPECT_EQ(back, data);
      ++checked;
    }
  // The sum is 17. Without this count, a precoder refused by mistake would be skipped above and
  // the test would still pass.
  EXPECT_EQ(checked, 4 * 3 + 2 + 3);  // every pair but the real target's own-target precoder
}

TEST(ChannelTest, TargetPrecoderNeedsAnIntegerTargetWithOddH0) {
  const std::vector<std::uint8_t> data = Bits("0101");
  for (const Target& target : {MakeTarget({2, 1}), MakeTarget({1, 0.5})}) {
    SCOPED_TRACE(target.name);
    EXPECT_TRUE(PrecoderRefusal(target, Precoder::kTarget).has_value());
    EXPECT_THROW(Trellis(target, Precoder::kTarget), InputError);
    EXPECT_EQ(WrittenBits(Trellis(target, Precoder::kOff), data), data);
    // From c_{-1} = 0, c_k = data_k ^ c_{k-1} gives 0, 1^0 = 1, 0^1 = 1, 1^1 = 0.
    EXPECT_EQ(Digits(WrittenBits(Trellis(target, Precoder::kNrzi), data)), "0110");
  }
}

TEST(ChannelTest, Pr4WaveformIsTheWindowsTrace) {
  // Order matters here: the seed and one step, then the run, then its wave. Precoded and Wave are
  // read only after that.
  BuildPulseTable();
  RandomState = 1;
  NextRandom();
  GenerateRun();
  BuildWave();
  std::vector<std::uint8_t> written;
  for (const std::int32_t c : Precoded) written.push_back(static_cast<std::uint8_t>(c));
  const std::vector<double> wave = ReadbackWaveform(Trellis(Pr4(), Precoder::kTarget), written);
  ASSERT_EQ(wave.size(), static_cast<std::size_t>(kPointsPerBit * (kBits + 2)));
  // Window column j is tau = (j - kFirstSampleColumn) / 10; the window sums in float.
  for (std::size_t p = 0; p < wave.size(); ++p)
    ASSERT_NEAR(wave[p], Wave[kFirstSampleColumn + p], 2e-5) << "point " << p;
}

TEST(ChannelTest, WaveformPassesThroughTheSamples) {
  const std::vector<std::uint8_t> data = testing::RandomData(30, 8);
  std::vector<Target> targets = BuiltInTargets();
  targets.push_back(MakeTarget({1, -0.09, -0.68}));
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    const Trellis trellis(target, Precoder::kNrzi);
    const std::vector<std::uint8_t> written = WrittenBits(trellis, data);
    const std::vector<double> samples = testing::CleanSamples(trellis, data);
    const std::vector<double> wave = ReadbackWaveform(trellis, written);
    for (std::size_t k = 0; k < samples.size(); ++k) EXPECT_EQ(wave[k * kPointsPerBit], samples[k]);
    // Between the instants, the pulse sum written out directly.
    for (const std::size_t p : {std::size_t{3}, std::size_t{47}, std::size_t{155}}) {
      // With ten points per bit, points 3, 47 and 155 lie at tau 0.3, 4.7 and 15.5, all within the
      // 30 bits. tau - k is computed in double, so it can go negative without wrapping.
      const double tau = static_cast<double>(p) / kPointsPerBit;
      double direct = 0.0;
      for (std::size_t k = 0; k < written.size(); ++k) direct += written[k] * TargetPulse(target, tau - k);
      EXPECT_NEAR(wave[p], direct, 1e-9) << "point " << p;
    }
  }
}

TEST(ChannelTest, PulseIsTheCoefficientsAtTheInstants) {
  for (const Target& target : BuiltInTargets())
    for (int i = -2; i < static_cast<int>(target.coefficients.size()) + 2; ++i) {
      const bool inside = i >= 0 && i < static_cast<int>(target.coefficients.size());
      EXPECT_NEAR(TargetPulse(target, i), inside ? target.coefficients[static_cast<std::size_t>(i)] : 0.0,
                  1e-12)
          << target.name << " at " << i;
    }
}

}  // namespace
}  // namespace vorlund::lab
