#pragma once

#include <span>
#include <string>

#include "labengine/model/target.h"

namespace vorlund::lab {

// The one map between the physical channel's +-1 symbols and the engine's 0/1 bits: x = 2c - 1, so a
// target g on symbols gives sum_j g_j x_{k-j} = 2 sum_j g_j c_{k-j} - sum_j g_j. The trellis therefore runs
// g itself on bits, fed (z + sum_j g_j) / 2: halving every sample scales every path metric alike and
// changes no decision.
inline double BitSample(double equalized, double target_sum) {
  return (equalized + target_sum) / 2.0;
}

// The trellis target on bits for a target g on symbols: g itself (real coefficients too); InputError when
// the engine's targets cannot hold g (MakeTarget).
Target BitTarget(std::span<const double> symbol_target, const std::string& name);

}  // namespace vorlund::lab
