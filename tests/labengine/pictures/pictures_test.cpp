#include "labengine/pictures/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "labengine/chain/ideal_chain.h"
#include "labengine/errors.h"
#include "labengine/model/precoder.h"
#include "labengine/model/snr.h"
#include "labengine/model/sources.h"
#include "labengine/physical/chain.h"
#include "labengine/random/random.h"
#include "labengine/sweep/sweep.h"
#include "tests/labengine/test_blocks.h"

namespace vorlund::lab {
namespace {

const Trellis kPr4(Pr4(), Precoder::kTarget);

std::vector<std::uint8_t> FirstWindowRun() {
  const auto bits = WindowRunBits(1);
  return {bits.begin(), bits.end()};
}

TEST(ReadbackTest, NoisySamplesAreTheNoisyWaveAtTheInstants) {
  const std::vector<std::uint8_t> data = FirstWindowRun();
  const double sigma = std::pow(10.0, -8.0 / 20.0);
  const ReadbackBlock block = MakeReadback(IdealChain(kPr4, sigma), data, 5);
  ASSERT_EQ(block.clean_wave.size(), (data.size() + 2) * kPointsPerBit);
  ASSERT_EQ(block.noisy_wave.size(), block.clean_wave.size());
  EXPECT_EQ(block.clean_samples, testing::CleanSamples(kPr4, data));
  double squares = 0.0;
  for (std::size_t p = 0; p < block.clean_wave.size(); ++p) {
    const double noise = block.noisy_wave[p] - block.clean_wave[p];
    squares += noise * noise;
  }
  // 420 points of noise with sigma 10^(-8/20): their mean square within a loose band around sigma^2.
  EXPECT_DOUBLE_EQ(block.sigma, sigma);
  EXPECT_NEAR(squares / static_cast<double>(block.clean_wave.size()), sigma * sigma, 0.3 * sigma * sigma);
  for (std::size_t k = 0; k < data.size(); ++k) {
    EXPECT_EQ(block.noisy_samples[k], block.noisy_wave[k * kPointsPerBit]);
    EXPECT_EQ(block.clean_samples[k], block.clean_wave[k * kPointsPerBit]);
  }
  EXPECT_EQ(block.trellis.steps(), 40);
  EXPECT_EQ(block.viterbi_decisions, block.trellis.decided_data());
}

// Between the instants the noisy wave is the band-limited interpolation of the detector's inputs (and the
// tail's samples): sum_k r_k sinc(tau - k), here summed term by term with a sine each.
TEST(ReadbackTest, NoisyWaveIsTheSincInterpolationOfTheNoisySamples) {
  const std::vector<std::uint8_t> data = FirstWindowRun();
  const ReadbackBlock block = MakeReadback(IdealChain(kPr4, SigmaFromSnrDb(6.0)), data, 3);
  const auto sinc = [](double x) {
    return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  };
  // r_k for the tail from the waveform itself: it passes through every sample.
  std::vector<double> samples;
  for (std::size_t k = 0; k * kPointsPerBit < block.noisy_wave.size(); ++k)
    samples.push_back(block.noisy_wave[k * kPointsPerBit]);
  ASSERT_EQ(samples.size(), data.size() + 2);
  for (std::size_t k = 0; k < data.size(); ++k) ASSERT_EQ(samples[k], block.noisy_samples[k]);
  for (std::size_t p : {3u, 57u, 205u, 398u}) {
    const double tau = static_cast<double>(p) / kPointsPerBit;
    double sum = 0.0;
    for (std::size_t k = 0; k < samples.size(); ++k) sum += samples[k] * sinc(tau - static_cast<double>(k));
    EXPECT_NEAR(block.noisy_wave[p], sum, 1e-12) << "at tau = " << tau;
  }
}

// The eye's waveform leaves out samples beyond its reach: every phase of every point, near both ends and in
// the middle, against the truncated sum term by term.
TEST(ReadbackTest, BandLimitedWaveLeavesOutSamplesBeyondItsReach) {
  struct Case {
    std::size_t samples;
    int points_per_bit;
    std::size_t reach;
  };
  for (const Case c : {Case{40, 16, 5}, Case{41, 3, 12}, Case{9, 10, 20}, Case{30, 1, 4}}) {
    SCOPED_TRACE(::testing::Message()
                 << c.samples << " samples, " << c.points_per_bit << " points, reach " << c.reach);
    std::vector<double> samples(c.samples);
    for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = std::cos(1.3 * static_cast<double>(k * k));
    const std::vector<double> wave = BandLimitedWave(samples, c.points_per_bit, c.reach);
    ASSERT_EQ(wave.size(), c.samples * static_cast<std::size_t>(c.points_per_bit));
    for (std::size_t p = 0; p < wave.size(); ++p) {
      const std::size_t centre = p / static_cast<std::size_t>(c.points_per_bit);
      const double tau = static_cast<double>(p) / c.points_per_bit;
      double sum = 0.0;
      for (std::size_t k = centre > c.reach ? centre - c.reach : 0;
           k <= std::min(centre + c.reach, c.samples - 1); ++k) {
        const double x = tau - static_cast<double>(k);
        sum += samples[k] * (x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x));
      }
      ASSERT_NEAR(wave[p], sum, 1e-12) << "at tau = " << tau;
    }
  }
}

TEST(ReadbackTest, QuietChannelDecodesTheData) {
  const std::vector<std::uint8_t> data = testing::RandomData(64, 9);
  std::vector<Target> targets = BuiltInTargets();
  targets.push_back(MakeTarget({1, -0.09, -0.68}));
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    const ReadbackBlock block = MakeReadback(IdealChain(Trellis(target, Precoder::kNrzi), 0.01), data, 1);
    EXPECT_EQ(block.viterbi_decisions, data);
    const bool slicer = target == Dicode();  // nrzi is dicode's own precoder, not PR4's
    EXPECT_EQ(block.threshold_decisions.empty(), !slicer);
    if (slicer) {
      EXPECT_EQ(block.threshold_decisions, data);
    }
  }
}

