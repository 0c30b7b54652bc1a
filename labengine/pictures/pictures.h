#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "labengine/detect/detectors.h"
#include "labengine/model/channel.h"
#include "labengine/model/target.h"
#include "labengine/model/trellis.h"

namespace vorlund::lab {

// The band-limited waveform through samples s_k, one per bit period: sum_k s_k sinc(tau - k) at
// tau = p / points_per_bit for p in [0, points_per_bit * samples.size()), leaving out the terms of samples
// more than reach_bits away. At tau = k it is s_k exactly. InputError for points_per_bit < 1.
std::vector<double> BandLimitedWave(std::span<const double> samples, int points_per_bit,
                                    std::size_t reach_bits);

// One block of up to kMaxTrellisBits data bits through the channel, for the readback view and the
// trellis picture. Noise comes from chunk 0 of `seed`'s stream, one normal per sample (n + m of them, the
// last m for the block's ringing tail). Both waveforms are band-limited through their samples, so the noisy
// one passes exactly through the detector's inputs r_k at tau = k and is as smooth as the clean one.
struct ReadbackBlock {
  double sigma = 0.0;
  int points_per_bit = kPointsPerBit;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> written;
  std::vector<double> clean_samples;              // y_k
  std::vector<double> noisy_samples;              // r_k
  std::vector<double> clean_wave;                 // points_per_bit * (n + m) points from tau = 0
  std::vector<double> noisy_wave;                 // sum_k (y_k + n_k) sinc(tau - k)
  std::vector<std::uint8_t> threshold_decisions;  // empty when the threshold detector does not fit
  std::vector<std::uint8_t> viterbi_decisions;
  TrellisRecord trellis;  // the Viterbi's record (best-state end)
};

// InputError for more than kMaxTrellisBits bits or a sigma that is not positive and finite.
ReadbackBlock MakeReadback(const Trellis& trellis, std::span<const std::uint8_t> data, double sigma,
                           std::uint64_t seed);

inline constexpr std::size_t kDefaultEyeBits = 20'000;

// Eye diagram traces: trace k is the noisy waveform from tau = k - span_bits/2 to k + span_bits/2
// (points_per_trace = span_bits * points_per_bit + 1 points) around sample k, for random data bits of
// `seed`'s stream through the channel. values holds the traces one after another.
struct EyeDiagram {
  int points_per_trace = 0;
  std::vector<double> values;
  std::size_t traces() const { return points_per_trace == 0 ? 0 : values.size() / points_per_trace; }
};
EyeDiagram MakeEyeDiagram(const Trellis& trellis, double sigma, std::uint64_t seed,
                          std::size_t bits = kDefaultEyeBits, int points_per_bit = kPointsPerBit,
                          int span_bits = 2);

// The waveform behind an eye diagram, split into its noiseless part and the noise at sigma = 1: the noisy
// waveform at sigma is clean[i] + sigma * unit_noise[i], bit for bit what MakeEyeDiagram's traces hold. Trace
// k of the eye starts at point (k - span_bits/2) * points_per_bit. A new SNR then needs no new waveform.
// The noise is one normal per sample, band-limited like the signal: between the instants it is as wide as
// at them, so the eye is not narrowest at tau = 0 and shows no comb at the waveform's points.
struct EyeWave {
  int points_per_bit = kPointsPerBit;
  std::vector<double> clean;  // bits * points_per_bit points from tau = 0
  std::vector<double> unit_noise;
};
EyeWave MakeEyeWave(const Trellis& trellis, std::uint64_t seed, std::size_t bits = kDefaultEyeBits,
                    int points_per_bit = kPointsPerBit);

class PhysicalChain;

// The noise and jitter at a physical chain's detector in its trellis's scale (bits: half the equalizer's
// output, BitSample): sqrt(noise MSE + jitter MSE) / 2 of the design. What the equalizer leaves of the
// interference is not in it; it stays in the noiseless samples.
double DetectorSigma(const PhysicalChain& chain);

// The block through the physical chain (PhysicalChain::Through): clean samples and wave without noise or
// jitter, noisy ones with both, the Viterbi on the designed target. No threshold decisions: no slicer
// is defined for equalized samples. `sigma` is DetectorSigma.
ReadbackBlock MakePhysicalReadback(const PhysicalChain& chain, std::span<const std::uint8_t> data,
                                   std::uint64_t seed);

// The eye's waveform through the physical chain for `seed`'s random bits: `clean` without noise or
// jitter, `unit_noise` what both add over DetectorSigma, so a fold at that sigma draws the chain's own
// samples (all zero where the sigma is).
EyeWave MakePhysicalEyeWave(const PhysicalChain& chain, std::uint64_t seed,
                            std::size_t bits = kDefaultEyeBits, int points_per_bit = kPointsPerBit);

// |H(f)| = |sum hi e^{-j 2 pi f i}| at `points` frequencies evenly from 0 to 0.5 cycles per bit.
std::vector<double> MagnitudeResponse(const Target& target, int points);

}  // namespace vorlund::lab
