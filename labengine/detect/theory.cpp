/*
 * Turns a signal-to-noise ratio into predicted bit error rates and error counts into confidence
 * intervals. The predictions convert decibels to a noise sigma and evaluate Gaussian tails at
 * distances measured in that sigma. Both interval functions check their counts first and share one
 * beta-quantile routine, which takes real-valued counts because bursty errors are scaled down to
 * fractional ones.
 */
#include "labengine/detect/theory.h"

#include <boost/math/distributions/beta.hpp>
#include <cmath>
#include <string>

#include "labengine/errors.h"
#include "labengine/model/noise.h"

namespace vorlund::lab {

double GaussianQ(double x) {
  // Through erfc rather than 1 - erf, which would cancel to zero far out in the tail.
  return 0.5 * std::erfc(x / std::sqrt(2.0));
}

double ThresholdBerExact(const Target& target, double snr_db) {
  const std::vector<int>& h = target.coefficients;
  if (h != std::vector<int>{1, -1} && h != std::vector<int>{1, 0, -1})
    throw InputError("the threshold detector's exact BER is known for dicode and PR4 only, not for " +
                     target.name);
  const double sigma = SigmaFromSnrDb(snr_db);
  return 1.5 * GaussianQ(0.5 / sigma) - 0.5 * GaussianQ(1.5 / sigma);
}

double DominantEventBer(const DistanceResult& distance, double snr_db) {
  const double sigma = SigmaFromSnrDb(snr_db);
  // With a squared minimum of 4 and sigma 0.5 the argument is 2 / 1 = 2, so the result is the
  // multiplicity times Q(2), about 0.0228.
  return distance.multiplicity *
         GaussianQ(std::sqrt(static_cast<double>(distance.squared_minimum)) / (2.0 * sigma));
}

namespace {

// Clopper-Pearson's beta quantiles for k successes out of n trials, real-valued.
Interval BetaInterval(double k, double n, double confidence) {
  const double alpha = 1.0 - confidence;
  Interval interval;
  // At k = 0 the lower beta's first parameter would be 0, outside the distribution's domain, so
  // the bound keeps its default 0; at k = n the upper bound likewise keeps 1.
  if (k > 0.0)
    interval.lower = boost::math::quantile(boost::math::beta_distribution<double>(k, n - k + 1.0), alpha / 2);
  if (k < n)
    interval.upper =
        boost::math::quantile(boost::math::beta_distribution<double>(k + 1.0, n - k), 1.0 - alpha / 2);
  return interval;
}

void CheckCounts(std::uint64_t errors, std::uint64_t bits, double confidence) {
  if (bits == 0) throw InputError("a confidence interval needs at least one bit");
  if (errors > bits)
    throw InputError("more errors (" + std::to_string(errors) + ") than bits (" + std::to_string(bits) + ")");
  // Written as a negated range so that NaN is refused too.
  if (!(confidence > 0.0 && confidence < 1.0))
    throw InputError("a confidence level lies strictly between 0 and 1");
}

}  // namespace

Interval ClopperPearson(std::uint64_t errors, std::uint64_t bits, double confidence) {
  CheckCounts(errors, bits, confidence);
  return BetaInterval(static_cast<double>(errors), static_cast<double>(bits), confidence);
}

Interval EventClopperPearson(std::uint64_t errors, std::uint64_t bits, std::uint64_t event_error_squares,
                             double confidence) {
  CheckCounts(errors, bits, confidence);
  if (event_error_squares < errors)
    throw InputError("the squares of the events' bit errors (" + std::to_string(event_error_squares) +
                     ") add up to less than the errors (" + std::to_string(errors) + ")");
  // Without errors the design effect would be 0 / 0.
  if (errors == 0 || errors == bits) return ClopperPearson(errors, bits, confidence);
  // Twenty errors in ten events of two give squares of 40 and an effect of 2; in 1,000 bits that
  // counts as 10 out of 500, the same rate with a wider interval.
  const double design_effect = static_cast<double>(event_error_squares) / static_cast<double>(errors);
  return BetaInterval(static_cast<double>(errors) / design_effect, static_cast<double>(bits) / design_effect,
                      confidence);
}

}  // namespace vorlund::lab