TEST(ReadbackTest, RefusesWhatItCannotShow) {
  const std::vector<std::uint8_t> long_block(kMaxTrellisBits + 1, 0);
  EXPECT_THROW((void)MakeReadback(IdealChain(kPr4, 0.3), long_block, 1), InputError);
  const std::vector<std::uint8_t> data(8, 1);
  EXPECT_THROW((void)MakeReadback(IdealChain(kPr4, std::nan("")), data, 1), InputError);
  EXPECT_THROW((void)MakeReadback(IdealChain(kPr4, 0.0), data, 1), InputError);
}

// The lab's block on the Lorentzian channel: the chain's design at density 2 with jitter.
PhysicalChain LabChain(const std::string& target, double head_snr_db) {
  const TargetChoice choice = ParseTargetChoice(target);
  return PhysicalChain({.channel = {.density = 2.0, .jitter = 0.04, .head_snr_db = head_snr_db},
                        .equalizer_taps = 21,
                        .target = choice,
                        .delay = std::nullopt},
                       DefaultVariant(choice));
}

TEST(PhysicalReadbackTest, GivenBitsGoThroughTheChainAsTheSweepsBitsDo) {
  // Through() on the bits a sweep's chunk 0 draws equals that chunk's detector samples, bit for bit.
  for (const char* target : {"epr4", "gpr4"}) {
    SCOPED_TRACE(target);
    const PhysicalChain chain = LabChain(target, 20.0);
    std::vector<std::uint8_t> data(300);
    RandomBits(7, 0, 0, data);
    ChainScratch scratch;
    chain.Chunk(7, 0, data.size(), scratch);
    const ChainBlock block = chain.Through(data, 7);
    EXPECT_EQ(block.noisy, scratch.detected);
    EXPECT_EQ(block.written.size(), scratch.detected.size());
  }
}

