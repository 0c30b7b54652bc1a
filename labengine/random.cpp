/*
 * Computes random bits and normals directly from their index by scrambling a counter, with no
 * state kept between calls. RandomBits and RandomNormals turn each position into a block number,
 * RandomBlock packs it with stream and chunk into a counter keyed by the seed, and Philox4x32
 * mixes that. A slice therefore matches the same range cut from a longer call.
 */
#include "labengine/random.h"

#include <cmath>
#include <numbers>

namespace vorlund::lab {

namespace {

constexpr std::uint32_t kMultiplier0 = 0xD2511F53u;
constexpr std::uint32_t kMultiplier1 = 0xCD9E8D57u;
constexpr std::uint32_t kWeyl0 = 0x9E3779B9u;
constexpr std::uint32_t kWeyl1 = 0xBB67AE85u;
constexpr int kRounds = 10;
constexpr double kTwoToMinus53 = 1.0 / 9007199254740992.0;

double Uniform53(std::uint32_t high, std::uint32_t low) {
  // All 32 bits of high sit above the top 21 bits of low, 53 in all, which a double holds exactly.
  const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 21) | (low >> 11);
  return static_cast<double>(bits) * kTwoToMinus53;
}

}  // namespace

PhiloxBlock Philox4x32(PhiloxBlock counter, std::uint32_t key0, std::uint32_t key1) {
  for (int round = 0; round < kRounds; ++round) {
    if (round > 0) {
      key0 += kWeyl0;
      key1 += kWeyl1;
    }
    const std::uint64_t product0 = static_cast<std::uint64_t>(kMultiplier0) * counter.word[0];
    const std::uint64_t product1 = static_cast<std::uint64_t>(kMultiplier1) * counter.word[2];
    const auto high0 = static_cast<std::uint32_t>(product0 >> 32);
    const auto high1 = static_cast<std::uint32_t>(product1 >> 32);
    // The new words are all built from the old counter before the assignment replaces it.
    counter = {{high1 ^ counter.word[1] ^ key0, static_cast<std::uint32_t>(product1),
                high0 ^ counter.word[3] ^ key1, static_cast<std::uint32_t>(product0)}};
  }
  return counter;
}

PhiloxBlock RandomBlock(std::uint64_t seed, std::uint64_t chunk, std::uint32_t stream, std::uint32_t block) {
  const PhiloxBlock counter{
      {block, stream, static_cast<std::uint32_t>(chunk), static_cast<std::uint32_t>(chunk >> 32)}};
  return Philox4x32(counter, static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32));
}

void RandomBits(std::uint64_t seed, std::uint64_t chunk, std::uint64_t first, std::span<std::uint8_t> out) {
  std::uint64_t position = first;
  std::size_t i = 0;
  while (i < out.size()) {
    const std::uint64_t word_index = position / 32;
    // Bit 200 is bit 8 of word 6, so block 1, word[2]. The block number is cut to 32 bits, so
    // positions repeat after 2^39 bits.
    const PhiloxBlock block =
        RandomBlock(seed, chunk, kBitStream, static_cast<std::uint32_t>(word_index / 4));
    const std::uint32_t word = block.word[word_index % 4];
    for (auto bit = static_cast<unsigned>(position % 32); bit < 32 && i < out.size(); ++bit, ++i, ++position)
      out[i] = static_cast<std::uint8_t>((word >> bit) & 1u);
  }
}

void RandomNormals(std::uint64_t seed, std::uint64_t chunk, std::uint64_t first, std::span<double> out) {
  std::uint64_t position = first;
  std::size_t i = 0;
  while (i < out.size()) {
    const PhiloxBlock block =
        RandomBlock(seed, chunk, kNoiseStream, static_cast<std::uint32_t>(position / 2));
    // The half-step offset keeps u1 inside (0, 1), so the log is finite and the largest radius is
    // sqrt(2 * 54 ln 2), about 8.65.
    const double u1 = Uniform53(block.word[0], block.word[1]) + 0.5 * kTwoToMinus53;
    const double u2 = Uniform53(block.word[2], block.word[3]);
    const double radius = std::sqrt(-2.0 * std::log(u1));
    const double angle = 2.0 * std::numbers::pi * u2;
    // An odd first starts on the sine half: first = 5 takes the sine of block 2, then moves on to
    // block 3.
    if (position % 2 == 0) {
      out[i++] = radius * std::cos(angle);
      ++position;
      // Stops when out ends on a cosine; the sine below would be written past its end.
      if (i == out.size()) break;
    }
    out[i++] = radius * std::sin(angle);
    ++position;
  }
}

}  // namespace vorlund::lab
