#include "labengine/physical/channel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "labengine/errors.h"
#include "labengine/model/noise.h"
#include "labengine/model/snr.h"
#include "labengine/physical/channel_kernels.h"
#include "labengine/random/random.h"

namespace vorlund::lab {

void CheckPhysicalParameters(const PhysicalParameters& parameters) {
  CheckDensity(parameters.density);
  if (std::isnan(parameters.jitter)) throw InputError("the jitter is not a number");
  if (parameters.jitter < 0.0) throw InputError("the jitter must not be negative");
  if (parameters.jitter > kMaxJitter)
    throw InputError("the jitter " + std::to_string(parameters.jitter) + " is above " +
                     std::to_string(kMaxJitter) + " bit periods");
  if (std::isnan(parameters.head_snr_db)) throw InputError("the head SNR is not a number");
  if (parameters.head_snr_db == -HUGE_VAL) throw InputError("the head SNR is minus infinity");
}

double ChannelSigma(double head_snr_db, double density) {
  return SigmaFromHeadSnr(head_snr_db, LorentzianPulse(density).TransitionEnergy());
}

PhysicalChannel::PhysicalChannel(const PhysicalParameters& parameters)
    : parameters_(parameters),
      pulse_(parameters.density),
      sigma_(0.0),
      series_terms_(SeriesTerms(parameters.density / 2.0, kPulseSpan)) {
  CheckPhysicalParameters(parameters);
  sigma_ = ChannelSigma(parameters.head_snr_db, parameters.density);
  for (int m = -kPulseSpan; m <= kPulseSpan; ++m) samples_.push_back(pulse_(m));
  // A bit's level c enters through b_k = c_k - c_{k-1}, so level k weighs p(n - k) - p(n - k - 1).
  for (const double q : SymbolResponse()) level_response_.push_back(2.0 * q);
}

std::vector<double> PhysicalChannel::SymbolResponse() const {
  std::vector<double> q;
  for (int m = -kPulseSpan; m <= kPulseSpan + 1; ++m) {
    const double now = m <= kPulseSpan ? samples_[PulseIndex(m)] : 0.0;
    const double before = m - 1 >= -kPulseSpan ? samples_[PulseIndex(m - 1)] : 0.0;
    q.push_back((now - before) / 2.0);
  }
  return q;
}

void PhysicalChannel::Readback(std::span<const std::uint8_t> written, std::uint64_t seed, std::uint64_t chunk,
                               std::span<double> out) const {
  if (parameters_.jitter == 0.0) {
    // Without jitter the channel is linear and time-invariant in the bits: sample n = sum_m q(m) c_{n-m},
    // one FIR over the levels instead of a span of scattered adds per transition. Past the written bits
    // the last level holds (no transition there), and c_{n-m} for n - m < 0 is the zero state.
    std::vector<double> levels(out.size() + kPulseSpan);
    const std::size_t given = std::min(written.size(), levels.size());
    for (std::size_t j = 0; j < given; ++j) levels[j] = written[j];
    std::fill(levels.begin() + static_cast<std::ptrdiff_t>(given), levels.end(),
              given == 0 ? 0.0 : levels[given - 1]);
    Equalize(level_response_, levels, kPulseSpan, out);
  } else {
    const double a = parameters_.density / 2.0;
    const JitteredPulse jittered{.span = kPulseSpan,
                                 .a2 = a * a,
                                 .a = a,
                                 .tail = std::exp(-std::numbers::pi * parameters_.density / 2.0),
                                 .terms = series_terms_.data()};
    std::fill(out.begin(), out.end(), 0.0);
    const std::size_t transitions_end = std::min(written.size(), out.size() + kPulseSpan);
    NormalSequence jitter(seed, chunk, 0, kJitterStream);
    AddJitteredTransitions(jittered, parameters_.jitter, written, transitions_end, jitter, out);
  }
  if (sigma_ > 0.0) AddNoise(out, sigma_, seed, chunk, 0, out);
}

}  // namespace vorlund::lab
