#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "labengine/model/target.h"

namespace vorlund::lab {

// Data bits a_k and written bits c_k are 0/1 bytes. Every block starts from the all-zero state.
//
// The precoder is 1/(h(D) mod 2): c_k = a_k xor (xor of c_{k-i} over i >= 1 with hi odd); for PR4 this is
// the window's 1/(1 xor D^2). It needs h0 odd: for an even h0 it has no inverse, and every function given
// the precoder on for such a target throws InputError.
void Precode(const Target& target, std::span<const std::uint8_t> data, std::span<std::uint8_t> written);

// Inverse of Precode: a_k = xor of c_{k-i} over i >= 0 with hi odd.
void Unprecode(const Target& target, std::span<const std::uint8_t> written, std::span<std::uint8_t> data);

// Noiseless samples y_k = sum_i hi c_{k-i}, c_{<0} = 0. out.size() == written.size().
void NoiselessSamples(const Target& target, std::span<const std::uint8_t> written, std::span<double> out);

// Written bits from data bits with the precoder on or off (off: a copy).
std::vector<std::uint8_t> WrittenBits(const Target& target, bool precoder,
                                      std::span<const std::uint8_t> data);

// The target's pulse sum_i hi sinc(tau - i) at time tau in bit periods (for PR4 the window's dipulse).
double TargetPulse(const Target& target, double tau);

inline constexpr int kPointsPerBit = 10;

// Readback waveform sum_k c_k pulse(tau - k) at tau = j / points_per_bit for j in
// [0, points_per_bit * (written.size() + memory)); at tau = k it equals the noiseless sample y_k.
std::vector<double> ReadbackWaveform(const Target& target, std::span<const std::uint8_t> written,
                                     int points_per_bit = kPointsPerBit);

}  // namespace vorlund::lab
