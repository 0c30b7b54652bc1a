#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "labengine/physical/channel.h"

namespace vorlund::lab {

inline constexpr std::uint64_t kMaxLmsSymbols = std::uint64_t{1} << 24;

// Decision-free (training) LMS on the physical channel: from zero taps, each symbol k updates
// f <- f + step * e_k * [r_k, r_{k-1}, ..., r_{k-L+1}] with e_k = sum_j g_j x_{k-d-j} - z_k, the error
// against the known symbols (x = -1 before the block). The symbols are the data bits of (seed, chunk 0)
// and the channel's jitter and noise of the same.
struct LmsParameters {
  int taps = 21;
  int delay = 10;
  double step = 1e-3;  // mu
  std::uint64_t symbols = 100'000;
  std::uint64_t window = 1'000;  // symbols per point of the learning curve
  std::uint64_t seed = 1;
};

struct LmsTrace {
  std::vector<double> taps;           // after the last symbol
  std::vector<double> squared_error;  // mean e_k^2 over each whole window, in order
  // The run stopped at the first window whose mean e_k^2 passed kLmsDivergedFactor times the target's
  // power (the error of zero taps); that window is not in squared_error.
  bool diverged = false;
};

inline constexpr double kLmsDivergedFactor = 10.0;

// Throws InputError for taps outside 1 .. 255, a delay outside 0 .. taps - 1, a step not positive and
// finite, symbols outside 1 .. kMaxLmsSymbols, a window of 0, an empty target.
LmsTrace AdaptLms(const PhysicalChannel& channel, std::span<const double> target,
                  const LmsParameters& parameters);

}  // namespace vorlund::lab
