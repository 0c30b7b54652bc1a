/*
 * Designs a linear equalizer, and optionally the target it shapes the channel to, for the least
 * mean squared error at the detector's input. The channel's second-order statistics come first,
 * averaged over the jitter by Gaussian quadrature, and fill a covariance matrix that is the same
 * for every delay and so is factored once. Each permitted delay is then scored against that
 * factorization, and the best one gives the equalizer, the split of its error into interference,
 * jitter and noise, and the figures derived from them. Parameters are checked before any of this,
 * because the later steps index and divide without checks of their own.
 */
#include "labengine/physical/design.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "labengine/detect/distance.h"
#include "labengine/errors.h"
#include "labengine/model/target.h"

namespace vorlund::lab {

namespace {

// An n-point Gauss rule is exact for polynomials up to degree 2n - 1, here 95. Each point also
// costs a row of pulse samples and a term in every jitter sum of ChannelStatistics.
constexpr int kHermitePoints = 48;

// Nodes and weights of E[f(Z)], Z ~ N(0, 1), by Golub-Welsch on the probabilists' Hermite recurrence.
struct Quadrature {
  std::vector<double> nodes;
  std::vector<double> weights;
};

// The nodes come back already scaled by sigma, so callers use them directly as jitter values.
// Without jitter the rule shrinks to one node at 0 with weight 1, a size that ChannelStatistics
// tests for.
Quadrature GaussianQuadrature(double sigma) {
  if (sigma == 0.0) return {{0.0}, {1.0}};
  Eigen::MatrixXd jacobi = Eigen::MatrixXd::Zero(kHermitePoints, kHermitePoints);
  for (int k = 1; k < kHermitePoints; ++k) jacobi(k, k - 1) = jacobi(k - 1, k) = std::sqrt(double(k));
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(jacobi);
  Quadrature quadrature;
  for (int i = 0; i < kHermitePoints; ++i) {
    quadrature.nodes.push_back(sigma * solver.eigenvalues()(i));
    // The solver's eigenvectors have unit length, so these squares sum to 1 as probabilities must,
    // and an eigenvector's arbitrary sign drops out. With two points the nodes would be -1 and 1,
    // each of weight 1/2.
    quadrature.weights.push_back(solver.eigenvectors()(0, i) * solver.eigenvectors()(0, i));
  }
  return quadrature;
}

// Second-order statistics of the samples for independent equiprobable symbols. With E[b_k^2] = 1/2,
// E[b_k b_{k+-1}] = -1/4 and Delta_k independent of everything else:
//   E[r_n r_{n-tau}] = 1/2 sum_m P2(m, m - tau) - 1/4 sum_m pbar(m) [pbar(m - tau - 1) + pbar(m - tau + 1)]
//                      + sigma^2 [tau = 0],
//   E[r_n x_{n-m}] = (pbar(m) - pbar(m - 1)) / 2,
// pbar(m) = E p(m - Delta), P2(m, l) = E p(m - Delta) p(l - Delta), p cut to |m| <= kPulseSpan.
struct Statistics {
  std::vector<double> interference;  // tau = 0 .. L - 1, the channel with pbar as its pulse
  std::vector<double> jitter;  // what the jitter adds: 1/2 sum_m [P2(m, m - tau) - pbar(m) pbar(m - tau)]
  double noise_variance = 0.0;
  std::vector<double> mean_pulse;  // pbar(m) at m + kPulseSpan

