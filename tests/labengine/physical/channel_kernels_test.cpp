#include "labengine/physical/channel_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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

// The pulse of Dc = 2.5 over a span of 32, as the channel builds it.
struct Pulse {
  static constexpr int kSpan = 32;
  std::vector<double> offsets;
  std::vector<double> signs;
  JitteredPulse pulse;
  Pulse() {
    for (int m = -kSpan; m <= kSpan; ++m) {
      offsets.push_back(m);
      signs.push_back((m & 1) ? -1.0 : 1.0);
    }
    const double a = 1.25;
    pulse = {.span = kSpan,
             .a2 = a * a,
             .a = a,
             .tail = std::exp(-std::numbers::pi * 2.5 / 2.0),
             .offsets = offsets.data(),
             .signs = signs.data()};
  }
};

// The plain loop the kernel stands for: each transition in order, its span scattered into the block.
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
    double sine = 0.0;
    double cosine = 0.0;
    SinCosPi(delta, sine, cosine);
    const double even_cos = p.a2 * p.tail * cosine;
    const double even_sin = p.a * p.tail * sine;
    const auto span = static_cast<std::size_t>(p.span);
    for (std::size_t n = k < span ? 0 : k - span; n <= std::min(k + span, samples - 1); ++n) {
      const std::size_t i = n + span - k;
      const double u = p.offsets[i] - delta;
      out[n] += b * (p.a2 - p.signs[i] * (even_cos + even_sin * u)) / (p.a2 + u * u);
    }
  }
  return out;
}

struct KernelCase {
  std::size_t written;
  std::size_t samples;
  double jitter;
};

class ChannelKernels : public testing::OnEveryTarget<KernelCase> {};

TEST_P(ChannelKernels, AreThePlainLoopsBitForBit) {
  const KernelCase& c = the_case();
  std::vector<std::uint8_t> written(c.written);
  RandomBits(3, 1, 0, written);
  const Pulse pulse;
  const std::size_t transitions_end = std::min(c.written, c.samples + Pulse::kSpan);
  std::vector<double> out(c.samples);
  NormalSequence normals(9, 4, 0, kJitterStream);
  AddJitteredTransitions(pulse.pulse, c.jitter, written, transitions_end, normals, out);
  const std::vector<double> plain =
      PlainTransitions(pulse.pulse, c.jitter, written, transitions_end, c.samples);
  for (std::size_t n = 0; n < out.size(); ++n) ASSERT_EQ(out[n], plain[n]) << n;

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

// Blocks longer and shorter than the span on both sides, one shorter than the span itself.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ChannelKernels,
    testing::OnEveryTargetWith(::testing::Values(KernelCase{700, 600, 0.08}, KernelCase{700, 700, 0.5},
                                                 KernelCase{40, 25, 0.2}, KernelCase{300, 300, 0.0})),
    testing::TargetCaseName());

}  // namespace
}  // namespace vorlund::lab
