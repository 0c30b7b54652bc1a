#include "labengine/physical/channel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "labengine/errors.h"
#include "labengine/model/noise.h"
#include "labengine/model/snr.h"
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
    : parameters_(parameters), pulse_(parameters.density), sigma_(0.0) {
  CheckPhysicalParameters(parameters);
  sigma_ = ChannelSigma(parameters.head_snr_db, parameters.density);
  for (int m = -kPulseSpan; m <= kPulseSpan; ++m) {
    samples_.push_back(pulse_(m));
    offsets_[PulseIndex(m)] = m;
    signs_[PulseIndex(m)] = (m & 1) ? -1.0 : 1.0;
  }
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
  const auto samples = static_cast<std::int64_t>(out.size());
  const std::int64_t transitions_end =
      std::min(static_cast<std::int64_t>(written.size()), samples + kPulseSpan);
  const double a = parameters_.density / 2.0;
  const double a2 = a * a;
  const double tail = std::exp(-std::numbers::pi * parameters_.density / 2.0);
  NormalSequence jitter(seed, chunk, 0, kJitterStream);
  std::array<double, kSpanTaps> jittered;
  std::uint8_t previous = 0;
  for (std::int64_t k = 0; k < transitions_end; ++k) {
    const std::uint8_t bit = written[static_cast<std::size_t>(k)];
    if (bit == previous) continue;
    previous = bit;
    const double b = bit ? 1.0 : -1.0;
    const std::int64_t first = std::max<std::int64_t>(k - kPulseSpan, 0);
    const std::int64_t last = std::min<std::int64_t>(k + kPulseSpan, samples - 1);
    if (parameters_.jitter == 0.0) {
      for (std::int64_t n = first; n <= last; ++n)
        out[static_cast<std::size_t>(n)] += b * samples_[PulseIndex(static_cast<int>(n - k))];
      continue;
    }
    // p(m - Delta) with cos(pi (m - Delta)) = (-1)^m cos(pi Delta), sin(pi (m - Delta)) = -(-1)^m sin(pi
    // Delta), over the whole span into a table first: a loop of fixed length without branches vectorizes.
    const double delta = parameters_.jitter * jitter.Next();
    const double even_cos = a2 * tail * std::cos(std::numbers::pi * delta);
    const double even_sin = a * tail * std::sin(std::numbers::pi * delta);
    for (std::size_t i = 0; i < kSpanTaps; ++i) {
      const double u = offsets_[i] - delta;
      jittered[i] = b * (a2 - signs_[i] * (even_cos + even_sin * u)) / (a2 + u * u);
    }
    for (std::int64_t n = first; n <= last; ++n)
      out[static_cast<std::size_t>(n)] += jittered[PulseIndex(static_cast<int>(n - k))];
  }
  if (sigma_ > 0.0) AddNoise(out, sigma_, seed, chunk, 0, out);
}

}  // namespace vorlund::lab
