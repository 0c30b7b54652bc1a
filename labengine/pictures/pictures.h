#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "labengine/chain/chain.h"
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

// One block of up to kMaxTrellisBits data bits through a chain, for the readback view and the trellis
// picture (Chain::Through: noise from chunk 0 of `seed`'s stream, one normal per sample, n + m of them, the
// last m for the block's ringing tail). Both waveforms are band-limited through their samples, so the noisy
// one passes exactly through the detector's inputs r_k at tau = k and is as smooth as the clean one.
struct ReadbackBlock {
  double sigma = 0.0;  // the chain's noise_sigma
  int points_per_bit = kPointsPerBit;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> written;
  std::vector<double> clean_samples;              // y_k
  std::vector<double> noisy_samples;              // r_k
  std::vector<double> clean_wave;                 // points_per_bit * (n + m) points from tau = 0
  std::vector<double> noisy_wave;                 // sum_k r_k sinc(tau - k)
  std::vector<std::uint8_t> threshold_decisions;  // empty where the chain has no slicer
  std::vector<std::uint8_t> viterbi_decisions;
  TrellisRecord trellis;  // the Viterbi's record (best-state end)
};

// InputError for more than kMaxTrellisBits bits.
ReadbackBlock MakeReadback(const Chain& chain, std::span<const std::uint8_t> data, std::uint64_t seed);

inline constexpr std::size_t kDefaultEyeBits = 20'000;

// Eye diagram traces: trace k is the noisy waveform from tau = k - span_bits/2 to k + span_bits/2
// (points_per_trace = span_bits * points_per_bit + 1 points) around sample k, for random data bits of
// `seed`'s stream through the chain. values holds the traces one after another.
struct EyeDiagram {
  int points_per_trace = 0;
  std::vector<double> values;
  std::size_t traces() const { return points_per_trace == 0 ? 0 : values.size() / points_per_trace; }
};
EyeDiagram MakeEyeDiagram(const Chain& chain, std::uint64_t seed, std::size_t bits = kDefaultEyeBits,
                          int points_per_bit = kPointsPerBit, int span_bits = 2);

// The waveform behind an eye diagram, split into its noiseless part and what the noise adds over the chain's
// noise_sigma: the noisy waveform at sigma is clean[i] + sigma * unit_noise[i], bit for bit what
// MakeEyeDiagram's traces hold at the chain's own sigma. Trace k of the eye starts at point
// (k - span_bits/2) * points_per_bit. On the ideal channel a new SNR then needs no new waveform. The noise is
// band-limited like the signal: between the instants it is as wide as at them, so the eye is not narrowest
// at tau = 0 and shows no comb at the waveform's points.
struct EyeWave {
  int points_per_bit = kPointsPerBit;
  std::vector<double> clean;  // bits * points_per_bit points from tau = 0
  std::vector<double> unit_noise;
};
EyeWave MakeEyeWave(const Chain& chain, std::uint64_t seed, std::size_t bits = kDefaultEyeBits,
                    int points_per_bit = kPointsPerBit);

// |H(f)| = |sum hi e^{-j 2 pi f i}| at `points` frequencies evenly from 0 to 0.5 cycles per bit.
std::vector<double> MagnitudeResponse(const Target& target, int points);

}  // namespace vorlund::lab
