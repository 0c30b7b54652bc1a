#include "labengine/physical/lms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "labengine/errors.h"
#include "labengine/physical/design.h"

namespace vorlund::lab {
namespace {

double Distance(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

TEST(LmsTest, ConvergesToTheMmseTaps) {
  const PhysicalParameters channel{.density = 2.0, .jitter = 0.03, .head_snr_db = 22.0};
  const Design design = DesignEqualizer(
      {.channel = channel, .equalizer_taps = 11, .target = ParseTargetChoice("epr4"), .delay = std::nullopt});
  const LmsTrace trace = AdaptLms(
      PhysicalChannel(channel), design.target,
      {.taps = 11, .delay = design.delay, .step = 2e-3, .symbols = 400'000, .window = 20'000, .seed = 4});
  EXPECT_LT(Distance(trace.taps, design.equalizer),
            0.05 * Distance(design.equalizer, std::vector<double>(11)));
  // The learning curve falls from the target's power (zero taps) to near the MMSE.
  EXPECT_GT(trace.squared_error.front(), 3.0 * design.mse);
  EXPECT_LT(trace.squared_error.back(), 1.1 * design.mse);
}

TEST(LmsTest, EqualizedSamplesReachAReachableTarget) {
  // Noiseless and without jitter, sample n is sum_m q(m) x_{n-m} for m = -K .. K + 1, so with the target
  // g_j = q(j - K) the one-tap equalizer at tap K reaches it exactly: the error vanishes and the taps
  // become that impulse.
  const PhysicalChannel channel({.density = 1.0, .jitter = 0.0, .head_snr_db = HUGE_VAL});
  const LmsParameters parameters{
      .taps = kPulseSpan + 3, .delay = 0, .step = 0.05, .symbols = 200'000, .window = 10'000, .seed = 2};
  const LmsTrace trace = AdaptLms(channel, channel.SymbolResponse(), parameters);
  EXPECT_LT(trace.squared_error.back(), 1e-20);
  for (int i = 0; i < parameters.taps; ++i)
    EXPECT_NEAR(trace.taps[static_cast<std::size_t>(i)], i == kPulseSpan ? 1.0 : 0.0, 1e-9) << "tap " << i;
}

TEST(LmsTest, RefusesBadParameters) {
  const PhysicalChannel channel({});
  const std::vector<double> target{1.0, 0.0, -1.0};
  const LmsParameters cases[] = {{.taps = 0},   {.taps = 256}, {.taps = 5, .delay = 5},
                                 {.step = 0.0}, {.step = NAN}, {.symbols = 0},
                                 {.window = 0}};
  for (const LmsParameters& parameters : cases)
    EXPECT_THROW(AdaptLms(channel, target, parameters), InputError);
  EXPECT_THROW(AdaptLms(channel, {}, {}), InputError);
}

}  // namespace
}  // namespace vorlund::lab
