#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "labengine/model/trellis.h"

namespace vorlund::lab::testing {

// "0110" -> {0, 1, 1, 0}
std::vector<std::uint8_t> Bits(const std::string& digits);
std::string Digits(const std::vector<std::uint8_t>& bits);

// n data bits of a fixed seed: long random blocks without spelling them out.
std::vector<std::uint8_t> RandomData(std::size_t n, std::uint64_t seed);

// Noiseless samples of data through the trellis's precoder and target.
std::vector<double> CleanSamples(const Trellis& trellis, const std::vector<std::uint8_t>& data);

}  // namespace vorlund::lab::testing
