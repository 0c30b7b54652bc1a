/*
 * Tests three point builders that feed one another: a quarter circle running from (r, 0) to (0,
 * r), the closed polygon mirrored from it, and the left and right ends of each row. Small radii
 * are compared with written-out tables. Radii up to 300 are compared with properties and with a
 * closed form computed here, independent of the builders. The helpers allocate the arrays and pass
 * the quarter on, so a quarter has to be built before a polygon or edges.
 */
#include "raster/circle_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

constexpr int kLargestRadius = 300;

Points AsPairs(const std::vector<CirclePoint>& points) {
  Points pairs;
  for (const CirclePoint& p : points) pairs.emplace_back(p.x, p.y);
  return pairs;
}

// Every array is exactly as large as the room the caller owes, so a write past it shows under ASan.
std::vector<CirclePoint> QuarterOf(int r) {
  std::vector<CirclePoint> quarter(2 * r);
  // Starts at an impossible count, so a builder that never stores n fails the range check below.
  int n = -1;
  BuildQuarterCircle(r, quarter.data(), &n);
  EXPECT_GE(n, 2);
  EXPECT_LE(n, 2 * r);
  // The checks above do not stop the test, so the clamp keeps a wrong count from reaching resize
  // as a negative or oversized length.
  quarter.resize(std::clamp(n, 0, 2 * r));
  return quarter;
}

// Four quarters of n points share their axis points, which leaves 4(n - 1) distinct ones, and the
// first is repeated to close the polygon. For r = 2, n is 4 and the polygon has 13 points.
std::vector<CirclePoint> PolygonOf(const std::vector<CirclePoint>& quarter) {
  const int n = static_cast<int>(quarter.size());
  std::vector<CirclePoint> polygon(4 * n - 3);
  BuildCirclePolygon(quarter.data(), polygon.data(), n);
  return polygon;
}

struct Edges {
  Points left;
  Points right;
};

Edges EdgesOf(int r, const std::vector<CirclePoint>& quarter) {
  // The filler lies far outside the radii used here, so a row the builder skips shows up in the
  // comparison.
  std::vector<CirclePoint> left(2 * r + 1, {-9999, -9999});
  std::vector<CirclePoint> right(2 * r + 1, {-9999, -9999});
  int count = -1;
  BuildCircleEdges(quarter.data(), left.data(), right.data(), static_cast<int>(quarter.size()), &count);
  EXPECT_EQ(count, 2 * r + 1);
  return {AsPairs(left), AsPairs(right)};
}

// True for a step to one of the eight surrounding pixels; a repeated point has distance 0 and
// fails.
bool AreNeighbours(std::pair<int, int> p, std::pair<int, int> q) {
  return std::max(std::abs(p.first - q.first), std::abs(p.second - q.second)) == 1;
}

// The midpoint walk written as a closed form: on row b of the first octant, a is the largest whole number
// whose midpoint a - 1/2 lies strictly inside the circle, (2a - 1)^2 < 4 (r^2 - b^2).
int OctantA(int r, int b) {
  // For r = 5 and b = 3 the limit is 64: a = 4 gives 49, inside, and a = 5 gives 81, outside, so
  // the result is 4. The limit is a multiple of four and the square is odd, so the two are never
  // equal.
  const std::int64_t limit = 4 * (std::int64_t{r} * r - std::int64_t{b} * b);
  auto inside = [limit](std::int64_t a) { return (2 * a - 1) * (2 * a - 1) < limit; };
  // The floating-point root is just a first guess; the two loops settle the answer in exact
  // integers.
  auto a = static_cast<std::int64_t>((std::sqrt(static_cast<double>(limit)) + 1) / 2);
  while (a >= 0 && !inside(a)) --a;  // -1 once no a >= 0 is left, which ends the octant
  while (inside(a + 1)) ++a;
  return static_cast<int>(a);
}

