#include "labengine/physical/design.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "labengine/errors.h"
#include "labengine/random/random.h"

namespace vorlund::lab {
namespace {

Design DesignFor(double density, const std::string& target, int taps = 21, double jitter = 0.0,
                 double head_snr_db = 24.0) {
  return DesignEqualizer({.channel = {.density = density, .jitter = jitter, .head_snr_db = head_snr_db},
                          .equalizer_taps = taps,
                          .target = ParseTargetChoice(target),
                          .delay = std::nullopt});
}

TEST(EqualizerDesignTest, MmseTapsAreTheLeastSquaresFitOfALongSimulatedBlock) {
  // Least squares of the desired samples on the equalizer's window over n samples estimates f with a
  // standard deviation near sqrt(MSE (R^-1)_ii / n); the fit also reproduces the design's MSE.
  const PhysicalParameters parameters{.density = 2.0, .jitter = 0.08, .head_snr_db = 20.0};
  const int taps = 9;
  const Design design = DesignEqualizer({.channel = parameters,
                                         .equalizer_taps = taps,
                                         .target = ParseTargetChoice("epr4"),
                                         .delay = std::nullopt});
  const std::size_t count = 400'000;
  std::vector<std::uint8_t> written(count);
  RandomBits(17, 0, 0, written);
  std::vector<double> received(count);
  PhysicalChannel(parameters).Readback(written, 17, 0, received);

  Eigen::MatrixXd gram = Eigen::MatrixXd::Zero(taps, taps);
  Eigen::VectorXd moment = Eigen::VectorXd::Zero(taps);
  const std::size_t first = 2 * kPulseSpan + taps;
  const std::size_t last = count - 2 * kPulseSpan;
  Eigen::VectorXd window(taps);
  std::vector<double> desired(count, 0.0);
  for (std::size_t k = first; k < last; ++k) {
    for (int i = 0; i < taps; ++i) window(i) = received[k - static_cast<std::size_t>(i)];
    for (std::size_t j = 0; j < design.target.size(); ++j)
      desired[k] += design.target[j] * (2.0 * written[k - static_cast<std::size_t>(design.delay) - j] - 1.0);
    gram += window * window.transpose();
    moment += desired[k] * window;
  }
  const double n = static_cast<double>(last - first);
  const Eigen::VectorXd fitted = gram.ldlt().solve(moment);
  const Eigen::MatrixXd inverse = (gram / n).inverse();
  double squared_error = 0.0;
  for (std::size_t k = first; k < last; ++k) {
    double z = 0.0;
    for (int i = 0; i < taps; ++i)
      z += design.equalizer[static_cast<std::size_t>(i)] * received[k - static_cast<std::size_t>(i)];
    squared_error += (z - desired[k]) * (z - desired[k]);
  }
  for (int i = 0; i < taps; ++i) {
    const double deviation = std::sqrt(design.mse * inverse(i, i) / n);
    EXPECT_NEAR(design.equalizer[static_cast<std::size_t>(i)], fitted(i), 6.0 * deviation) << "tap " << i;
  }
  EXPECT_NEAR(squared_error / n, design.mse, 0.03 * design.mse);
}

TEST(EqualizerDesignTest, MseSplitsIntoInterferenceJitterAndNoise) {
  const Design design = DesignFor(2.5, "epr4", 21, 0.05, 22.0);
  EXPECT_GT(design.interference_mse, 0.0);
  EXPECT_GT(design.jitter_mse, 0.0);
  EXPECT_GT(design.noise_mse, 0.0);
  EXPECT_DOUBLE_EQ(design.mse, design.interference_mse + design.jitter_mse + design.noise_mse);
  EXPECT_EQ(DesignFor(2.5, "epr4", 21, 0.0, 22.0).jitter_mse, 0.0);
  // sigma^2 |f|^2 with sigma^2 = N0 / 2 = (pi Dc / 4) 10^(-SNR/10) / 2.
  double norm = 0.0;
  for (const double f : design.equalizer) norm += f * f;
  EXPECT_NEAR(design.noise_mse, std::acos(-1.0) * 2.5 / 8.0 * std::pow(10.0, -2.2) * norm, 1e-15);
  EXPECT_NEAR(design.detector_snr_db, 10.0 * std::log10(4.0 / design.mse), 1e-12);  // sum g^2 = 4
}

TEST(EqualizerDesignTest, MonicGeneralizedTargetHasTheLeastMseOfItsLength) {
  // Any other monic target at the same delay (random perturbations of g1 .. g3) has a larger MSE.
  const Design best = DesignFor(2.5, "gpr4", 21, 0.03, 24.0);
  ASSERT_EQ(best.target.size(), 4u);
  EXPECT_DOUBLE_EQ(best.target[0], 1.0);
  std::mt19937_64 generator(3);
  std::uniform_real_distribution<double> shift(-0.2, 0.2);
  for (int trial = 0; trial < 50; ++trial) {
    TargetChoice other{"perturbed", best.target, 0};
    for (std::size_t j = 1; j < other.coefficients.size(); ++j) other.coefficients[j] += shift(generator);
    const Design perturbed =
        DesignEqualizer({.channel = {.density = 2.5, .jitter = 0.03, .head_snr_db = 24.0},
                         .equalizer_taps = 21,
                         .target = other,
                         .delay = best.delay});
    EXPECT_GT(perturbed.mse, best.mse) << trial;
  }
}

TEST(EqualizerDesignTest, Pr4SuitsLowDensitiesAndEpr4HighOnes) {
  // At Et/N0 = 24 dB with 21 taps: PR4's FoM beats EPR4's at Dc = 1 and loses from Dc = 2 on, while
  // GPR4, free to choose its monic coefficients, never has a larger MSE than EPR4.
  EXPECT_GT(*DesignFor(1.0, "pr4").fom_db, *DesignFor(1.0, "epr4").fom_db);
  for (const double density : {2.0, 2.5, 3.0, 3.5}) {
    SCOPED_TRACE(density);
    EXPECT_LT(*DesignFor(density, "pr4").fom_db, *DesignFor(density, "epr4").fom_db);
  }
  for (const double density : {1.0, 1.5, 2.0, 2.5, 3.0, 3.5}) {
    SCOPED_TRACE(density);
    EXPECT_LE(DesignFor(density, "gpr4").mse, DesignFor(density, "epr4").mse * (1.0 + 1e-12));
  }
}

TEST(EqualizerDesignTest, GeneralizedTargetHasTheLeastMseYetNotAlwaysTheBestFigureOfMerit) {
  // GPR4 minimises the MSE over monic length-4 targets, but its real coefficients also set d^2 min,
  // which the MSE does not see: at Dc = 2.5 its FoM lies below EPR4's though its MSE is lower.
  const Design gpr4 = DesignFor(2.5, "gpr4");
  const Design epr4 = DesignFor(2.5, "epr4");
  ASSERT_TRUE(gpr4.squared_distance && gpr4.fom_db);
  EXPECT_LE(gpr4.mse, epr4.mse);
  EXPECT_LT(*gpr4.squared_distance, *epr4.squared_distance);
  EXPECT_NEAR(*gpr4.fom_db, 10.0 * std::log10(*gpr4.squared_distance / (4.0 * gpr4.mse)), 1e-12);
}

TEST(EqualizerDesignTest, FigureOfMeritUsesTheSymbolDistance) {
  // PR4 on +-1 symbols: the single error e = +-2 gives d^2 = 4 (1 + 1) = 8.
  const Design design = DesignFor(1.0, "pr4");
  ASSERT_TRUE(design.squared_distance);
  EXPECT_DOUBLE_EQ(*design.squared_distance, 8.0);
  EXPECT_NEAR(*design.fom_db, 10.0 * std::log10(8.0 / (4.0 * design.mse)), 1e-12);
}

TEST(EqualizerDesignTest, RefusesBadInputNamingTheProblem) {
  struct Case {
    const char* target;
    int taps;
    int delay;  // -2: searched
    const char* named;
  };
  const Case cases[] = {
      {"pr4", 0, -2, "taps"},   {"pr4", 256, -2, "taps"},
      {"pr4", 21, 21, "delay"}, {"pr4", 21, -1, "delay"},
      {"gpr2", 21, -2, "gpr2"}, {"gpr8", 21, -2, "gpr8"},
      {"gprx", 21, -2, "gprx"}, {"1,0,0,0,0,0,0,1", 21, -2, "long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    try {
      DesignParameters parameters{.channel = {},
                                  .equalizer_taps = c.taps,
                                  .target = ParseTargetChoice(c.target),
                                  .delay = std::nullopt};
      if (c.delay != -2) parameters.delay = c.delay;
      DesignEqualizer(parameters);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace vorlund::lab
