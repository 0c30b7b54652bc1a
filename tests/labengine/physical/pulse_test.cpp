/*
 * Checks the closed-form Lorentzian pulse against numerical integrals, so an algebra slip in a
 * formula cannot confirm itself. The transform test establishes the exponential spectrum that the
 * sample test then cuts off at f = 1/2 and integrates back to time. The energy test works on the
 * transition before that cut, and the last test covers the constructor's range.
 */
#include "labengine/physical/pulse.h"

#include <gtest/gtest.h>

#include <boost/math/quadrature/exp_sinh.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/quadrature/ooura_fourier_integrals.hpp>
#include <cmath>
#include <limits>
#include <numbers>

#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

constexpr double kDensities[] = {0.5, 1.0, 2.5, 5.0};

TEST(LorentzianPulseTest, TransitionEnergyIsPiPw50OverFour) {
  // Twice the integral of h^2 over t >= 0, by exp-sinh quadrature.
  boost::math::quadrature::exp_sinh<double> integrator;
  for (const double density : kDensities) {
    SCOPED_TRACE(density);
    const auto square = [density](double t) { return std::pow(LorentzianTransition(density, t), 2); };
    const double energy = 2.0 * integrator.integrate(square, 0.0, std::numeric_limits<double>::infinity());
    EXPECT_NEAR(LorentzianPulse(density).TransitionEnergy(), energy, 1e-10 * energy);
    // Ties the quadrature itself to the closed form, so the check above does not rest on the
    // integrator alone: density 1 gives about 0.785.
    EXPECT_NEAR(energy, std::numbers::pi * density / 4.0, 1e-10 * energy);
  }
}

TEST(LorentzianPulseTest, TransformOfTheTransitionIsTheExponentialTheDerivationUses) {
  // H(f) = 2 * integral over t >= 0 of h(t) cos(2 pi f t), by Ooura's cosine quadrature.
  boost::math::quadrature::ooura_fourier_cos<double> integrator;
  for (const double density : kDensities)
    for (const double f : {0.05, 0.2, 0.45}) {
      SCOPED_TRACE(testing::Message() << density << " " << f);
      const auto h = [density](double t) { return LorentzianTransition(density, t); };
      // Ooura's rule takes the angular frequency and returns the integral paired with an error
      // estimate, hence 2 pi f and .first.
      const double transform = 2.0 * integrator.integrate(h, 2.0 * std::numbers::pi * f).first;
      const double a = density / 2.0;
      EXPECT_NEAR(transform, std::numbers::pi * a * std::exp(-2.0 * std::numbers::pi * a * f),
                  1e-9 * transform);
    }
}

TEST(LorentzianPulseTest, SamplesMatchTheIntegratedBandLimitedSpectrum) {
  // p(t) = 2 * integral over 0 <= f <= 1/2 of pi a exp(-2 pi a f) cos(2 pi f t), by adaptive Gauss-Kronrod.
  for (const double density : kDensities) {
    const LorentzianPulse pulse(density);
    const double a = density / 2.0;
    for (const double t : {0.0, 0.37, 1.0, -1.0, 2.0, -3.2, 7.0, 20.5, 32.0}) {
      SCOPED_TRACE(testing::Message() << density << " " << t);
      const auto spectrum = [a, t](double f) {
        return std::numbers::pi * a * std::exp(-2.0 * std::numbers::pi * a * f) *
               std::cos(2.0 * std::numbers::pi * f * t);
      };
      const double integral =
          2.0 * boost::math::quadrature::gauss_kronrod<double, 61>::integrate(spectrum, 0.0, 0.5, 8, 1e-13);
      // The absolute term keeps the tolerance from vanishing where the integral is close to zero.
      EXPECT_NEAR(pulse(t), integral, 1e-9 * std::abs(integral) + 1e-16);
    }
    // At t = 0 the cosine is 1 and the integral closes to 1 - exp(-pi a): about 0.792 at density
    // 1.
    EXPECT_NEAR(pulse(0.0), 1.0 - std::exp(-std::numbers::pi * density / 2.0), 1e-15);
  }
}

TEST(LorentzianPulseTest, RefusesDensitiesOutsideItsRange) {
  for (const double density : {0.0, -1.0, std::nan(""), kMaxDensity * 1.01, kMinDensity / 2.0}) {
    SCOPED_TRACE(density);
    // Braces matter here: with parentheses the statement would declare a variable named density
    // instead of constructing a pulse from it.
    EXPECT_THROW(LorentzianPulse{density}, InputError);
  }
}

}  // namespace
}  // namespace vorlund::lab
