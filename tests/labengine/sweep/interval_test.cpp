#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "labengine/detect/theory.h"
#include "labengine/errors.h"
#include "labengine/sweep/sweep.h"

namespace vorlund::lab {
namespace {

struct Coverage {
  int held = 0;                // intervals holding the BER pooled over every seed
  double width_to_spread = 0;  // median interval width / the seeds' own 95 % spread
};

// 40 seeds of one point at a fixed bit count.
std::vector<PointResult> Seeds(const Target& target, double snr_db, std::uint64_t bits) {
  std::vector<PointResult> points;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SweepParameters p;
    p.target = target;
    p.snr_db = {snr_db};
    p.variants = {{DetectorKind::kViterbi, Precoder::kTarget}};
    p.seed = seed;
    p.min_errors = std::numeric_limits<std::uint64_t>::max();
    p.max_bits = bits;
    points.push_back(RunSweep(p).points.front());
  }
  return points;
}

// How the seeds' intervals, each by `interval`, hold the BER pooled over all of them.
Coverage CoverageOf(const std::vector<PointResult>& points,
                    const std::function<Interval(const PointResult&)>& interval) {
  std::uint64_t all_bits = 0;
  std::uint64_t all_errors = 0;
  for (const PointResult& point : points) {
    all_bits += point.bits;
    all_errors += point.bit_errors;
  }
  const double pooled = static_cast<double>(all_errors) / static_cast<double>(all_bits);
  std::vector<double> bers;
  std::vector<double> widths;
  Coverage coverage;
  for (const PointResult& point : points) {
    const Interval i = interval(point);
    coverage.held += i.lower <= pooled && pooled <= i.upper ? 1 : 0;
    widths.push_back(i.upper - i.lower);
    bers.push_back(point.ber());
  }
  std::sort(bers.begin(), bers.end());
  std::sort(widths.begin(), widths.end());
  const std::size_t n = points.size();
  // The 2.5 % and 97.5 % quantiles, interpolated between neighbours.
  const auto quantile = [&](double q) {
    const double at = q * static_cast<double>(n - 1);
    const auto below = static_cast<std::size_t>(at);
    const double above = below + 1 < n ? bers[below + 1] : bers[below];
    return bers[below] + (above - bers[below]) * (at - static_cast<double>(below));
  };
  const double median_width = (widths[n / 2 - 1] + widths[n / 2]) / 2;
  coverage.width_to_spread = median_width / (quantile(0.975) - quantile(0.025));
  return coverage;
}

struct CoverageCase {
  Target target;
  double snr_db;
  std::uint64_t bits;
};

// The stated 95 % must hold where Viterbi errors come in long bursts (E2PR4) and in short ones (PR4):
// at least 34 of 40 intervals hold the pooled BER, and they are not bought by width. The fixture sees the
// fault it guards against: for E2PR4 the binomial interval, which counts each bit error as independent,
// is too narrow.
TEST(IntervalTest, EventIntervalHoldsItsCoverage) {
  const CoverageCase cases[] = {{E2pr4(), 9.0, 500'000}, {Pr4(), 14.0, 500'000}};
  for (const CoverageCase& c : cases) {
    SCOPED_TRACE(c.target.name);
    const std::vector<PointResult> seeds = Seeds(c.target, c.snr_db, c.bits);
    const Coverage coverage = CoverageOf(seeds, [](const PointResult& point) { return point.confidence(); });
    EXPECT_GE(coverage.held, 34);
    EXPECT_LE(coverage.width_to_spread, 2.0);
    if (c.target != E2pr4()) continue;
    const Coverage binomial = CoverageOf(
        seeds, [](const PointResult& point) { return ClopperPearson(point.bit_errors, point.bits); });
    EXPECT_LT(binomial.held, 34);
    EXPECT_LT(binomial.width_to_spread, 0.6);
  }
}

TEST(IntervalTest, EventIntervalIsBinomialForSingleErrorEventsAndWiderForBursts) {
  struct Case {
    std::uint64_t errors, bits, squares;
    double width_ratio;  // to Clopper-Pearson's width, about
  };
  // 100 errors in 100 single-bit events; in 25 events of 4 (design effect 4: width about 2x).
  const Case cases[] = {{100, 1'000'000, 100, 1.0}, {100, 1'000'000, 400, 2.0}, {0, 1'000, 0, 1.0}};
  for (const Case& c : cases) {
    const Interval binomial = ClopperPearson(c.errors, c.bits);
    const Interval events = EventClopperPearson(c.errors, c.bits, c.squares);
    EXPECT_NEAR((events.upper - events.lower) / (binomial.upper - binomial.lower), c.width_ratio,
                0.1 * c.width_ratio);
    EXPECT_LE(events.lower, static_cast<double>(c.errors) / static_cast<double>(c.bits));
    EXPECT_GE(events.upper, static_cast<double>(c.errors) / static_cast<double>(c.bits));
  }
  EXPECT_THROW((void)EventClopperPearson(10, 100, 9), InputError);
}

}  // namespace
}  // namespace vorlund::lab
