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

// One block of up to kMaxTrellisBits data bits through the channel, for the readback view and the
// trellis picture. Noise comes from chunk 0 of `seed`'s stream, one normal per waveform point; the noisy
// samples are the noisy waveform at the sampling instants (tau = k), so the two pictures agree.
struct ReadbackBlock {
  double sigma = 0.0;
  int points_per_bit = kPointsPerBit;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> written;
  std::vector<double> clean_samples;  // y_k
  std::vector<double> noisy_samples;  // r_k
  std::vector<double> clean_wave;     // points_per_bit * (n + m) points from tau = 0
  std::vector<double> noisy_wave;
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
struct EyeWave {
  int points_per_bit = kPointsPerBit;
  std::vector<double> clean;  // bits * points_per_bit points from tau = 0
  std::vector<double> unit_noise;
};
EyeWave MakeEyeWave(const Trellis& trellis, std::uint64_t seed, std::size_t bits = kDefaultEyeBits,
                    int points_per_bit = kPointsPerBit);

// |H(f)| = |sum hi e^{-j 2 pi f i}| at `points` frequencies evenly from 0 to 0.5 cycles per bit.
std::vector<double> MagnitudeResponse(const Target& target, int points);

}  // namespace vorlund::lab
