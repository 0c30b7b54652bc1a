/*
 * Checks the closed forms and intervals that simulated error rates are judged by, then the
 * simulations themselves. ClopperPearson is held to binomial sums worked out here and GaussianQ to
 * known values. The last two tests run sweeps with fixed seeds and use 99 % ClopperPearson
 * intervals to compare the counted errors with ThresholdBerExact and DominantEventBer.
 */
#include "labengine/detect/theory.h"

#include <gtest/gtest.h>

#include <cmath>

#include "labengine/errors.h"
#include "labengine/sweep/sweep.h"

namespace vorlund::lab {
namespace {

// P(X <= k) for X ~ Binomial(n, p), summed term by term in long double.
long double BinomialCdf(std::uint64_t k, std::uint64_t n, double p) {
  long double term = std::pow(1.0L - p, static_cast<long double>(n));  // P(X = 0)
  long double total = term;
  for (std::uint64_t i = 1; i <= k; ++i) {
    // Ratio of neighbouring terms, which avoids factorials: for n = 20 and p = 0.5, P(X = 1) is 20
    // / 1 * 1 = 20 times P(X = 0). p must be below 1, or this divides by zero.
    term *= static_cast<long double>(n - i + 1) / i * p / (1.0L - p);
    total += term;
  }
  return total;
}

TEST(ClopperPearsonTest, EndsAreWhereTheBinomialTailsHoldHalfTheRest) {
  struct Case {
    std::uint64_t errors;
    std::uint64_t bits;
  };
  // Errors stay at 1 or more, so errors - 1 below cannot wrap around, and under bits, so the upper
  // end stays below 1.
  const Case cases[] = {{1, 20}, {3, 20}, {10, 20}, {19, 20}, {5, 1000}, {100, 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.errors) + " of " + std::to_string(c.bits));
    const Interval interval = ClopperPearson(c.errors, c.bits, 0.95);
    // P(X >= k | lower) = 0.025 and P(X <= k | upper) = 0.025.
    EXPECT_NEAR(static_cast<double>(1.0L - BinomialCdf(c.errors - 1, c.bits, interval.lower)), 0.025, 1e-9);
    EXPECT_NEAR(static_cast<double>(BinomialCdf(c.errors, c.bits, interval.upper)), 0.025, 1e-9);
  }
}

TEST(ClopperPearsonTest, NoErrorsOrAllErrorsHaveClosedForms) {
  // With no errors the upper end solves (1 - p)^50 = 0.025, about 0.071. With all bits wrong, p^50
  // = 0.025 gives the mirrored lower end, about 0.929.
  const Interval none = ClopperPearson(0, 50, 0.95);
  EXPECT_EQ(none.lower, 0.0);
  EXPECT_NEAR(none.upper, 1.0 - std::pow(0.025, 1.0 / 50), 1e-12);
  const Interval all = ClopperPearson(50, 50, 0.95);
  EXPECT_NEAR(all.lower, std::pow(0.025, 1.0 / 50), 1e-12);
  EXPECT_EQ(all.upper, 1.0);
}

TEST(ClopperPearsonTest, LargeCountsStayNarrowAndRefuseNonsense) {
  // The estimate is 1e-8, and 100 errors scatter by about sqrt(100) = 10, so the 95 % interval
  // reaches roughly 20 % to either side.
  const Interval wide = ClopperPearson(100, 10'000'000'000ull, 0.95);
  EXPECT_LT(wide.lower, 1e-8);
  EXPECT_GT(wide.upper, 1e-8);
  EXPECT_GT(wide.lower, 0.8e-8);
  EXPECT_LT(wide.upper, 1.25e-8);
  EXPECT_THROW((void)ClopperPearson(0, 0), InputError);
  EXPECT_THROW((void)ClopperPearson(5, 4), InputError);
  // Confidence 1 would leave nothing for the tails to hold.
  EXPECT_THROW((void)ClopperPearson(1, 4, 1.0), InputError);
}

TEST(TheoryTest, GaussianTailKnownValues) {
  EXPECT_DOUBLE_EQ(GaussianQ(0.0), 0.5);
  EXPECT_NEAR(GaussianQ(1.0), 0.15865525393145707, 1e-15);
  // The tolerance is far below the rounding error of 1 minus a value near 1, so the tail has to be
  // computed directly.
  EXPECT_NEAR(GaussianQ(5.0), 2.866515718791939e-07, 1e-20);
}

SweepParameters ThresholdSweep(const Target& target, double snr_db) {
  SweepParameters parameters;
  parameters.target = target;
  parameters.snr_db = {snr_db};
  parameters.variants = {{DetectorKind::kThreshold, Precoder::kTarget}};
  parameters.seed = 2026;
  parameters.min_errors = 2000;
  parameters.max_bits = 4'000'000;
  return parameters;
}

// The simulated threshold BER with the precoder lies inside its 99 % interval around the closed form.
TEST(TheoryTest, ThresholdSimulationMatchesTheExactBer) {
  struct Case {
    Target target;
    double snr_db;
  };
  const Case cases[] = {{Pr4(), 6.0}, {Pr4(), 10.0}, {Pr4(), 13.0}, {Dicode(), 9.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name + " at " + std::to_string(c.snr_db) + " dB");
    const SweepResult result = RunSweep(ThresholdSweep(c.target, c.snr_db));
    ASSERT_EQ(result.points.size(), 1u);
    const PointResult& point = result.points[0];
    // Uses the sigma reported with the point, so both sides refer to the same noise.
    const double exact = ThresholdBerExact(c.target, point.sigma);
    const Interval interval = ClopperPearson(point.bit_errors, point.bits, 0.99);
    EXPECT_LE(interval.lower, exact) << point.ber();
    EXPECT_GE(interval.upper, exact) << point.ber();
  }
  EXPECT_THROW((void)ThresholdBerExact(Epr4(), 0.3), InputError);
}

// The ratio of the Viterbi's simulated BER to multiplicity * Q(dmin / 2 sigma) climbs towards 1 as the
// SNR grows (below it, neighbouring events merge and the union of events overcounts): each step up is
// larger than both intervals, and at the top the ratio is within about 15 % of 1.
TEST(TheoryTest, ViterbiApproachesTheDominantEventApproximation) {
  const DistanceResult distance = MinimumDistance(Pr4());
  for (const Precoder precoder : {Precoder::kTarget, Precoder::kOff}) {
    SCOPED_TRACE(PrecoderName(precoder));
    SweepParameters parameters;
    parameters.target = Pr4();
    // Must ascend, since each ratio is compared with that of the SNR before it.
    parameters.snr_db = {7.0, 10.0, 14.0};
    parameters.variants = {{DetectorKind::kViterbi, precoder}};
    parameters.seed = 77;
    parameters.min_errors = 1000;
    parameters.max_bits = 20'000'000;
    const SweepResult result = RunSweep(parameters);
    ASSERT_EQ(result.points.size(), 3u);
    Interval previous{0.0, 0.0};
    for (const PointResult& point : result.points) {
      SCOPED_TRACE(std::to_string(point.snr_db) + " dB");
      const double approximation = DominantEventBer(distance, precoder, point.sigma);
      const Interval interval = ClopperPearson(point.bit_errors, point.bits, 0.99);
      const Interval ratio{interval.lower / approximation, interval.upper / approximation};
      // The whole interval must lie above the previous one, so chance scatter does not pass for a
      // climb. The first point only has to be above 0.
      EXPECT_GT(ratio.lower, previous.upper);
      EXPECT_LT(ratio.lower, 1.0);
      previous = ratio;
    }
    EXPECT_GT(previous.upper, 0.85);
  }
}

}  // namespace
}  // namespace vorlund::lab
