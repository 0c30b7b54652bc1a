/*
 * Checks that seed, chunk and start position fix what RandomNormals and RandomBits write, and that
 * the values are Gaussian and fair. The first two tests compare draws with each other exactly; the
 * later ones gather counts over many draws and hold them against theory from GaussianQ and
 * ClopperPearson or against a standard error. The seeds are constants, so a pass does not depend
 * on luck from run to run, but a new seed may fall outside a 99.9 % limit by chance.
 */
#include "labengine/random/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "labengine/detect/theory.h"

namespace vorlund::lab {
namespace {

TEST(RandomTest, AnySliceOfTheStreamIsTheSameValues) {
  std::vector<double> whole(101);
  RandomNormals(7, 3, 0, whole);
  std::vector<std::uint8_t> bits(301);
  RandomBits(7, 3, 0, bits);
  // Odd and even starts, one just past 32 and one at 64, let a slice begin inside a group of
  // values as well as at its edge.
  for (const std::size_t first : {std::size_t{1}, std::size_t{2}, std::size_t{33}, std::size_t{64}}) {
    SCOPED_TRACE(first);
    std::vector<double> slice(whole.size() - first);
    RandomNormals(7, 3, first, slice);
    EXPECT_TRUE(std::equal(slice.begin(), slice.end(), whole.begin() + static_cast<std::ptrdiff_t>(first)));
    std::vector<std::uint8_t> bit_slice(bits.size() - first);
    RandomBits(7, 3, first, bit_slice);
    EXPECT_TRUE(
        std::equal(bit_slice.begin(), bit_slice.end(), bits.begin() + static_cast<std::ptrdiff_t>(first)));
  }
}

TEST(RandomTest, SeedsAndChunksGiveDifferentStreams) {
  std::vector<double> base(8), other_chunk(8), other_seed(8);
  RandomNormals(1, 0, 0, base);
  RandomNormals(1, 1, 0, other_chunk);
  RandomNormals(2, 0, 0, other_seed);
  EXPECT_NE(base, other_chunk);
  EXPECT_NE(base, other_seed);
}

// Fractions beyond 3, 4 and 5 sigma (two-sided) must lie within the 99.9 % interval of what was seen, as
// must the mean and variance: a generator that cut or thinned the tail fails the 4 and 5 sigma rows.
TEST(RandomTest, NormalsHaveGaussianTailsMeanAndVariance) {
  // 40 chunks of 500,000 make 2e7 values, of which about 11 are expected beyond 5 sigma. With far
  // fewer draws that row could see none and fail by chance.
  constexpr std::uint64_t kChunks = 40;
  constexpr std::size_t kPerChunk = 500'000;
  const double thresholds[] = {3.0, 4.0, 5.0};
  std::uint64_t beyond[3] = {};
  double sum = 0.0;
  double sum_squares = 0.0;
  std::vector<double> normals(kPerChunk);
  for (std::uint64_t chunk = 0; chunk < kChunks; ++chunk) {
    RandomNormals(12345, chunk, 0, normals);
    for (const double x : normals) {
      sum += x;
      sum_squares += x * x;
      for (int t = 0; t < 3; ++t) beyond[t] += std::abs(x) > thresholds[t] ? 1 : 0;
    }
  }
  const std::uint64_t n = kChunks * kPerChunk;
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(thresholds[t]);
    const double expected = 2.0 * GaussianQ(thresholds[t]);
    const Interval seen = ClopperPearson(beyond[t], n, 0.999);
    EXPECT_GT(beyond[t], 0u);
    EXPECT_LE(seen.lower, expected);
    EXPECT_GE(seen.upper, expected);
  }
  const double mean = sum / static_cast<double>(n);
  const double variance = sum_squares / static_cast<double>(n) - mean * mean;
  // Standard errors: 1/sqrt(n) for the mean, sqrt(2/n) for the variance; 3.3 of them is 99.9 %.
  EXPECT_LT(std::abs(mean), 3.3 / std::sqrt(static_cast<double>(n)));
  EXPECT_LT(std::abs(variance - 1.0), 3.3 * std::sqrt(2.0 / static_cast<double>(n)));
}

TEST(RandomTest, BitsAreBalanced) {
  std::vector<std::uint8_t> bits(1'000'000);
  RandomBits(99, 5, 0, bits);
  std::uint64_t ones = 0;
  for (const std::uint8_t b : bits) ones += b;
  const double n = static_cast<double>(bits.size());
  // The number of ones in n fair bits has standard deviation sqrt(n) / 2, which is 500 for a
  // million bits, so the count may stray 1,650 from 500,000.
  EXPECT_LT(std::abs(static_cast<double>(ones) - n / 2), 3.3 * std::sqrt(n) / 2);
}

}  // namespace
}  // namespace vorlund::lab
