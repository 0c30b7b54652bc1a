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
  std::fill(out.begin(), out.end(), 0.0);
  const std::size_t transitions_end = std::min(written.size(), out.size() + kPulseSpan);
  if (parameters_.jitter == 0.0) {
    std::uint8_t previous = 0;
    const auto samples = static_cast<std::int64_t>(out.size());
    for (std::size_t t = 0; t < transitions_end; ++t) {
      const std::uint8_t bit = written[t];
      if (bit == previous) continue;
      previous = bit;
      const double b = bit ? 1.0 : -1.0;
      const auto k = static_cast<std::int64_t>(t);
      const std::int64_t first = std::max<std::int64_t>(k - kPulseSpan, 0);
      const std::int64_t last = std::min<std::int64_t>(k + kPulseSpan, samples - 1);
      for (std::int64_t n = first; n <= last; ++n)
        out[static_cast<std::size_t>(n)] += b * samples_[PulseIndex(static_cast<int>(n - k))];
    }
  } else {
    const double a = parameters_.density / 2.0;
    const JitteredPulse jittered{.span = kPulseSpan,
                                 .a2 = a * a,
                                 .a = a,
                                 .tail = std::exp(-std::numbers::pi * parameters_.density / 2.0),
                                 .terms = series_terms_.data()};
    NormalSequence jitter(seed, chunk, 0, kJitterStream);
    AddJitteredTransitions(jittered, parameters_.jitter, written, transitions_end, jitter, out);
  }
  if (sigma_ > 0.0) AddNoise(out, sigma_, seed, chunk, 0, out);
}

}  // namespace vorlund::lab
