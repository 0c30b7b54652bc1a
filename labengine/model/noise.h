#pragma once

#include <cstdint>
#include <span>

#include "labengine/model/snr.h"

namespace vorlund::lab {

// out[i] = clean[i] + sigma * normal(first + i) of chunk `chunk` of the stream (see random.h); out may be
// clean itself. sigma comes from an SNR through snr.h.
void AddNoise(std::span<const double> clean, double sigma, std::uint64_t seed, std::uint64_t chunk,
              std::uint64_t first, std::span<double> out);

}  // namespace vorlund::lab