  // Zero past the span lets the sums below ask for m - tau - 1 or m - tau + 1 without checking the
  // table's ends.
  double MeanPulse(int m) const {
    return m < -kPulseSpan || m > kPulseSpan ? 0.0 : mean_pulse[PulseIndex(m)];
  }
  double Cross(int m) const { return (MeanPulse(m) - MeanPulse(m - 1)) / 2.0; }
};

Statistics ChannelStatistics(const PhysicalChannel& channel, int taps) {
  const Quadrature quadrature = GaussianQuadrature(channel.parameters().jitter);
  constexpr int kWidth = 2 * kPulseSpan + 1;
  // Samples are kept per node because P2 needs both factors of a product at the same jitter; the
  // averaged pulse alone has lost that.
  std::vector<double> table(quadrature.nodes.size() *
                            kWidth);  // p(m - Delta_i) at [i * kWidth + PulseIndex(m)]
  Statistics statistics;
  statistics.mean_pulse.assign(kWidth, 0.0);
  for (std::size_t i = 0; i < quadrature.nodes.size(); ++i)
    for (int m = -kPulseSpan; m <= kPulseSpan; ++m) {
      const double value = channel.pulse()(m - quadrature.nodes[i]);
      table[i * kWidth + PulseIndex(m)] = value;
      statistics.mean_pulse[PulseIndex(m)] += quadrature.weights[i] * value;
    }
  statistics.noise_variance = channel.sigma() * channel.sigma();
  for (int tau = 0; tau < taps; ++tau) {
    double interference = 0.0;
    double jitter = 0.0;
    for (int m = -kPulseSpan; m <= kPulseSpan; ++m) {
      const double mean = statistics.MeanPulse(m);
      interference += 0.5 * mean * statistics.MeanPulse(m - tau) -
                      0.25 * mean * (statistics.MeanPulse(m - tau - 1) + statistics.MeanPulse(m - tau + 1));
      // tau is not negative, so m - tau can leave the table only at the lower end. With a single
      // node the second moment equals the product of the means, and the jitter term stays zero.
      if (m - tau < -kPulseSpan || quadrature.nodes.size() == 1) continue;
      double second = 0.0;
      for (std::size_t i = 0; i < quadrature.nodes.size(); ++i)
        second += quadrature.weights[i] * table[i * kWidth + PulseIndex(m)] *
                  table[i * kWidth + PulseIndex(m - tau)];
      jitter += 0.5 * (second - mean * statistics.MeanPulse(m - tau));
    }
    statistics.interference.push_back(interference);
    statistics.jitter.push_back(jitter);
  }
  return statistics;
}

Eigen::MatrixXd Toeplitz(const std::vector<double>& column) {
  const auto n = static_cast<Eigen::Index>(column.size());
  Eigen::MatrixXd matrix(n, n);
  for (Eigen::Index i = 0; i < n; ++i)
    for (Eigen::Index j = 0; j < n; ++j) matrix(i, j) = column[static_cast<std::size_t>(std::abs(i - j))];
  return matrix;
}

// A(i, j) = E[r_{k-i} x_{k-d-j}].
Eigen::MatrixXd CrossMatrix(const Statistics& statistics, int taps, int length, int delay) {
  // Row i is a tap and column j a target coefficient, so the lag between sample and symbol is
  // delay + j - i: delay 3, tap 2 and coefficient 1 give Cross(2).
  Eigen::MatrixXd cross(taps, length);
  for (int i = 0; i < taps; ++i)
    for (int j = 0; j < length; ++j) cross(i, j) = statistics.Cross(delay + j - i);
  return cross;
}

struct Candidate {
  Eigen::VectorXd target;
  // Starts at infinity so that the first finite error replaces it.
  double mse = std::numeric_limits<double>::infinity();
  int delay = 0;
};

// For a fixed target g, the best equalizer C^-1 A g leaves g'g - (A g)' C^-1 (A g), where g'g is
// the target's output power for uncorrelated symbols of unit variance. The equalizer itself isn't
// kept; DesignEqualizer solves for it once the delay is settled.
Candidate BestAtDelay(const Eigen::LDLT<Eigen::MatrixXd>& covariance, const Eigen::MatrixXd& cross,
                      const TargetChoice& choice) {
  Candidate candidate;
  if (!choice.generalized()) {
    candidate.target = Eigen::Map<const Eigen::VectorXd>(
        choice.coefficients.data(), static_cast<Eigen::Index>(choice.coefficients.size()));
    const Eigen::VectorXd projected = cross * candidate.target;
    candidate.mse = candidate.target.squaredNorm() - projected.dot(covariance.solve(projected));
    return candidate;
  }
  // With the equalizer optimized out, the error is g'Wg, to be minimized with g(0) held at 1,
  // since otherwise g = 0 would win. The minimum is at the first column of W^-1 divided by its
  // first entry, and equals 1 over that entry. For W = [0.2 0.1; 0.1 0.2] the column is (6.67,
  // -3.33), so g = (1, -0.5) and the error is 0.15.
  const Eigen::MatrixXd w =
      Eigen::MatrixXd::Identity(cross.cols(), cross.cols()) - cross.transpose() * covariance.solve(cross);
  const Eigen::VectorXd column = w.ldlt().solve(Eigen::VectorXd::Unit(cross.cols(), 0));
  candidate.target = column / column(0);
  candidate.mse = 1.0 / column(0);
  return candidate;
}

}  // namespace

void CheckDesignParameters(const DesignParameters& parameters) {
  CheckPhysicalParameters(parameters.channel);
  const int taps = parameters.equalizer_taps;
  if (taps < 1 || taps > kMaxEqualizerTaps)
    throw InputError("the equalizer has " + std::to_string(taps) + " taps: it takes 1 to " +
                     std::to_string(kMaxEqualizerTaps));
  if (parameters.delay && (*parameters.delay < 0 || *parameters.delay >= taps))
    throw InputError("the delay " + std::to_string(*parameters.delay) + " is outside 0 .. " +
                     std::to_string(taps - 1));
  const TargetChoice& target = parameters.target;
  if (target.generalized()) {
    if (target.generalized_length < kMinGeneralizedLength ||
        target.generalized_length > kMaxGeneralizedLength)
      throw InputError("a generalized target has 3 to 7 coefficients");
    // A generalized target's coefficients are computed by the design, so any given ones are not
    // looked at.
    return;
  }
  // Must come before the test of front(), which needs an element.
  if (target.coefficients.empty()) throw InputError("the target is empty");
  if (target.coefficients.size() > static_cast<std::size_t>(kMaxGeneralizedLength))
    throw InputError("the target is longer than 7 coefficients");
  if (target.coefficients.front() == 0.0) throw InputError("the target's first coefficient is zero");
  for (const double g : target.coefficients)
    if (!std::isfinite(g)) throw InputError("a target coefficient is not a finite number");
}

std::optional<double> SymbolSquaredDistance(std::span<const double> target) {
  // Written as a negated <= so that a NaN also ends in nullopt.
  for (const double g : target)
    if (!(std::abs(g) <= kMaxCoefficient)) return std::nullopt;
  // Symbol errors are twice the bit errors the search takes, so the distance is four times its.
  return 4.0 * MinimumDistance(MakeTarget({target.begin(), target.end()})).squared_minimum;
}

Design DesignEqualizer(const DesignParameters& parameters) {
  CheckDesignParameters(parameters);
  const PhysicalChannel channel(parameters.channel);
  const int taps = parameters.equalizer_taps;
  const int length = parameters.target.generalized()
                         ? parameters.target.generalized_length
                         : static_cast<int>(parameters.target.coefficients.size());
  const Statistics statistics = ChannelStatistics(channel, taps);
  const Eigen::MatrixXd interference = Toeplitz(statistics.interference);
  const Eigen::MatrixXd jitter = Toeplitz(statistics.jitter);
  const Eigen::MatrixXd covariance =
      interference + jitter + statistics.noise_variance * Eigen::MatrixXd::Identity(taps, taps);
  const Eigen::LDLT<Eigen::MatrixXd> solver(covariance);
  if (solver.info() != Eigen::Success) throw InputError("the channel's covariance cannot be factored");

  Candidate best;
  // A given delay makes both ends equal and the loop runs once; otherwise all delays from 0 to
  // taps - 1 are tried.
  const int first = parameters.delay.value_or(0);
  const int last = parameters.delay.value_or(taps - 1);
  for (int delay = first; delay <= last; ++delay) {
    Candidate candidate =
        BestAtDelay(solver, CrossMatrix(statistics, taps, length, delay), parameters.target);
    candidate.delay = delay;
    // The strict comparison keeps the smallest delay on a tie.
    if (candidate.mse < best.mse) best = std::move(candidate);
  }

  const Eigen::MatrixXd cross = CrossMatrix(statistics, taps, length, best.delay);
  const Eigen::VectorXd projected = cross * best.target;
  const Eigen::VectorXd f = solver.solve(projected);
  Design design;
  design.target.assign(best.target.data(), best.target.data() + best.target.size());
  design.equalizer.assign(f.data(), f.data() + f.size());
  design.delay = best.delay;
  // The noise is uncorrelated from sample to sample, so its power is scaled by the sum of the
  // squared taps.
  design.noise_mse = statistics.noise_variance * f.squaredNorm();
  design.jitter_mse = f.dot(jitter * f);
  // The mean squared difference between equalizer output and target output, with only the
  // interference part of the covariance. Jitter and noise enter through their own quadratic forms,
  // so the three parts add up to the whole error.
  design.interference_mse = f.dot(interference * f) - 2.0 * f.dot(projected) + best.target.squaredNorm();
  design.mse = design.interference_mse + design.jitter_mse + design.noise_mse;
  design.detector_snr_db = 10.0 * std::log10(best.target.squaredNorm() / design.mse);
  // The trace is at least the largest eigenvalue, so this is no larger than 2 / lambda_max, the
  // usual limit for convergence in the mean.
  design.lms_step_bound = 2.0 / covariance.trace();
  design.squared_distance = SymbolSquaredDistance(design.target);
  // The squared ratio of distance to twice the rms error, in dB: a squared distance of 4 with an
  // error of 0.1 gives 4 / 0.4 = 10, or 10 dB. Without a distance, fom_db is not assigned.
  if (design.squared_distance)
    design.fom_db = 10.0 * std::log10(*design.squared_distance / (4.0 * design.mse));
  return design;
}

}  // namespace vorlund::lab
