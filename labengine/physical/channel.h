#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "labengine/physical/pulse.h"

namespace vorlund::lab {

// The physical read channel, times in bit periods T:
// - written bits c_k (0/1 bytes, as everywhere in the engine) are the symbols x_k = 2 c_k - 1; before the
//   block x = -1 (the zero state), after it the last symbol holds;
// - a transition b_k = (x_k - x_{k-1}) / 2 in {-1, 0, +1} is written Delta_k late, Delta_k ~ N(0, sigma_j^2)
//   drawn only where b_k != 0 (stream kJitterStream of (seed, chunk), one normal per transition in order);
// - sample n = sum_k b_k p(n - k - Delta_k) + w_n, p the band-limited pulse of pulse.h at the jittered time,
//   for |n - k| <= kPulseSpan (transitions further away are left out: at Dc = 3 their alternating sum stays
//   below 0.3 % of the peak). Within kExactOffsets of the transition p is exact; beyond, its smooth factor
//   1 / (a^2 + t^2) is a Taylor series in Delta_k to Delta_k^2 while |Delta_k| <= kSeriesJitter
//   (channel_kernels.h; a transition jittered further is exact throughout). What that leaves out of a
//   sample is at most SeriesBound, at any jitter: of the peak, 6e-5 at Dc = 0.05, 2.4e-5 at Dc = 2.5 and
//   1.6e-4 at Dc = 8, well below what the span leaves out;
// - w_n white Gaussian, variance N0 / (2T) (white noise of two-sided density N0/2 through the filter),
//   from stream kNoiseStream of (seed, chunk).
// The head SNR is model/snr.h's (SigmaFromHeadSnr) with Et = pi PW50 / 4 (pulse.h), so it does not change
// with density.
inline constexpr int kPulseSpan = 32;
inline constexpr double kMaxJitter = 0.5;

// Where offset m (-kPulseSpan .. kPulseSpan + 1) stands in the tables below.
constexpr std::size_t PulseIndex(int m) {
  const int index = m + kPulseSpan;
  return static_cast<std::size_t>(index);
}

struct PhysicalParameters {
  double density = 1.0;       // Dc = PW50 / T
  double jitter = 0.0;        // sigma_j / T
  double head_snr_db = 24.0;  // kHeadSnrFormula (model/snr.h); +infinity for no noise
  friend bool operator==(const PhysicalParameters&, const PhysicalParameters&) = default;
};

// Throws InputError naming the problem: density outside LorentzianPulse's range or NaN, jitter negative,
// NaN or above kMaxJitter, head SNR NaN or -infinity.
void CheckPhysicalParameters(const PhysicalParameters& parameters);

// The noise samples' standard deviation at this head SNR and density (SigmaFromHeadSnr of the pulse's Et).
double ChannelSigma(double head_snr_db, double density);

class PhysicalChannel {
 public:
  explicit PhysicalChannel(const PhysicalParameters& parameters);  // checks them

  const PhysicalParameters& parameters() const { return parameters_; }
  const LorentzianPulse& pulse() const { return pulse_; }
  double sigma() const { return sigma_; }

  // Without jitter and noise, sample n = sum_m q(m) x_{n-m}: q(m) = (p(m) - p(m-1)) / 2 for
  // m = -kPulseSpan .. kPulseSpan + 1, stored at PulseIndex(m) (p cut to its span as above).
  std::vector<double> SymbolResponse() const;

  // Samples 0 .. out.size() - 1 of the written bits through the channel, a pure function of its arguments.
  void Readback(std::span<const std::uint8_t> written, std::uint64_t seed, std::uint64_t chunk,
                std::span<double> out) const;

 private:
  PhysicalParameters parameters_;
  LorentzianPulse pulse_;
  double sigma_;
  std::vector<double> samples_;  // p(m), m = -kPulseSpan .. kPulseSpan
  // p(m) - p(m - 1), m = -kPulseSpan .. kPulseSpan + 1: the response to a bit's level, without jitter.
  std::vector<double> level_response_;
  std::vector<double> series_terms_;  // SeriesTerms of the pulse
};

}  // namespace vorlund::lab
