/*
 * Default path for running several chunks side by side: Chunk makes each one's samples in turn,
 * then a single Detect call takes them all.
 */
#include "labengine/chain/chain.h"

#include <utility>

#include "labengine/simd/chunk_lanes.h"

namespace vorlund::lab {

void Chain::RunLanes(std::uint64_t seed, std::span<const std::uint64_t> chunks, std::size_t bits,
                     ChunkLanes& lanes, ChainScratch& scratch) const {
  scratch.lane_samples.resize(chunks.size());
  scratch.lane_data.resize(chunks.size());
  // Views into scratch's lane buffers, which must stay unchanged until Detect returns; entry j of
  // both belongs to chunks[j].
  std::vector<std::span<const double>> samples;
  std::vector<std::span<const std::uint8_t>> truth;
  for (std::size_t j = 0; j < chunks.size(); ++j) {
    Chunk(seed, chunks[j], bits, scratch);
    // Swapped, not copied: the chain refills its buffers for the next chunk anyway.
    std::swap(scratch.lane_samples[j], scratch.detected);
    std::swap(scratch.lane_data[j], scratch.data);
    samples.emplace_back(scratch.lane_samples[j]);
    truth.emplace_back(scratch.lane_data[j]);
  }
  lanes.Detect(samples, truth);
}

}  // namespace vorlund::lab
