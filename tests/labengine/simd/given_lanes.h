#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "labengine/model/trellis.h"

namespace vorlund::lab::testing {

// The lane Viterbi of the sweep's chain (lane_viterbi-inl.h) on given samples instead of generated ones,
// with the instruction set the dispatch picks: blocks[j] (equal lengths, at most ChunkLanes::Lanes() of
// them) in lane j, each ending in the zero state. Returns each block's decided data bits, so ties can be
// planted where Gaussian noise would never make them.
std::vector<std::vector<std::uint8_t>> DetectInLanes(const Trellis& trellis,
                                                     std::span<const std::vector<double>> blocks);

}  // namespace vorlund::lab::testing
