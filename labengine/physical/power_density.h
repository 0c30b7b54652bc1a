#pragma once

#include <span>
#include <vector>

namespace vorlund::lab {

// The power density of white samples of `variance` through the filter `response` (h_0 first), two-sided,
// at `points` frequencies evenly from 0 to 1/(2T) (T = 1): variance |sum_m h_m e^(-j 2 pi f m)|^2. Its
// integral over -1/2 .. 1/2 is variance sum_m h_m^2 (Parseval). Fewer than two points give none.
std::vector<double> PowerDensity(std::span<const double> response, double variance, int points);

}  // namespace vorlund::lab
