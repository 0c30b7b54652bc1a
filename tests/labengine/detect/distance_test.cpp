#include "labengine/detect/distance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "labengine/detect/events.h"
#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

TEST(DistanceTest, BuiltInTargetsHaveTheirHandDerivedDistances) {
  struct Case {
    Target target;
    int squared_minimum;
    int matched_filter_bound;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name);
    const DistanceResult result = MinimumDistance(c.target, true);
    EXPECT_EQ(result.squared_minimum, c.squared_minimum);
    EXPECT_EQ(result.matched_filter_bound, c.matched_filter_bound);
    EXPECT_EQ(c.target.energy(), c.matched_filter_bound);
    ASSERT_FALSE(result.dominant_events.empty());
    EXPECT_EQ(PatternText(result.dominant_events.front().written_error), c.shortest_event);
    for (const DistanceEvent& event : result.dominant_events)
      EXPECT_EQ(event.squared_distance, c.squared_minimum);
  }
}

// The events at d^2 min of dicode and PR4 are +-(1, 1, ..., 1) and +-(1, 0, 1, 0, ..., 1) with n ones;
// each needs n particular written bits (2^-n). With the precoder each costs 2 data bits (where it starts
// and just after it ends), without it n; n runs to what fits in the searched length.
TEST(DistanceTest, MultiplicitySumsTheDominantEvents) {
  const auto sum = [](int most_ones, bool precoder) {
    double total = 0.0;
    for (int n = 1; n <= most_ones; ++n) total += 2.0 * (precoder ? 2 : n) * std::ldexp(1.0, -n);
    return total;
  };
  struct Case {
    Target target;
    bool precoder;
    int length;
    double multiplicity;
  };
  const Case cases[] = {
      {Dicode(), true, 16, sum(16, true)}, {Dicode(), false, 16, sum(16, false)},
      {Pr4(), true, 16, sum(8, true)},  // (1,0,...,1) with n ones is 2n - 1 long
      {Pr4(), false, 16, sum(8, false)},   {Pr4(), true, 5, sum(3, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.name + (c.precoder ? " precoded" : " plain") + " length " +
                 std::to_string(c.length));
    const DistanceResult result = MinimumDistance(c.target, c.precoder, c.length);
    EXPECT_EQ(result.searched_length, c.length);
    EXPECT_NEAR(result.multiplicity, c.multiplicity, 1e-12);
  }
}

TEST(DistanceTest, RefusesAnEmptySearch) {
  EXPECT_THROW((void)MinimumDistance(Pr4(), true, 0), InputError);
  EXPECT_THROW((void)MinimumDistance(MakeTarget({2, 1}), true), InputError);
  EXPECT_EQ(MinimumDistance(MakeTarget({2, 1}), false).squared_minimum, 5);
}

}  // namespace
}  // namespace vorlund::lab
