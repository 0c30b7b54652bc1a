/*
 * Serves bits and normals from a chosen index on by skipping a LaneStream near it, drawing whole
 * buffers and dropping what comes before.
 */
#include "labengine/random/random.h"

#include <algorithm>
#include <array>

#include "labengine/random/lane_stream.h"

namespace vorlund::lab {

namespace {

constexpr std::size_t kBitsPerStep = 32 * LaneStream::kWordsPerStep;

}  // namespace

void RandomBits(std::uint64_t seed, std::uint64_t chunk, std::uint64_t first, std::span<std::uint8_t> out) {
  LaneStream stream(seed, chunk, kBitStream);
  stream.Skip(first / kBitsPerStep);
  std::uint64_t position = first - first % kBitsPerStep;  // bit index of words[0], bit 0
  std::array<std::uint32_t, LaneStream::kWordsPerStep * 8> words;
  std::size_t i = 0;
  while (i < out.size()) {
    stream.Words(words);
    const std::uint64_t end = position + 32 * words.size();
    // Only the first buffer can start late: first = 1000 skips one step of 512 bits, so position
    // is 512 and reading begins at offset 488, bit 8 of words[15].
    for (std::uint64_t bit = std::max(position, first + i); bit < end && i < out.size(); ++bit, ++i) {
      const std::uint64_t offset = bit - position;
      out[i] = static_cast<std::uint8_t>((words[offset / 32] >> (offset % 32)) & 1u);
    }
    position = end;
  }
}

NormalSequence::NormalSequence(std::uint64_t seed, std::uint64_t chunk, std::uint64_t first,
                               std::uint32_t stream)
    : stream_(seed, chunk, stream) {
  // Rounds down to whole buffers of 512 normals, 16 blocks each: first = 1000 skips 16 blocks, or
  // 48 steps.
  const std::uint64_t blocks = first / buffer_.size() * (buffer_.size() / LaneStream::kNormalsPerBlock);
  stream_.Skip(blocks * LaneStream::kStepsPerNormalBlock);
  Refill();
  // Set after Refill, which resets next_ to 0; first = 1000 gives 488.
  next_ = static_cast<std::size_t>(first % buffer_.size());
}

void NormalSequence::Refill() {
  stream_.Normals(buffer_);
  next_ = 0;
}

void RandomNormals(std::uint64_t seed, std::uint64_t chunk, std::uint64_t first, std::span<double> out) {
  NormalSequence normals(seed, chunk, first);
  for (double& value : out) value = normals.Next();
}

}  // namespace vorlund::lab
