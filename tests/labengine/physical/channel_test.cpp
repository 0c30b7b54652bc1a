#include "labengine/physical/channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "labengine/errors.h"
#include "labengine/physical/channel_kernels.h"
#include "labengine/random/random.h"

namespace vorlund::lab {
namespace {

std::vector<std::uint8_t> Bits(std::size_t count, std::uint64_t seed) {
  std::vector<std::uint8_t> bits(count);
  RandomBits(seed, 7, 0, bits);
  return bits;
}

TEST(PhysicalChannelTest, WithoutJitterOrNoiseTheSamplesAreTheTransitionsPulses) {
  // The model's own sum over transitions b_k p(n - k), |n - k| <= span, and the symbol response's sum over
  // x = 2c - 1; written blocks shorter than, as long as and longer than the samples plus the span, the last
  // level holding past a short one.
  const PhysicalChannel channel({.density = 2.5, .jitter = 0.0, .head_snr_db = HUGE_VAL});
  const auto q = channel.SymbolResponse();
  for (const std::size_t written_bits : {std::size_t{250}, std::size_t{332}, std::size_t{400}}) {
    SCOPED_TRACE(written_bits);
    auto written = Bits(written_bits, 3);
    written.back() = 1;  // a level that must hold, not fall back to zero, past a short block
    std::vector<double> received(300);
    channel.Readback(written, 1, 0, received);
    const auto level = [&](std::int64_t k) {
      if (k < 0) return 0;
      return int{written[std::min(static_cast<std::size_t>(k), written.size() - 1)]};
    };
    for (std::size_t n = 0; n < received.size(); ++n) {
      const auto at = static_cast<std::int64_t>(n);
      double transitions = 0.0;
      for (std::int64_t k = at - kPulseSpan; k <= at + kPulseSpan; ++k)
        transitions += (level(k) - level(k - 1)) * channel.pulse()(static_cast<double>(at - k));
      double symbols = 0.0;
      for (int m = -kPulseSpan; m <= kPulseSpan + 1; ++m)
        symbols += q[static_cast<std::size_t>(m + kPulseSpan)] * (2.0 * level(at - m) - 1.0);
      ASSERT_NEAR(received[n], transitions, 1e-12) << n;
      ASSERT_NEAR(received[n], symbols, 1e-12) << n;
    }
  }
}

TEST(PhysicalChannelTest, AnIsolatedTransitionIsThePulseAtItsJitteredTime) {
  // One transition at bit 40: its jitter is the jitter stream's first normal times sigma_j.
  const PhysicalParameters parameters{.density = 1.5, .jitter = 0.2, .head_snr_db = HUGE_VAL};
  const PhysicalChannel channel(parameters);
  std::vector<std::uint8_t> written(100, 0);
  for (std::size_t k = 40; k < written.size(); ++k) written[k] = 1;
  std::vector<double> received(100);
  channel.Readback(written, 5, 9, received);
  const double delta = parameters.jitter * NormalSequence(5, 9, 0, kJitterStream).Next();
  ASSERT_NE(delta, 0.0);
  // Exact near the transition; beyond, within what the series may leave out.
  const double a = parameters.density / 2.0;
  const double series = SeriesBound(a, std::exp(-std::numbers::pi * parameters.density / 2.0), kPulseSpan);
  ASSERT_LT(std::abs(delta), kSeriesJitter);
  for (int n = 0; n < 100; ++n) {
    const double expected = std::abs(n - 40) <= kPulseSpan ? channel.pulse()(n - 40 - delta) : 0.0;
    const double tolerance = std::abs(n - 40) <= kExactOffsets ? 1e-14 : series + 1e-14;
    EXPECT_NEAR(received[static_cast<std::size_t>(n)], expected, tolerance) << n;
  }
}

TEST(PhysicalChannelTest, WithJitterEverySampleHasEveryTransitionWithinTheSpan) {
  // The model's sum b_k p(n - k - Delta_k) over |n - k| <= span, with Delta_k drawn transition by transition;
  // blocks as long as and longer than the samples plus the span, whose transitions past the last sample
  // still reach the samples before it.
  const PhysicalParameters parameters{.density = 2.5, .jitter = 0.1, .head_snr_db = HUGE_VAL};
  const PhysicalChannel channel(parameters);
  const double a = parameters.density / 2.0;
  const double series = SeriesBound(a, std::exp(-std::numbers::pi * parameters.density / 2.0), kPulseSpan);
  for (const std::size_t written_bits : {std::size_t{300}, std::size_t{332}, std::size_t{400}}) {
    SCOPED_TRACE(written_bits);
    const auto written = Bits(written_bits, 5);
    std::vector<double> received(300);
    channel.Readback(written, 2, 6, received);
    struct Transition {
      std::int64_t at;
      int sign;
      double delta;
    };
    std::vector<Transition> transitions;
    NormalSequence jitter(2, 6, 0, kJitterStream);
    for (std::size_t k = 0; k < written.size(); ++k)
      if (const int b = int{written[k]} - (k == 0 ? 0 : int{written[k - 1]}); b != 0)
        transitions.push_back({static_cast<std::int64_t>(k), b, parameters.jitter * jitter.Next()});
    for (std::size_t n = 0; n < received.size(); ++n) {
      const auto at = static_cast<std::int64_t>(n);
      double expected = 0.0;
      double tolerance = 1e-13;
      for (const Transition& t : transitions) {
        if (std::abs(at - t.at) > kPulseSpan) continue;
        expected += t.sign * channel.pulse()(static_cast<double>(at - t.at) - t.delta);
        if (std::abs(at - t.at) > kExactOffsets) tolerance += series;
      }
      ASSERT_NEAR(received[n], expected, tolerance) << n;
    }
  }
}

TEST(PhysicalChannelTest, NoiseVarianceIsN0OverTwoWithEtFromTheHeadSnr) {
  const PhysicalParameters parameters{.density = 2.0, .jitter = 0.05, .head_snr_db = 18.0};
  const PhysicalChannel noisy(parameters);
  const PhysicalChannel clean({.density = 2.0, .jitter = 0.05, .head_snr_db = HUGE_VAL});
  const auto written = Bits(200'000, 11);
  std::vector<double> a(written.size());
  std::vector<double> b(written.size());
  noisy.Readback(written, 2, 4, a);
  clean.Readback(written, 2, 4, b);
  double sum = 0.0;
  for (std::size_t n = 0; n < a.size(); ++n) sum += (a[n] - b[n]) * (a[n] - b[n]);
  const double variance = sum / static_cast<double>(a.size());
  const double expected = std::numbers::pi * 2.0 / 4.0 * std::pow(10.0, -1.8) / 2.0;  // Et / SNR / 2
  EXPECT_NEAR(noisy.sigma() * noisy.sigma(), expected, 1e-15);
  // The sample variance's standard deviation is variance * sqrt(2 / n).
  EXPECT_NEAR(variance, expected, 5.0 * expected * std::sqrt(2.0 / static_cast<double>(a.size())));
}

TEST(PhysicalChannelTest, SamplesAreAFunctionOfSeedAndChunk) {
  const PhysicalChannel channel({.density = 2.0, .jitter = 0.1, .head_snr_db = 20.0});
  const auto written = Bits(500, 1);
  std::vector<double> first(500), again(500), other(500);
  channel.Readback(written, 3, 1, first);
  channel.Readback(written, 3, 1, again);
  channel.Readback(written, 3, 2, other);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

TEST(PhysicalChannelTest, RefusesParametersNamingTheProblem) {
  struct Case {
    PhysicalParameters parameters;
    const char* named;
  };
  const Case cases[] = {
      {{.density = 0.0}, "density"},
      {{.density = std::nan("")}, "density"},
      {{.density = 1.0, .jitter = -0.01}, "jitter"},
      {{.density = 1.0, .jitter = std::nan("")}, "jitter"},
      {{.density = 1.0, .jitter = 0.6}, "jitter"},
      {{.density = 1.0, .jitter = 0.0, .head_snr_db = std::nan("")}, "SNR"},
      {{.density = 1.0, .jitter = 0.0, .head_snr_db = -HUGE_VAL}, "SNR"},
  };
  for (const Case& c : cases) {
    try {
      PhysicalChannel{c.parameters};
      ADD_FAILURE() << "accepted a case naming " << c.named;
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace vorlund::lab
