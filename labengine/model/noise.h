#pragma once

#include <cstdint>
#include <span>

namespace vorlund::lab {

// SNR convention: SNR in dB = 10 log10(1 / sigma^2), sigma the standard deviation of the white Gaussian
// noise added to each sample. The written bits are 0/1 and the target's coefficients stand as given, so
// for PR4 a nonzero noiseless sample has magnitude 1. Throws InputError for NaN or infinite values.
double SigmaFromSnrDb(double snr_db);
double SnrDbFromSigma(double sigma);

// Checks an SNR list entry; throws InputError naming the value when it is NaN or infinite.
void CheckSnrDb(double snr_db);

// out[i] = clean[i] + sigma * normal(first + i) of chunk `chunk` of the stream (see random.h); out may be
// clean itself.
void AddNoise(std::span<const double> clean, double sigma, std::uint64_t seed, std::uint64_t chunk,
              std::uint64_t first, std::span<double> out);

}  // namespace vorlund::lab
