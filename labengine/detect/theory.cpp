#include "labengine/detect/theory.h"

#include <boost/math/distributions/beta.hpp>
#include <cmath>
#include <string>

#include "labengine/errors.h"

namespace vorlund::lab {

double GaussianQ(double x) {
  return 0.5 * std::erfc(x / std::sqrt(2.0));
}

double ThresholdBerExact(const Target& target, double sigma) {
  const std::vector<double>& h = target.coefficients;
  if (h != std::vector<double>{1, -1} && h != std::vector<double>{1, 0, -1})
    throw InputError("the threshold detector's exact BER is known for dicode and PR4 only, not for " +
                     target.name);
  return 1.5 * GaussianQ(0.5 / sigma) - 0.5 * GaussianQ(1.5 / sigma);
}

double DominantEventBer(const DistanceResult& distance, Precoder precoder, double sigma) {
  return distance.Cost(precoder).multiplicity *
         GaussianQ(std::sqrt(distance.squared_minimum) / (2.0 * sigma));
}

Interval ClopperPearson(std::uint64_t errors, std::uint64_t bits, double confidence) {
  if (bits == 0) throw InputError("a confidence interval needs at least one bit");
  if (errors > bits)
    throw InputError("more errors (" + std::to_string(errors) + ") than bits (" + std::to_string(bits) + ")");
  if (!(confidence > 0.0 && confidence < 1.0))
    throw InputError("a confidence level lies strictly between 0 and 1");
  const double alpha = 1.0 - confidence;
  const auto k = static_cast<double>(errors);
  const auto n = static_cast<double>(bits);
  Interval interval;
  if (errors > 0)
    interval.lower = boost::math::quantile(boost::math::beta_distribution<double>(k, n - k + 1.0), alpha / 2);
  if (errors < bits)
    interval.upper =
        boost::math::quantile(boost::math::beta_distribution<double>(k + 1.0, n - k), 1.0 - alpha / 2);
  return interval;
}

}  // namespace vorlund::lab
