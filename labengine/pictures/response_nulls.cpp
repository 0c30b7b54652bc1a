#include "labengine/pictures/response_nulls.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace vorlund::lab {
namespace {

constexpr int kSearchPoints = 4096;
constexpr int kMaxOrder = 8;
// Relative to the size each derivative could reach (sum |h_i| i^d), below which it counts as zero.
constexpr double kZeroShare = 1e-6;

// d^order/d omega^order of H = sum h_i e^{-j omega i}, and the largest magnitude that derivative can have.
std::complex<double> Derivative(const Target& target, double omega, int order, double* scale) {
  std::complex<double> sum = 0.0;
  double bound = 0.0;
  for (std::size_t i = 0; i < target.coefficients.size(); ++i) {
    const double h = static_cast<double>(target.coefficients[i]);
    const double weight = std::pow(static_cast<double>(i), order);
    sum += h * weight * std::pow(std::complex<double>(0.0, -1.0), order) *
           std::polar(1.0, -omega * static_cast<double>(i));
    bound += std::abs(h) * weight;
  }
  *scale = bound;
  return sum;
}

// How many derivatives, from the 0th, vanish at omega: 0 where H itself does not.
int OrderAt(const Target& target, double omega) {
  int order = 0;
  double scale = 0.0;
  while (order < kMaxOrder &&
         std::abs(Derivative(target, omega, order, &scale)) <= kZeroShare * (scale + 1e-300))
    ++order;
  return order;
}

double Magnitude(const Target& target, double f) {
  double scale = 0.0;
  return std::abs(Derivative(target, 2.0 * std::numbers::pi * f, 0, &scale));
}

// The minimum of |H| between a and b by golden-section search: |H| is unimodal that close to a null.
double Refine(const Target& target, double a, double b) {
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  for (int i = 0; i < 80 && b - a > 1e-14; ++i) {
    const double c = b - ratio * (b - a);
    const double d = a + ratio * (b - a);
    if (Magnitude(target, c) < Magnitude(target, d))
      b = d;
    else
      a = c;
  }
  return 0.5 * (a + b);
}

}  // namespace

std::vector<SpectrumNull> SpectrumNulls(const Target& target) {
  std::vector<SpectrumNull> nulls;
  if (const int order = OrderAt(target, 0.0); order > 0) nulls.push_back({0.0, order});
  const double step = 0.5 / kSearchPoints;
  for (int p = 1; p < kSearchPoints; ++p) {
    const double f = p * step;
    const double here = Magnitude(target, f);
    if (here > Magnitude(target, f - step) || here > Magnitude(target, f + step)) continue;
    const double at = Refine(target, f - step, f + step);
    const int order = OrderAt(target, 2.0 * std::numbers::pi * at);
    const bool repeat = !nulls.empty() && at - nulls.back().frequency < 2.0 * step;
    if (order > 0 && !repeat) nulls.push_back({at, order});
  }
  if (const int order = OrderAt(target, std::numbers::pi); order > 0) {
    if (!nulls.empty() && 0.5 - nulls.back().frequency < 2.0 * step) nulls.pop_back();
    nulls.push_back({0.5, order});
  }
  return nulls;
}

std::vector<double> MagnitudeDb(std::span<const double> magnitude, double floor_db) {
  std::vector<double> db(magnitude.size());
  std::transform(magnitude.begin(), magnitude.end(), db.begin(), [floor_db](double m) {
    return m > 0.0 ? std::max(20.0 * std::log10(m), floor_db) : floor_db;
  });
  return db;
}

}  // namespace vorlund::lab
