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
  NextRandom();
  for (std::uint64_t press = 1; press <= 2000; ++press) {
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
    const std::vector<std::uint8_t> written = WrittenBits(Pr4(), true, Bits(run.raw));
    EXPECT_EQ(Digits(written), run.precoded);
    std::vector<double> samples(written.size());
    NoiselessSamples(Pr4(), written, samples);
    std::string sampled;
    for (const double y : samples) sampled += y < 0 ? '-' : static_cast<char>('0' + static_cast<int>(y));
    EXPECT_EQ(sampled, run.sampled);
  }
}

TEST(ChannelTest, PrecoderInverseRestoresDataForEveryTarget) {
  const std::vector<std::uint8_t> data = testing::RandomData(500, 3);
  for (const Target& target : BuiltInTargets()) {
    SCOPED_TRACE(target.name);
    const std::vector<std::uint8_t> written = WrittenBits(target, true, data);
    // The precoder is 1/(h mod 2): written through h mod 2 gives the data back, checked as a convolution.
    for (std::size_t k = 0; k < data.size(); ++k) {
      int parity = 0;
      for (std::size_t i = 0; i < target.coefficients.size() && i <= k; ++i)
        parity += (target.coefficients[i] & 1) * written[k - i];
      ASSERT_EQ(parity % 2, data[k]) << "bit " << k;
    }
    std::vector<std::uint8_t> back(data.size());
    Unprecode(target, written, back);
    EXPECT_EQ(back, data);
  }
}

TEST(ChannelTest, EvenLeadingCoefficientHasNoPrecoder) {
  const Target target = MakeTarget({2, 1});
  const std::vector<std::uint8_t> data = Bits("0101");
  EXPECT_THROW((void)WrittenBits(target, true, data), InputError);
  EXPECT_EQ(WrittenBits(target, false, data), data);
}

TEST(ChannelTest, Pr4WaveformIsTheWindowsTrace) {
  BuildPulseTable();
  RandomState = 1;
  NextRandom();
  GenerateRun();
  BuildWave();
  std::vector<std::uint8_t> written;
  for (const std::int32_t c : Precoded) written.push_back(static_cast<std::uint8_t>(c));
  const std::vector<double> wave = ReadbackWaveform(Pr4(), written);
  ASSERT_EQ(wave.size(), static_cast<std::size_t>(kPointsPerBit * (kBits + 2)));
  // Window column j is tau = (j - kFirstSampleColumn) / 10; the window sums in float.
  for (std::size_t p = 0; p < wave.size(); ++p)
    ASSERT_NEAR(wave[p], Wave[kFirstSampleColumn + p], 2e-5) << "point " << p;
}

TEST(ChannelTest, WaveformPassesThroughTheSamples) {
  const std::vector<std::uint8_t> data = testing::RandomData(30, 8);
  for (const Target& target : BuiltInTargets()) {
    SCOPED_TRACE(target.name);
    const std::vector<std::uint8_t> written = WrittenBits(target, true, data);
    const std::vector<double> samples = testing::CleanSamples(target, true, data);
    const std::vector<double> wave = ReadbackWaveform(target, written);
    for (std::size_t k = 0; k < samples.size(); ++k) EXPECT_EQ(wave[k * kPointsPerBit], samples[k]);
    // Between the instants, the pulse sum written out directly.
    for (const std::size_t p : {std::size_t{3}, std::size_t{47}, std::size_t{155}}) {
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
      EXPECT_NEAR(TargetPulse(target, i), inside ? target.coefficients[static_cast<std::size_t>(i)] : 0,
                  1e-12)
          << target.name << " at " << i;
    }
}

}  // namespace
}  // namespace vorlund::lab
