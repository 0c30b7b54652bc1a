#include "labengine/pictures/levels.h"

#include <algorithm>
#include <cmath>

#include "labengine/detect/detectors.h"

namespace vorlund::lab {

std::vector<double> NoiselessLevels(const Trellis& trellis) {
  std::vector<double> levels(trellis.levels().begin(), trellis.levels().end());
  std::sort(levels.begin(), levels.end());
  // Sums that differ only by rounding are one level.
  levels.erase(std::unique(levels.begin(), levels.end(),
                           [](double a, double b) { return std::abs(a - b) <= 1e-9 * (1.0 + std::abs(a)); }),
               levels.end());
  return levels;
}

std::vector<double> SlicerThresholds(const Trellis& trellis) {
  if (VariantRefusal(trellis.target(), {DetectorKind::kThreshold, trellis.precoder()})) return {};
  const std::vector<double> levels = NoiselessLevels(trellis);
  std::vector<double> thresholds;
  for (std::size_t i = 1; i < levels.size(); ++i) thresholds.push_back(0.5 * (levels[i - 1] + levels[i]));
  return thresholds;
}

}  // namespace vorlund::lab
