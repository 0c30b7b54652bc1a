#include "labengine/physical/lms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "labengine/errors.h"
#include "labengine/physical/design.h"
#include "labengine/random/random.h"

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

// The design's bound 2 / (L E[r^2]) against the power of the samples themselves.
TEST(LmsTest, StepBoundIsTwoOverTapsTimesSamplePower) {
  for (const double jitter : {0.0, 0.1}) {
    const PhysicalParameters channel{.density = 2.0, .jitter = jitter};
    const Design design = DesignEqualizer({.channel = channel,
                                           .equalizer_taps = 15,
                                           .target = ParseTargetChoice("pr4"),
                                           .delay = std::nullopt});
    std::vector<std::uint8_t> written(400'000);
    RandomBits(3, 0, 0, written);
    std::vector<double> samples(written.size());
    PhysicalChannel(channel).Readback(written, 3, 0, samples);
    double power = 0.0;
    for (const double r : samples) power += r * r / static_cast<double>(samples.size());
    EXPECT_NEAR(design.lms_step_bound, 2.0 / (15.0 * power), 0.02 * design.lms_step_bound)
        << "jitter " << jitter;
  }
}

// Well below the bound the curve settles near the MMSE; past it the run stops at the first window that
// passed ten times the target's power, keeping only the finite windows before it.
TEST(LmsTest, StepsPastTheBoundAreReportedAsDiverging) {
  const PhysicalParameters channel{.density = 2.0};
  const Design design = DesignEqualizer(
      {.channel = channel, .equalizer_taps = 21, .target = ParseTargetChoice("pr4"), .delay = std::nullopt});
  const double power = 2.0;  // PR4's 1 + 1
  const struct Case {
    double of_bound;
    bool diverges;
  } cases[] = {{0.02, false}, {0.3, false}, {1.2, true}, {3.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.of_bound);
    const LmsTrace trace = AdaptLms(PhysicalChannel(channel), design.target,
                                    {.taps = 21,
                                     .delay = design.delay,
                                     .step = c.of_bound * design.lms_step_bound,
                                     .symbols = 100'000,
                                     .window = 500,
                                     .seed = 1});
    EXPECT_EQ(trace.diverged, c.diverges);
    for (const double e : trace.squared_error) EXPECT_LE(e, kLmsDivergedFactor * power);
    if (c.diverges) {
      EXPECT_LT(trace.squared_error.size(), 200u);
    } else {
      ASSERT_EQ(trace.squared_error.size(), 200u);
      EXPECT_LT(trace.squared_error.back(), 2.0 * design.mse);
    }
  }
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
