/*
 * Evaluates a filter's squared frequency response by a direct sum over its coefficients at each
 * frequency, so the work grows with points times coefficients.
 */
#include "labengine/physical/power_density.h"

#include <cmath>
#include <numbers>

namespace vorlund::lab {

std::vector<double> PowerDensity(std::span<const double> response, double variance, int points) {
  std::vector<double> density;
  // Also keeps the division by points - 1 below from being a division by zero.
  if (points < 2) return density;
  density.reserve(static_cast<std::size_t>(points));
  for (int k = 0; k < points; ++k) {
    // Both ends are included: 5 points give 0, pi/4, pi/2, 3 pi/4 and pi.
    const double omega = std::numbers::pi * k / (points - 1);  // 2 pi f for f = k / (2 (points - 1))
    double real = 0.0;
    double imaginary = 0.0;
    for (std::size_t m = 0; m < response.size(); ++m) {
      real += response[m] * std::cos(omega * static_cast<double>(m));
      imaginary -= response[m] * std::sin(omega * static_cast<double>(m));
    }
    density.push_back(variance * (real * real + imaginary * imaginary));
  }
  return density;
}

}  // namespace vorlund::lab
