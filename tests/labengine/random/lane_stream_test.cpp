#include "labengine/random/lane_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "labengine/detect/theory.h"
#include "labengine/random/random_reference.h"
#include "tests/labengine/every_target.h"

namespace vorlund::lab {
namespace {

constexpr std::size_t kStep = LaneStream::kWordsPerStep;
constexpr std::size_t kBlock = LaneStream::kNormalsPerBlock;

std::vector<std::uint32_t> FloatBits(const std::vector<float>& values) {
  std::vector<std::uint32_t> bits(values.size());
  std::transform(values.begin(), values.end(), bits.begin(),
                 [](float v) { return std::bit_cast<std::uint32_t>(v); });
  return bits;
}

struct StreamCase {
  std::uint64_t seed;
  std::uint64_t chunk;
  std::uint32_t stream;
  std::size_t first_call;  // values drawn by a first call, then as many by a second

  friend void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << "seed " << c.seed << ", chunk " << c.chunk << ", stream " << c.stream << ", " << c.first_call
         << " steps a call";
  }
};

using SimdAgainstReference = testing::OnEveryTarget<StreamCase>;

// Each instruction set's SIMD code and the plain statement give the same bits, across calls too.
TEST_P(SimdAgainstReference, WordsAreIdentical) {
  const StreamCase c = the_case();
  LaneStream simd(c.seed, c.chunk, c.stream);
  LaneStream plain(c.seed, c.chunk, c.stream);
  for (int call = 0; call < 2; ++call) {
    std::vector<std::uint32_t> fast(c.first_call * kStep), slow(c.first_call * kStep);
    simd.Words(fast);
    plain.WordsReference(slow);
    ASSERT_EQ(fast, slow) << "call " << call;
  }
  EXPECT_EQ(simd.state(), plain.state());
}

TEST_P(SimdAgainstReference, NormalsAreIdenticalBitForBit) {
  const StreamCase c = the_case();
  LaneStream simd(c.seed, c.chunk, c.stream);
  LaneStream plain(c.seed, c.chunk, c.stream);
  for (int call = 0; call < 2; ++call) {
    std::vector<float> fast(c.first_call * kBlock), slow(c.first_call * kBlock);
    simd.Normals(fast);
    plain.NormalsReference(slow);
    ASSERT_EQ(FloatBits(fast), FloatBits(slow)) << "call " << call;
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, SimdAgainstReference,
                         testing::OnEveryTargetWith(::testing::Values(StreamCase{1, 0, 0, 1},
                                                                      StreamCase{1, 0, 1, 7},
                                                                      StreamCase{0, 12345, 1, 64},
                                                                      StreamCase{~0ULL, ~0ULL, 7, 300})),
                         testing::TargetCaseName());

TEST(LaneStream, SkipEqualsDrawingAndDropping) {
  LaneStream skipped(5, 9, 1);
  LaneStream drawn(5, 9, 1);
  skipped.Skip(LaneStream::kStepsPerNormalBlock * 10);
  std::vector<float> dropped(10 * kBlock);
  drawn.Normals(dropped);
  std::vector<float> a(4 * kBlock), b(4 * kBlock);
  skipped.Normals(a);
  drawn.Normals(b);
  EXPECT_EQ(FloatBits(a), FloatBits(b));
}

// Seed, chunk and stream each select a different sequence.
TEST(LaneStream, EveryKeyPartChangesTheWords) {
  const auto first_words = [](std::uint64_t seed, std::uint64_t chunk, std::uint32_t stream) {
    LaneStream s(seed, chunk, stream);
    std::vector<std::uint32_t> w(kStep);
    s.Words(w);
    return w;
  };
  const auto base = first_words(1, 1, 0);
  EXPECT_NE(base, first_words(2, 1, 0));
  EXPECT_NE(base, first_words(1, 2, 0));
  EXPECT_NE(base, first_words(1, 1, 1));
}

TEST(LaneStream, PartialStepsAreRefused) {
  LaneStream s(1, 0, 0);
  std::vector<std::uint32_t> words(kStep + 1);
  std::vector<float> normals(kBlock - 2);
  EXPECT_THROW(s.Words(words), std::invalid_argument);
  EXPECT_THROW(s.Normals(normals), std::invalid_argument);
}

// Every bit position of the words is a fair coin, and consecutive words of a lane are not correlated bit by
// bit: a wrong shift or rotation in the generator shows up here.
TEST(LaneStream, WordBitsAreBalancedAndIndependent) {
  constexpr std::size_t kSteps = 1 << 12;
  LaneStream s(3, 4, 0);
  std::vector<std::uint32_t> w(kSteps * kStep);
  s.Words(w);
  const double n = static_cast<double>(w.size());
  for (int bit = 0; bit < 32; ++bit) {
    double ones = 0;
    double agree = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
      ones += (w[i] >> bit) & 1u;
      if (i >= kStep) agree += ((w[i] ^ w[i - kStep]) >> bit & 1u) == 0;
    }
    // 5 standard deviations of a fair coin count.
    EXPECT_NEAR(ones / n, 0.5, 5 * 0.5 / std::sqrt(n)) << "bit " << bit;
    EXPECT_NEAR(agree / (n - kStep), 0.5, 5 * 0.5 / std::sqrt(n - kStep)) << "bit " << bit;
  }
}

// -ln u, which makes the radius and so the tail, against the standard library over the whole range of u.
TEST(LaneStream, MinusLogFollowsTheLibraryOverTheWholeRange) {
  for (const double u :
       {0x1p-48, 1e-12, 3.3e-7, 0.001, 0.1, 0.5, 0.70710678, 0.7071069, 0.9, 0.999999, 1.0}) {
    const float uf = static_cast<float>(u);
    const double expected = -std::log(static_cast<double>(uf));
    EXPECT_NEAR(reference::MinusLog(uf), expected, 2e-7 * std::max(1.0, expected)) << "u = " << u;
  }
}

// The radius reaches past 8 sigma: the words that make the smallest u give the largest normals.
TEST(LaneStream, TailReachesBeyondEightSigma) {
  const auto [first, second] = reference::NormalPair(0, 0, 0);
  EXPECT_GT(std::abs(first), 8.1f);
  EXPECT_LE(std::abs(first), LaneStream::kLargestNormal);
  EXPECT_LT(std::abs(second), 1e-5f);
  // The next grid points of u still give distinct radii: no thinning near the top.
  const auto [next, unused] = reference::NormalPair(0, 1u << 9, 0);
  EXPECT_GT(std::abs(first) - std::abs(next), 0.01f);
}

// On 2^24 normals: the fractions beyond 3, 4 and 5 sigma on each side and on both lie within their 99.9 %
// Clopper-Pearson intervals, and so do the mean and variance within five standard errors. A generator that
// cut its tail at 5 sigma would see none of the ~10 values expected beyond it, outside the interval.
TEST(LaneStream, NormalsHaveTheGaussianTails) {
  constexpr std::size_t kCount = 1 << 24;
  LaneStream s(11, 0, 1);
  std::vector<float> z(kCount);
  s.Normals(z);

  struct Tail {
    double threshold;
    std::size_t above = 0;
    std::size_t below = 0;
  };
  std::vector<Tail> tails = {{3.0}, {4.0}, {5.0}};
  double sum = 0;
  double sum_squares = 0;
  for (const float value : z) {
    const double v = value;
    sum += v;
    sum_squares += v * v;
    for (Tail& t : tails) {
      t.above += v > t.threshold;
      t.below += v < -t.threshold;
    }
  }
  const double n = kCount;
  for (const Tail& t : tails) {
    const double one_side = GaussianQ(t.threshold);
    const struct {
      const char* side;
      double count;
      double p;
    } checks[] = {{"above", static_cast<double>(t.above), one_side},
                  {"below", static_cast<double>(t.below), one_side},
                  {"both", static_cast<double>(t.above + t.below), 2 * one_side}};
    for (const auto& c : checks) {
      const Interval seen = ClopperPearson(static_cast<std::uint64_t>(c.count), kCount, 0.999);
      EXPECT_LE(seen.lower, c.p) << c.side << " " << t.threshold << " sigma: " << c.count;
      EXPECT_GE(seen.upper, c.p) << c.side << " " << t.threshold << " sigma: " << c.count;
    }
  }
  const double mean = sum / n;
  const double variance = sum_squares / n - mean * mean;
  EXPECT_NEAR(mean, 0.0, 5.0 / std::sqrt(n));
  EXPECT_NEAR(variance, 1.0, 5.0 * std::sqrt(2.0 / n));
}

}  // namespace
}  // namespace vorlund::lab
