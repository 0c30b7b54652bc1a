#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "labengine/model/target.h"
#include "labengine/model/trellis.h"

namespace vorlund::lab {

// Data bits a_k and written bits c_k are 0/1 bytes. Every block starts from the all-zero state; the trellis
// gives the precoder and the noiseless samples.
void Precode(const Trellis& trellis, std::span<const std::uint8_t> data, std::span<std::uint8_t> written);
void Unprecode(const Trellis& trellis, std::span<const std::uint8_t> written, std::span<std::uint8_t> data);

// Noiseless samples y_k = sum_i hi c_{k-i}, c_{<0} = 0: the trellis's branch samples. out.size() ==
// written.size().
void NoiselessSamples(const Trellis& trellis, std::span<const std::uint8_t> written, std::span<double> out);

// Written bits from data bits through the trellis's precoder.
std::vector<std::uint8_t> WrittenBits(const Trellis& trellis, std::span<const std::uint8_t> data);

// The target's pulse sum_i hi sinc(tau - i) at time tau in bit periods (for PR4 the window's dipulse).
double TargetPulse(const Target& target, double tau);

inline constexpr int kPointsPerBit = 10;

// Readback waveform sum_k c_k pulse(tau - k) at tau = j / points_per_bit for j in
// [0, points_per_bit * (written.size() + memory)); at tau = k it equals the noiseless sample y_k.
std::vector<double> ReadbackWaveform(const Trellis& trellis, std::span<const std::uint8_t> written,
                                     int points_per_bit = kPointsPerBit);

}  // namespace vorlund::lab
