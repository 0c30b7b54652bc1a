#include "labengine/physical/channel_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "labengine/physical/pulse.h"
#include "labengine/random/random.h"
#include "tests/labengine/every_target.h"

namespace vorlund::lab {
namespace {

TEST(SinCosPiTest, IsTheLibrarysWithinRounding) {
  for (const double t : {-7.3, -3.5, -2.51, -0.5, -1e-9, 0.0, 0.03, 0.25, 0.49, 0.5, 1.0, 1.5, 2.49, 6.75}) {
    SCOPED_TRACE(t);
    double sine = 0.0;
    double cosine = 0.0;
    SinCosPi(t, sine, cosine);
    EXPECT_NEAR(sine, std::sin(std::numbers::pi * t), 4e-16 * (1.0 + std::abs(t)));
    EXPECT_NEAR(cosine, std::cos(std::numbers::pi * t), 4e-16 * (1.0 + std::abs(t)));
  }
}

// A pulse over a span of 32, as the channel builds it.
struct Pulse {
  static constexpr int kSpan = 32;
  std::vector<double> terms;
  JitteredPulse pulse;
  explicit Pulse(double density) {
    const double a = density / 2.0;
    terms = SeriesTerms(a, kSpan);
    pulse = {.span = kSpan,
             .a2 = a * a,
             .a = a,
             .tail = std::exp(-std::numbers::pi * density / 2.0),
             .terms = terms.data()};
  }
};

// The plain loop the kernel stands for, exact at every offset: each transition in order, its span scattered
// into the block.
std::vector<double> PlainTransitions(const JitteredPulse& p, double jitter,
                                     const std::vector<std::uint8_t>& written, std::size_t transitions_end,
                                     std::size_t samples) {
  NormalSequence normals(9, 4, 0, kJitterStream);
  std::vector<double> out(samples, 0.0);
  std::uint8_t previous = 0;
  for (std::size_t k = 0; k < transitions_end; ++k) {
    if (written[k] == previous) continue;
    previous = written[k];
    const double b = previous ? 1.0 : -1.0;
    const double delta = jitter * normals.Next();
    const auto span = static_cast<std::size_t>(p.span);
    for (std::size_t n = k < span ? 0 : k - span; n <= std::min(k + span, samples - 1); ++n) {
      const double t = static_cast<double>(n) - static_cast<double>(k) - delta;
      const double phase = std::numbers::pi * t;
      out[n] +=
          b * (p.a2 * (1.0 - p.tail * std::cos(phase)) + p.a * t * p.tail * std::sin(phase)) / (p.a2 + t * t);
    }
  }
  return out;
}

// The model the kernel computes, a sample at a time in the order its vector lanes do: exact within
// kExactOffsets (or for a transition jittered past kSeriesJitter), R's series beyond.
std::vector<double> ModelTransitions(const JitteredPulse& p, double jitter,
                                     const std::vector<std::uint8_t>& written, std::size_t transitions_end,
                                     std::size_t samples) {
  NormalSequence normals(9, 4, 0, kJitterStream);
  std::vector<double> out(samples, 0.0);
  const auto table = static_cast<std::ptrdiff_t>(2 * (p.span + kSeriesPad) + 1);
  const double* term0 = p.terms + p.span + kSeriesPad;
  std::uint8_t previous = 0;
  for (std::size_t k = 0; k < transitions_end; ++k) {
    if (written[k] == previous) continue;
    previous = written[k];
    const double b = previous ? 1.0 : -1.0;
    const double delta = jitter * normals.Next();
    double sine = 0.0;
    double cosine = 0.0;
    SinCosPi(delta, sine, cosine);
    const double even_cos = p.a2 * p.tail * cosine;
    const double even_sin = p.a * p.tail * sine;
    for (std::ptrdiff_t m = -p.span; m <= p.span; ++m) {
      const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(k) + m;
      if (n < 0 || n >= static_cast<std::ptrdiff_t>(samples)) continue;
      const double u = static_cast<double>(m) - delta;
      const double shape = b * (p.a2 - ((m & 1) ? -1.0 : 1.0) * (even_sin * u + even_cos));
      double& sample = out[static_cast<std::size_t>(n)];
      if (std::abs(delta) > kSeriesJitter || std::abs(m) <= kExactOffsets)
        sample += shape / (u * u + p.a2);
      else
        sample += shape * ((term0[m + 2 * table] * delta + term0[m + table]) * delta + term0[m]);
    }
  }
  return out;
}

struct KernelCase {
  double density;
  std::size_t written;
  std::size_t samples;
  double jitter;
};

class ChannelKernels : public testing::OnEveryTarget<KernelCase> {};

TEST_P(ChannelKernels, AreThePlainLoopsWithinTheSeriesBound) {
  const KernelCase& c = the_case();
  std::vector<std::uint8_t> written(c.written);
  RandomBits(3, 1, 0, written);
  const Pulse pulse(c.density);
  const std::size_t transitions_end = std::min(c.written, c.samples + Pulse::kSpan);
  std::vector<double> out(c.samples);
  NormalSequence normals(9, 4, 0, kJitterStream);
  AddJitteredTransitions(pulse.pulse, c.jitter, written, transitions_end, normals, out);
  const std::vector<double> plain =
      PlainTransitions(pulse.pulse, c.jitter, written, transitions_end, c.samples);
  // Without jitter the series is R(m) itself: only rounding is left.
  const double bound = c.jitter == 0.0 ? 0.0 : SeriesBound(pulse.pulse.a, pulse.pulse.tail, Pulse::kSpan);
  for (std::size_t n = 0; n < out.size(); ++n) ASSERT_NEAR(out[n], plain[n], bound + 1e-13) << n;
  // To the bit on every instruction set, so a sweep's shards agree wherever they run.
  const std::vector<double> model =
      ModelTransitions(pulse.pulse, c.jitter, written, transitions_end, c.samples);
  for (std::size_t n = 0; n < out.size(); ++n) ASSERT_EQ(out[n], model[n]) << n;

  // The equalizer, its delay both inside and past its span.
  std::vector<double> taps(21);
  for (std::size_t i = 0; i < taps.size(); ++i) taps[i] = std::sin(0.7 * static_cast<double>(i + 1));
  for (const std::size_t delay : {std::size_t{0}, std::size_t{9}, std::size_t{30}}) {
    if (delay > out.size()) continue;
    std::vector<double> equalized(out.size() - delay);
    Equalize(taps, out, delay, equalized);
    for (std::size_t k = 0; k < equalized.size(); ++k) {
      const std::size_t n = k + delay;
      double z = 0.0;
      for (std::size_t i = 0; i < taps.size() && i <= n; ++i) z += taps[i] * out[n - i];
      ASSERT_EQ(equalized[k], z) << "delay " << delay << ", sample " << k;
    }
  }
}

// Blocks longer and shorter than the span on both sides, one shorter than the span itself; the extreme
// densities; jitter from none to the most allowed, where transitions past kSeriesJitter are exact throughout.
INSTANTIATE_TEST_SUITE_P(Blocks, ChannelKernels,
                         testing::OnEveryTargetWith(::testing::Values(
                             KernelCase{2.5, 700, 600, 0.08}, KernelCase{2.5, 700, 700, 0.5},
                             KernelCase{2.5, 40, 25, 0.2}, KernelCase{2.5, 300, 300, 0.0},
                             KernelCase{kMinDensity, 900, 800, 0.5}, KernelCase{kMinDensity, 900, 800, 0.05},
                             KernelCase{kMaxDensity, 900, 800, 0.5}, KernelCase{kMaxDensity, 900, 800, 0.05},
                             KernelCase{1.0, 900, 801, 0.3})),
                         testing::TargetCaseName());

// The bound is what the model states: far below the 0.3 % of the peak that the span leaves out at Dc = 3.
TEST(SeriesBoundTest, StaysWithinItsStatedShareOfThePeak) {
  const struct {
    double density;
    double most;  // of the peak 1 - E
  } cases[] = {{kMinDensity, 6e-5}, {1.0, 3e-5}, {2.5, 2.4e-5}, {3.0, 3e-5}, {kMaxDensity, 1.6e-4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.density);
    const double tail = std::exp(-std::numbers::pi * c.density / 2.0);
    EXPECT_LT(SeriesBound(c.density / 2.0, tail, 32), c.most * (1.0 - tail));
  }
}

}  // namespace
}  // namespace vorlund::lab
