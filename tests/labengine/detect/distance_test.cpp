#include "labengine/detect/distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "labengine/detect/events.h"
#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

TEST(DistanceTest, TargetsHaveTheirHandDerivedDistances) {
  struct Case {
    Target target;
    double squared_minimum;
    double matched_filter_bound;
    const char* shortest_event;  // a written error pattern reaching d^2 min
  };
  const Case cases[] = {
      // dicode: e = (1): outputs (1, -1), 2; no pattern can do better than its first and last outputs.
      {Dicode(), 2, 2, "+"},
      // PR4: e = (1): outputs (1, 0, -1), 2; the same first/last bound as dicode.
      {Pr4(), 2, 2, "+"},
      // EPR4: e = (1): 1+1+1+1 = 4; e = (1,-1,1) gives (1,0,-1,1,0,-1), also 4.
      {Epr4(), 4, 4, "+"},
      // E2PR4: e = (1,-1,1) gives (1,1,-1,0,1,-1,-1), 6, below the single error's 1+4+0+4+1 = 10.
      {E2pr4(), 6, 10, "+-+"},
      // [1, -0.09, -0.68]: the single error, 1 + 0.0081 + 0.4624; the nearest other, (1,0,1), gives
      // (1, -0.09, 0.32, -0.09, -0.68), 1.581.
      {MakeTarget({1, -0.09, -0.68}), 1.4705, 1.4705, "+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name);
    const DistanceResult result = MinimumDistance(c.target);
    EXPECT_NEAR(result.squared_minimum, c.squared_minimum, 1e-12);
    EXPECT_NEAR(result.matched_filter_bound, c.matched_filter_bound, 1e-12);
    EXPECT_EQ(result.searched_length, kDefaultEventSearchLength);
    ASSERT_FALSE(result.dominant_events.empty());
    EXPECT_EQ(PatternText(result.dominant_events.front().written_error), c.shortest_event);
    for (const DistanceEvent& event : result.dominant_events)
      EXPECT_NEAR(event.squared_distance, c.squared_minimum, 1e-9);
  }
}

// Data-bit errors of one written error event behind each precoder, where a data bit is c_k xor the fed-back
// written bits: off, one per wrong written bit; nrzi, c_k xor c_{k-1}; target, the odd taps of h.
TEST(DistanceTest, DominantEventsCostEachPrecoderItsHandCountedBits) {
  struct Case {
    Target target;
    Precoder precoder;
    const char* event;
    int data_bit_errors;
  };
  const Case cases[] = {
      // PR4 "+" at k: the target precoder 1/(1 xor D^2) flips a_k and a_{k+2}; nrzi a_k and a_{k+1}.
      {Pr4(), Precoder::kOff, "+", 1},
      {Pr4(), Precoder::kNrzi, "+", 2},
      {Pr4(), Precoder::kTarget, "+", 2},
      // PR4 "+0+": off 2; nrzi flips k, k+1, k+2, k+3; the target's D^2 copies cancel between them: k, k+4.
      {Pr4(), Precoder::kOff, "+0+", 2},
      {Pr4(), Precoder::kNrzi, "+0+", 4},
      {Pr4(), Precoder::kTarget, "+0+", 2},
      // EPR4 "+": the target precoder 1/(1 xor D xor D^2 xor D^3) flips a_k .. a_{k+3}.
      {Epr4(), Precoder::kOff, "+", 1},
      {Epr4(), Precoder::kNrzi, "+", 2},
      {Epr4(), Precoder::kTarget, "+", 4},
      // EPR4 "+-+" (written flips at k, k+1, k+2): nrzi k, k+3; target k, k+2, k+3, k+5.
      {Epr4(), Precoder::kOff, "+-+", 3},
      {Epr4(), Precoder::kNrzi, "+-+", 2},
      {Epr4(), Precoder::kTarget, "+-+", 4},
      // E2PR4 "+-+": nrzi k, k+3; the target precoder 1/(1 xor D^4) repeats the three flips four bits on.
      {E2pr4(), Precoder::kOff, "+-+", 3},
      {E2pr4(), Precoder::kNrzi, "+-+", 2},
      {E2pr4(), Precoder::kTarget, "+-+", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name + " " + std::string(PrecoderName(c.precoder)) + " " + c.event);
    const DistanceResult result = MinimumDistance(c.target);
    const auto event =
        std::find_if(result.dominant_events.begin(), result.dominant_events.end(),
                     [&](const DistanceEvent& e) { return PatternText(e.written_error) == c.event; });
    ASSERT_NE(event, result.dominant_events.end()) << "not a dominant event";
    const auto index = static_cast<std::size_t>(event - result.dominant_events.begin());
    EXPECT_EQ(result.Cost(c.precoder).data_bit_errors[index], c.data_bit_errors);
  }
}

// The events at d^2 min of dicode and PR4 are +-(1, 1, ..., 1) and +-(1, 0, 1, 0, ..., 1) with n ones;
// each needs n particular written bits (2^-n). Behind the target precoder each costs 2 data bits (where it
// starts and just after it ends), without one n, behind nrzi on PR4 2n; n runs to what fits in the length.
TEST(DistanceTest, MultiplicitySumsTheDominantEvents) {
  const auto sum = [](int most_ones, auto bits_of) {
    double total = 0.0;
    for (int n = 1; n <= most_ones; ++n) total += 2.0 * bits_of(n) * std::ldexp(1.0, -n);
    return total;
  };
  const auto two = [](int) { return 2; };
  const auto n_bits = [](int n) { return n; };
  const auto twice_n = [](int n) { return 2 * n; };
  struct Case {
    Target target;
    Precoder precoder;
    int length;
    double multiplicity;
  };
  const Case cases[] = {
      {Dicode(), Precoder::kTarget, 16, sum(16, two)}, {Dicode(), Precoder::kOff, 16, sum(16, n_bits)},
      {Pr4(), Precoder::kTarget, 16, sum(8, two)},  // (1,0,...,1) with n ones is 2n - 1 long
      {Pr4(), Precoder::kOff, 16, sum(8, n_bits)},     {Pr4(), Precoder::kNrzi, 16, sum(8, twice_n)},
      {Pr4(), Precoder::kTarget, 5, sum(3, two)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name + " " + std::string(PrecoderName(c.precoder)) + " length " +
                 std::to_string(c.length));
    const DistanceResult result = MinimumDistance(c.target, c.length);
    EXPECT_EQ(result.searched_length, c.length);
    EXPECT_NEAR(result.Cost(c.precoder).multiplicity, c.multiplicity, 1e-12);
  }
}

TEST(DistanceTest, CostsOnlyThePrecodersThatApply) {
  EXPECT_THROW((void)MinimumDistance(Pr4(), 0), InputError);
  const DistanceResult even = MinimumDistance(MakeTarget({2, 1}));
  EXPECT_EQ(even.squared_minimum, 5);
  EXPECT_THROW((void)even.Cost(Precoder::kTarget), InputError);
  EXPECT_EQ(even.Cost(Precoder::kOff).data_bit_errors.front(), 1);
  EXPECT_EQ(MinimumDistance(MakeTarget({1, 0.5})).costs.size(), 2u);
}

}  // namespace
}  // namespace vorlund::lab
