/*
 * Lists the distinct sums that a target's coefficients can form and puts a slicer threshold midway
 * between neighbouring ones.
 */
#include "labengine/pictures/levels.h"

#include <algorithm>
#include <cmath>

#include "labengine/detect/detectors.h"
#include "labengine/errors.h"

namespace vorlund::lab {

std::vector<double> NoiselessLevels(const Target& target) {
  std::vector<double> levels;
  const std::size_t taps = target.coefficients.size();
  // Bit i of the counter puts coefficient i in or out of the sum, so the work doubles with each
  // coefficient.
  for (std::size_t bits = 0; bits < (std::size_t{1} << taps); ++bits) {
    double sum = 0.0;
    for (std::size_t i = 0; i < taps; ++i)
      if ((bits >> i) & 1U) sum += static_cast<double>(target.coefficients[i]);
    levels.push_back(sum);
  }
  // The sort must come first, since unique merges only neighbours.
  std::sort(levels.begin(), levels.end());
  // Sums that differ only by rounding are one level.
  levels.erase(std::unique(levels.begin(), levels.end(),
                           [](double a, double b) { return std::abs(a - b) <= 1e-9 * (1.0 + std::abs(a)); }),
               levels.end());
  return levels;
}

std::vector<double> SlicerThresholds(const Target& target, bool precoder) {
  try {
    CheckVariant(target, {DetectorKind::kThreshold, precoder});
  } catch (const InputError&) {
    return {};
  }
  const std::vector<double> levels = NoiselessLevels(target);
  std::vector<double> thresholds;
  // Coefficients 1, 0, -1 give levels -1, 0, 1 and so thresholds -0.5 and 0.5; a single level
  // gives none.
  for (std::size_t i = 1; i < levels.size(); ++i) thresholds.push_back(0.5 * (levels[i - 1] + levels[i]));
  return thresholds;
}

}  // namespace vorlund::lab
