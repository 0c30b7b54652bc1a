// The plain chains the lab engine's speed is measured against: what a competent engineer writes in an
// afternoon. std::mt19937_64 draws one data bit per call, std::normal_distribution<double> the noise, and
// a scalar Viterbi in double keeps one survivor byte per state and step for the traceback at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace vorlund::bench {

struct PlainScratch {
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> written;
  std::vector<double> received;
  std::vector<std::uint8_t> survivor;
  std::vector<std::uint8_t> decided;
};

// One block of `bits` data bits through PR4 with the precoder 1/(1 xor D^2), two tail bits back to the
// zero state, noise of standard deviation sigma, the 4-state Viterbi; returns the data bit errors.
std::uint64_t PlainPr4Block(std::mt19937_64& rng, double sigma, std::size_t bits, PlainScratch& scratch);

// The same for E2PR4 (1 + 2D - 2D^3 - D^4) with the precoder 1/(1 xor D^4): a 16-state trellis from tables.
std::uint64_t PlainE2pr4Block(std::mt19937_64& rng, double sigma, std::size_t bits, PlainScratch& scratch);

}  // namespace vorlund::bench
