/*
 * Evaluates the channel's transition pulse, band-limited and unfiltered, from the density alone;
 * the class computes its constants once so that each sample costs little.
 */
#include "labengine/physical/pulse.h"

#include <cmath>
#include <numbers>
#include <string>

#include "labengine/errors.h"

namespace vorlund::lab {

void CheckDensity(double density) {
  // NaN would pass both comparisons below, so it is caught first.
  if (std::isnan(density)) throw InputError("the density is not a number");
  if (density <= 0.0) throw InputError("the density must be positive");
  if (density < kMinDensity || density > kMaxDensity)
    throw InputError("the density " + std::to_string(density) + " is outside " + std::to_string(kMinDensity) +
                     " .. " + std::to_string(kMaxDensity));
}

LorentzianPulse::LorentzianPulse(double density) : density_(density) {
  CheckDensity(density);
  half_width_ = density / 2.0;
  tail_ = std::exp(-std::numbers::pi * density / 2.0);
}

double LorentzianPulse::operator()(double t) const {
  const double a = half_width_;
  const double phase = std::numbers::pi * t;
  // The half width is positive for a checked density, so the denominator cannot vanish, even at t
  // = 0.
  return (a * a * (1.0 - tail_ * std::cos(phase)) + a * t * tail_ * std::sin(phase)) / (a * a + t * t);
}

double LorentzianPulse::TransitionEnergy() const {
  return std::numbers::pi * density_ / 4.0;
}

double LorentzianTransition(double density, double t) {
  // At t = density / 2, x is 1 and the response 0.5, which makes the density the full width at
  // half height.
  const double x = 2.0 * t / density;
  return 1.0 / (1.0 + x * x);
}

}  // namespace vorlund::lab