TEST(PhysicalReadbackTest, NoiseSigmaIsTheSpreadThatNoiseAndJitterAdd) {
  // The design's noise and jitter MSE against the simulated samples' (noisy - clean) over 20,000 bits:
  // the equalized noise is coloured, so the band is wider than sqrt(2 / n) of independent samples.
  const PhysicalChain chain = LabChain("epr4", 18.0);
  std::vector<std::uint8_t> data(20'000);
  RandomBits(3, 0, 0, data);
  const ChainBlock block = chain.Through(data, 3);
  double squares = 0.0;
  for (std::size_t k = 0; k < data.size(); ++k) squares += std::pow(block.noisy[k] - block.clean[k], 2);
  const double sigma = chain.noise_sigma();
  EXPECT_NEAR(std::sqrt(squares / static_cast<double>(data.size())), sigma, 0.04 * sigma);
}

TEST(PhysicalReadbackTest, BlockAndEyeShowTheChainsSamples) {
  const PhysicalChain chain = LabChain("gpr4", 30.0);
  const std::vector<std::uint8_t> data = FirstWindowRun();
  const ReadbackBlock block = MakeReadback(chain, data, 5);
  const ChainBlock through = chain.Through(data, 5);
  EXPECT_EQ(block.viterbi_decisions, data);  // 30 dB at density 2: no error in 40 bits
  EXPECT_TRUE(block.threshold_decisions.empty());
  EXPECT_EQ(block.sigma, chain.noise_sigma());
  ASSERT_EQ(block.noisy_wave.size(), through.noisy.size() * kPointsPerBit);
  for (std::size_t k = 0; k < data.size(); ++k) {
    EXPECT_EQ(block.noisy_samples[k], block.noisy_wave[k * kPointsPerBit]);
    EXPECT_EQ(block.noisy_samples[k], through.noisy[k]);
    EXPECT_EQ(block.clean_samples[k], through.clean[k]);
  }

  // A fold at the chain's sigma puts the eye's traces through the chain's noisy samples.
  const EyeWave wave = MakeEyeWave(chain, 5, 400);
  std::vector<std::uint8_t> eye_bits(400);
  RandomBits(5, 0, 0, eye_bits);
  const ChainBlock eye_through = chain.Through(eye_bits, 5);
  for (std::size_t k = 0; k < eye_bits.size(); k += 37)
    EXPECT_NEAR(wave.clean[k * kPointsPerBit] + block.sigma * wave.unit_noise[k * kPointsPerBit],
                eye_through.noisy[k], 1e-12);
}

TEST(EyeDiagramTest, TracesCrossTheSampleLevelsAtTheCentre) {
  const EyeDiagram eye = MakeEyeDiagram(IdealChain(kPr4, 1e-3), 3, 2000);
  ASSERT_EQ(eye.points_per_trace, 21);
  EXPECT_EQ(eye.traces(), 2000u - 2u);
  std::set<long> centre_levels;
  for (std::size_t t = 0; t < eye.traces(); ++t)
    centre_levels.insert(std::lround(eye.values[t * 21 + 10] * 10.0));
  // A near-noiseless PR4 eye: at the sampling instant every trace sits on -1, 0 or +1.
  EXPECT_EQ(centre_levels, (std::set<long>{-10, 0, 10}));
  EXPECT_THROW((void)MakeEyeDiagram(IdealChain(kPr4, 0.3), 3, 2), InputError);
  EXPECT_THROW((void)MakeEyeDiagram(IdealChain(kPr4, 0.3), 3, 100, 10, 3), InputError);
}

// Trace k runs from tau = k - 1 to k + 1; with the noise negligible it follows the block's exact waveform
// (the eye's sinc sum is cut 128 bits out, which a target with a null at DC hardly notices).
TEST(EyeDiagramTest, TracesFollowTheWaveform) {
  constexpr std::size_t kEyeBits = 600;
  const EyeDiagram eye = MakeEyeDiagram(IdealChain(kPr4, 1e-15), 4, kEyeBits);
  std::vector<std::uint8_t> data(kEyeBits);
  RandomBits(4, 0, 0, data);
  const std::vector<double> wave = ReadbackWaveform(kPr4, WrittenBits(kPr4, data));
  ASSERT_EQ(eye.traces(), kEyeBits - 2);
  for (std::size_t t = 0; t < eye.traces(); ++t)
    for (std::size_t q = 0; q < 21; ++q)
      ASSERT_NEAR(eye.values[t * 21 + q], wave[t * kPointsPerBit + q], 0.01)
          << "trace " << t << " point " << q;
}

TEST(MagnitudeResponseTest, MatchesClosedForms) {
  struct Case {
    Target target;
    double (*magnitude)(double f);
  };
  // 1 - D^n has |H| = 2 |sin(pi n f)|; EPR4 = (1 - D)(1 + D)^2 adds |2 cos(pi f)|^2.
  const Case cases[] = {
      {Dicode(), [](double f) { return 2.0 * std::abs(std::sin(std::numbers::pi * f)); }},
      {Pr4(), [](double f) { return 2.0 * std::abs(std::sin(2.0 * std::numbers::pi * f)); }},
      {Epr4(),
       [](double f) {
         return 2.0 * std::abs(std::sin(2.0 * std::numbers::pi * f)) * 2.0 *
                std::abs(std::cos(std::numbers::pi * f));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name);
    const std::vector<double> response = MagnitudeResponse(c.target, 11);
    ASSERT_EQ(response.size(), 11u);
    for (int p = 0; p < 11; ++p)
      EXPECT_NEAR(response[static_cast<std::size_t>(p)], c.magnitude(0.05 * p), 1e-12);
  }
  EXPECT_THROW((void)MagnitudeResponse(Pr4(), 1), InputError);
}

}  // namespace
}  // namespace vorlund::lab
