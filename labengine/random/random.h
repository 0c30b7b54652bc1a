#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "labengine/random/lane_stream.h"

namespace vorlund::lab {

// The engine's random stream: every value is a pure function of (seed, chunk, stream, index), so results
// do not depend on threads, shards or SIMD width.
//
// Definition: the stream of (seed, chunk, stream) is the LaneStream of lane_stream.h, sixteen xoshiro128++
// generators side by side, seeded through SplitMix64 from the three; word i is generator i % 16 at its step
// i / 16. It is laid out for SIMD so the fast chunk kernel (simd/chunk_lanes.h) draws these very values.
// - Data bits (stream kBitStream): bit i of a chunk is bit (i % 32) of word i / 32 (least significant
//   bit first).
// - Normals (stream kNoiseStream): block b takes steps 3b, 3b+1 and 3b+2 of each generator g and gives its
//   Box-Muller pair as normals 32b + g and 32b + 16 + g. The radius uses 47 bits, so the smallest u is 2^-48
//   and the tail runs to 8.16 sigma, not cut short or thinned; the arithmetic is float with +, -, *, / and
//   sqrt only, so every instruction set gives the same bits (random_reference.h states it plainly).
inline constexpr std::uint32_t kBitStream = 0;
inline constexpr std::uint32_t kNoiseStream = 1;
// - Jitter (stream kJitterStream): the physical channel's transition jitter, normals laid out as above.
inline constexpr std::uint32_t kJitterStream = 2;

// Data bits first .. first + out.size() - 1 of chunk `chunk`, one 0/1 per byte.
void RandomBits(std::uint64_t seed, std::uint64_t chunk, std::uint64_t first, std::span<std::uint8_t> out);

// Standard normals first .. first + out.size() - 1 of chunk `chunk`. A slice starting late costs the steps
// before it (a few ns per 32 normals skipped), so long runs are best drawn in one call or a NormalSequence.
void RandomNormals(std::uint64_t seed, std::uint64_t chunk, std::uint64_t first, std::span<double> out);

// The normals of chunk `chunk` of `stream` in order from `first` on, drawn a few hundred at a time.
class NormalSequence {
 public:
  NormalSequence(std::uint64_t seed, std::uint64_t chunk, std::uint64_t first,
                 std::uint32_t stream = kNoiseStream);
  double Next() {
    if (next_ == buffer_.size()) Refill();
    return buffer_[next_++];
  }

 private:
  void Refill();

  LaneStream stream_;
  std::array<float, 16 * LaneStream::kNormalsPerBlock> buffer_;
  std::size_t next_;
};

}  // namespace vorlund::lab
