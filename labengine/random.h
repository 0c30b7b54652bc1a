#pragma once

#include <cstdint>
#include <span>

namespace vorlund::lab {

// The engine's random stream: counter-based, so every value is a pure function of (seed, chunk, stream,
// index) and results do not depend on threads, shards or SIMD width.
//
// Definition: Philox4x32-10 (Salmon et al., "Parallel random numbers: as easy as 1, 2, 3", SC 2011) with
// key = (seed low 32 bits, seed high 32 bits) and counter = (block, stream, chunk low 32, chunk high 32).
// Block b yields four 32-bit words w[4b .. 4b+3].
// - Data bits (stream kBitStream): bit i of a chunk is bit (i % 32) of word i / 32 (least significant
//   bit first).
// - Normals (stream kNoiseStream): block b gives normals 2b and 2b+1 by Box-Muller from two 53-bit
//   uniforms u1 = ((w0 << 21 | w1 >> 11) + 0.5) / 2^53 and u2 = (w2 << 21 | w3 >> 11) / 2^53:
//   r = sqrt(-2 ln u1), normal 2b = r cos(2 pi u2), normal 2b+1 = r sin(2 pi u2), in double.
//   u1 never reaches 0 or 1, and the smallest u1 is 2^-54, so the tail runs to 8.6 sigma, not cut short.
inline constexpr std::uint32_t kBitStream = 0;
inline constexpr std::uint32_t kNoiseStream = 1;

struct PhiloxBlock {
  std::uint32_t word[4];
};

// The Philox4x32-10 bijection of `counter` under the key (key0, key1).
PhiloxBlock Philox4x32(PhiloxBlock counter, std::uint32_t key0, std::uint32_t key1);

// One Philox4x32-10 block of the stream.
PhiloxBlock RandomBlock(std::uint64_t seed, std::uint64_t chunk, std::uint32_t stream, std::uint32_t block);

// Data bits first .. first + out.size() - 1 of chunk `chunk`, one 0/1 per byte.
void RandomBits(std::uint64_t seed, std::uint64_t chunk, std::uint64_t first, std::span<std::uint8_t> out);

// Standard normals first .. first + out.size() - 1 of chunk `chunk`.
void RandomNormals(std::uint64_t seed, std::uint64_t chunk, std::uint64_t first, std::span<double> out);

}  // namespace vorlund::lab