TEST(QuarterCircle, SmallRadiiGiveTheListedPoints) {
  struct Case {
    int r;
    Points quarter;
  };
  const Case cases[] = {
      {1, {{1, 0}, {0, 1}}},
      {2, {{2, 0}, {2, 1}, {1, 2}, {0, 2}}},
      {3, {{3, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 3}}},
      {4, {{4, 0}, {4, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 4}, {0, 4}}},
      {5, {{5, 0}, {5, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 5}, {0, 5}}},
      {6, {{6, 0}, {6, 1}, {6, 2}, {5, 3}, {4, 4}, {3, 5}, {2, 6}, {1, 6}, {0, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(AsPairs(QuarterOf(c.r)), c.quarter);
  }
}

TEST(QuarterCircle, LengthsForRadiiOneToTwelve) {
  // A quarter is the octant's rows and their mirror images, less one when the octant ends on the
  // diagonal. At r = 2 two rows give 4 points; at r = 4 four rows ending in (3, 3) give 7.
  const int lengths[] = {2, 4, 5, 7, 8, 9, 11, 12, 14, 15, 17, 18};
  for (int r = 1; r <= 12; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(QuarterOf(r).size(), static_cast<std::size_t>(lengths[r - 1]));
  }
}

TEST(QuarterCircle, RunsFromAxisToAxisThroughTheMidpointOctantAndItsMirror) {
  for (int r = 1; r <= kLargestRadius; ++r) {
    SCOPED_TRACE(r);
    const Points quarter = AsPairs(QuarterOf(r));
    ASSERT_GE(quarter.size(), 2u);
    EXPECT_EQ(quarter.front(), std::make_pair(r, 0));
    EXPECT_EQ(quarter.back(), std::make_pair(0, r));
    // Together these allow steps left, up or diagonally up-left, and no gaps.
    for (std::size_t i = 1; i < quarter.size(); ++i) {
      EXPECT_TRUE(AreNeighbours(quarter[i - 1], quarter[i])) << "at " << i;
      EXPECT_LE(quarter[i].first, quarter[i - 1].first) << "at " << i;
      EXPECT_GE(quarter[i].second, quarter[i - 1].second) << "at " << i;
    }

    std::set<std::pair<int, int>> expected;
    // The octant ends where a falls below b. At r = 5 row 3 gives a = 4, and row 4 gives a = 3,
    // which stops the loop. A set absorbs the diagonal point, which is its own mirror image.
    for (int b = 0; OctantA(r, b) >= b; ++b) {
      expected.emplace(OctantA(r, b), b);
      expected.emplace(b, OctantA(r, b));
    }
    const std::set<std::pair<int, int>> listed(quarter.begin(), quarter.end());
    // Comparing sets alone would hide a repeated point, so the sizes are compared first.
    EXPECT_EQ(listed.size(), quarter.size()) << "a point is listed twice";
    EXPECT_EQ(listed, expected);
  }
}

TEST(CirclePolygon, SmallRadiiGiveTheListedPoints) {
  struct Case {
    int r;
    Points polygon;
  };
  const Case cases[] = {
      {2,
       {{2, 0},
        {2, 1},
        {1, 2},
        {0, 2},
        {-1, 2},
        {-2, 1},
        {-2, 0},
        {-2, -1},
        {-1, -2},
        {0, -2},
        {1, -2},
        {2, -1},
        {2, 0}}},
      {3,
       {{3, 0},
        {3, 1},
        {2, 2},
        {1, 3},
        {0, 3},
        {-1, 3},
        {-2, 2},
        {-3, 1},
        {-3, 0},
        {-3, -1},
        {-2, -2},
        {-1, -3},
        {0, -3},
        {1, -3},
        {2, -2},
        {3, -1},
        {3, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(AsPairs(PolygonOf(QuarterOf(c.r))), c.polygon);
  }
}

TEST(CirclePolygon, ClosesOnceAnticlockwiseThroughEveryOutlinePoint) {
  // Starts at 2 because radius 1 yields a quarter of just two points.
  for (int r = 2; r <= kLargestRadius; ++r) {
    SCOPED_TRACE(r);
    const std::vector<CirclePoint> quarter = QuarterOf(r);
    const int n = static_cast<int>(quarter.size());
    const Points polygon = AsPairs(PolygonOf(quarter));
    ASSERT_EQ(polygon.size(), static_cast<std::size_t>(4 * n - 3));

    EXPECT_EQ(polygon.front(), std::make_pair(r, 0));
    EXPECT_EQ(polygon.back(), polygon.front());
    // The axis points fall at multiples of n - 1. For r = 2 with n = 4 these are indices 3, 6 and
    // 9.
    EXPECT_EQ(polygon[n - 1], std::make_pair(0, r));
    EXPECT_EQ(polygon[2 * n - 2], std::make_pair(-r, 0));
    EXPECT_EQ(polygon[3 * n - 3], std::make_pair(0, -r));
    for (std::size_t i = 1; i < polygon.size(); ++i) {
      EXPECT_TRUE(AreNeighbours(polygon[i - 1], polygon[i])) << "at " << i;
    }

    // The closing point is left out, so any equal neighbours after sorting are a real second
    // visit.
    Points open(polygon.begin(), polygon.end() - 1);
    std::sort(open.begin(), open.end());
    EXPECT_EQ(std::adjacent_find(open.begin(), open.end()), open.end()) << "a point is visited twice";
    Points outline;
    // Mirroring an axis point yields it twice, since negating 0 changes nothing; unique removes
    // those copies before the comparison.
    for (const CirclePoint& p : quarter)
      for (const int sx : {-1, 1})
        for (const int sy : {-1, 1}) outline.emplace_back(sx * p.x, sy * p.y);
    std::sort(outline.begin(), outline.end());
    outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
    EXPECT_EQ(open, outline);

    // Twice the signed area; positive when the polygon turns anticlockwise with y upwards.
    std::int64_t area = 0;
    for (std::size_t i = 1; i < polygon.size(); ++i)
      area += std::int64_t{polygon[i - 1].first} * polygon[i].second -
              std::int64_t{polygon[i].first} * polygon[i - 1].second;
    EXPECT_GT(area, 0);
  }
}

TEST(CirclePolygon, BuiltOverItsOwnQuarterMatchesASeparateArray) {
  for (int r = 2; r <= kLargestRadius; ++r) {
    SCOPED_TRACE(r);
    const std::vector<CirclePoint> quarter = QuarterOf(r);
    const int n = static_cast<int>(quarter.size());
    std::vector<CirclePoint> shared(4 * n - 3);
    std::copy(quarter.begin(), quarter.end(), shared.begin());
    // Input and output are the same array, with the quarter in its first n places, so the builder
    // must not overwrite quarter points it has yet to read.
    BuildCirclePolygon(shared.data(), shared.data(), n);
    EXPECT_EQ(AsPairs(shared), AsPairs(PolygonOf(quarter)));
  }
}

TEST(CircleEdges, SmallRadiiGiveTheListedRightEnds) {
  struct Case {
    int r;
    Points right;
  };
  const Case cases[] = {
      {1, {{0, 1}, {1, 0}, {0, -1}}},
      {2, {{1, 2}, {2, 1}, {2, 0}, {2, -1}, {1, -2}}},
      {3, {{1, 3}, {2, 2}, {3, 1}, {3, 0}, {3, -1}, {2, -2}, {1, -3}}},
      {4, {{1, 4}, {3, 3}, {3, 2}, {4, 1}, {4, 0}, {4, -1}, {3, -2}, {3, -3}, {1, -4}}},
      {5, {{2, 5}, {3, 4}, {4, 3}, {5, 2}, {5, 1}, {5, 0}, {5, -1}, {5, -2}, {4, -3}, {3, -4}, {2, -5}}},
      {6,
       {{2, 6},
        {3, 5},
        {4, 4},
        {5, 3},
        {6, 2},
        {6, 1},
        {6, 0},
        {6, -1},
        {6, -2},
        {5, -3},
        {4, -4},
        {3, -5},
        {2, -6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    const Edges edges = EdgesOf(c.r, QuarterOf(c.r));
    EXPECT_EQ(edges.right, c.right);
    Points left = c.right;
    // The left ends are the right ends with x negated, in the same row order.
    for (auto& p : left) p.first = -p.first;
    EXPECT_EQ(edges.left, left);
  }
}

TEST(CircleEdges, OneRowPerLineFromTopToBottomReachingTheWidestOutlinePoint) {
  for (int r = 1; r <= kLargestRadius; ++r) {
    SCOPED_TRACE(r);
    const std::vector<CirclePoint> quarter = QuarterOf(r);
    const Edges edges = EdgesOf(r, quarter);
    // Holds the largest x of the quarter in each row. For r = 5, row 5 contains x = 2, 1 and 0, so
    // its entry is 2.
    std::vector<int> widest(r + 1, -1);
    for (const CirclePoint& p : quarter) widest[p.y] = std::max(widest[p.y], p.x);
    for (int i = 0; i <= 2 * r; ++i) {
      // Index 0 is the top row y = r, index r the centre row and index 2r the bottom; the lower
      // half reuses the upper widths through abs.
      const int y = r - i;
      EXPECT_EQ(edges.right[i], std::make_pair(widest[std::abs(y)], y)) << "at " << i;
      EXPECT_EQ(edges.left[i], std::make_pair(-widest[std::abs(y)], y)) << "at " << i;
    }
  }
}

}  // namespace
