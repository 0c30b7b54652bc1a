#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "labengine/sweep/sweep.h"

namespace vorlund::lab::testing {

// What must agree between two results of the same chunks: two runs, a run and its shards' merge, or a run
// and what its file reads back as.
inline void ExpectSameCounts(const SweepResult& a, const SweepResult& b) {
  ASSERT_EQ(a.points.size(), b.points.size());
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.points[i].user_density, b.points[i].user_density);
    EXPECT_EQ(a.points[i].sigma, b.points[i].sigma);
    EXPECT_EQ(a.points[i].target, b.points[i].target);
    EXPECT_EQ(a.points[i].bits, b.points[i].bits);
    EXPECT_EQ(a.points[i].bit_errors, b.points[i].bit_errors);
    EXPECT_EQ(a.points[i].chunks, b.points[i].chunks);
    EXPECT_EQ(a.points[i].end, b.points[i].end);
    EXPECT_EQ(a.points[i].histogram, b.points[i].histogram);
    EXPECT_EQ(a.points[i].examples, b.points[i].examples);
  }
}

}  // namespace vorlund::lab::testing
