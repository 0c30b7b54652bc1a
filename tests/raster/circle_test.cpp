#include "raster/circle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "raster/circle_points.h"
#include "tests/raster/test_surface.h"

namespace {

constexpr int kLargestRadius = 300;

// Empty when both surfaces hold the same pixels, else the first pixel that differs.
std::string FirstDifference(const TestSurface& got, const TestSurface& want) {
  const std::size_t size = static_cast<std::size_t>(got.width()) * got.height();
  if (std::equal(got.rows()[0], got.rows()[0] + size, want.rows()[0])) return "";
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if (got.at(x, y) != want.at(x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               std::to_string(got.at(x, y)) + ", expected " + std::to_string(want.at(x, y));
  return "";
}

void Paint(TestSurface& s, int cx, int cy, const std::vector<std::pair<int, int>>& offsets, std::uint8_t c) {
  for (const auto& [dx, dy] : offsets) s.at(cx + dx, cy + dy) = c;
}

// The eight images (±a, ±b), (±b, ±a) of the first-octant pairs.
std::vector<std::pair<int, int>> OutlineOf(const std::vector<std::pair<int, int>>& pairs) {
  std::vector<std::pair<int, int>> points;
  for (const auto& [a, b] : pairs)
    for (const int sa : {-1, 1})
      for (const int sb : {-1, 1}) {
        points.emplace_back(sa * a, sb * b);
        points.emplace_back(sb * b, sa * a);
      }
  return points;
}

// Rows cy, cy ± 1, … cy ± r of a disc, each a run of 2 * halfWidth + 1 pixels about cx.
std::vector<std::pair<int, int>> DiscOf(const std::vector<int>& halfWidths) {
  std::vector<std::pair<int, int>> points;
  for (int j = 0; j < static_cast<int>(halfWidths.size()); ++j)
    for (int x = -halfWidths[j]; x <= halfWidths[j]; ++x) {
      points.emplace_back(x, j);
      points.emplace_back(x, -j);
    }
  return points;
}

struct SmallCircle {
  int r;
  std::vector<std::pair<int, int>> octantPairs;
  int outlinePixels;
  std::vector<int> halfWidths;
};

const SmallCircle kSmallCircles[] = {
    {1, {{1, 0}}, 4, {1, 0}},
    {2, {{2, 0}, {2, 1}}, 12, {2, 2, 1}},
    {3, {{3, 0}, {3, 1}, {2, 2}}, 16, {3, 3, 2, 1}},
    {4, {{4, 0}, {4, 1}, {3, 2}, {3, 3}}, 24, {4, 4, 3, 3, 1}},
    {5, {{5, 0}, {5, 1}, {5, 2}, {4, 3}}, 28, {5, 5, 5, 4, 3, 2}},
    {6, {{6, 0}, {6, 1}, {6, 2}, {5, 3}, {4, 4}}, 32, {6, 6, 6, 5, 4, 3, 2}},
};

// Colours with bits above the low byte, which the routines must drop.
constexpr int kColourArg = 0x1C3;
constexpr int kFillArg = 0x25A;
constexpr std::uint8_t kColour = 0xC3;
constexpr std::uint8_t kFill = 0x5A;

TEST(SmallCircles, OutlinesAreTheEightImagesOfTheOctantPairs) {
  for (const SmallCircle& c : kSmallCircles) {
    SCOPED_TRACE(c.r);
    TestSurface want(20, 20);
    Paint(want, 9, 10, OutlineOf(c.octantPairs), kColour);
    EXPECT_EQ(want.PixelsNot(0).size(), static_cast<std::size_t>(c.outlinePixels));

    TestSurface set(20, 20);
    DrawCircle(set.rows(), 9, 10, c.r, kColourArg);
    EXPECT_EQ(FirstDifference(set, want), "");
    EXPECT_TRUE(set.GuardIntact());

    TestSurface xored(20, 20);
    DrawCircleXor(xored.rows(), 9, 10, c.r, kColourArg);
    EXPECT_EQ(FirstDifference(xored, want), "");
    EXPECT_TRUE(xored.GuardIntact());
  }
}

TEST(SmallCircles, DiscsHaveTheListedRowWidthsAndOutline) {
  for (const SmallCircle& c : kSmallCircles) {
    SCOPED_TRACE(c.r);
    TestSurface wantDisc(20, 20);
    Paint(wantDisc, 9, 10, DiscOf(c.halfWidths), kColour);
    TestSurface disc(20, 20);
    FillCircle(disc.rows(), 9, 10, c.r, kColourArg);
    EXPECT_EQ(FirstDifference(disc, wantDisc), "");
    EXPECT_TRUE(disc.GuardIntact());

    TestSurface wantFilled(20, 20);
    Paint(wantFilled, 9, 10, DiscOf(c.halfWidths), kFill);
    Paint(wantFilled, 9, 10, OutlineOf(c.octantPairs), kColour);
    TestSurface filled(20, 20);
    DrawCircleFilled(filled.rows(), 9, 10, c.r, kColourArg, kFillArg);
    EXPECT_EQ(FirstDifference(filled, wantFilled), "");
    EXPECT_TRUE(filled.GuardIntact());
  }
}

TEST(SmallCircles, DiscPixelCountsForRadiiOneToTen) {
  const std::size_t counts[] = {5, 21, 37, 61, 97, 129, 177, 221, 277, 349};
  for (int r = 1; r <= 10; ++r) {
    SCOPED_TRACE(r);
    TestSurface s(25, 25);
    FillCircle(s.rows(), 12, 12, r, 1);
    EXPECT_EQ(s.PixelsNot(0).size(), counts[r - 1]);
  }
}

// A circle of radius r and its point lists; it sits one pixel in from the bottom left corner.
struct Circle {
  int r;
  int centre;
  std::vector<CirclePoint> polygon;
  std::vector<CirclePoint> left;
  std::vector<CirclePoint> right;

  explicit Circle(int radius) : r(radius), centre(radius + 1), left(2 * radius + 1), right(2 * radius + 1) {
    std::vector<CirclePoint> quarter(2 * r);
    int n = 0;
    BuildQuarterCircle(r, quarter.data(), &n);
    polygon.resize(4 * n - 3);
    BuildCirclePolygon(quarter.data(), polygon.data(), n);
    int rowCount = 0;
    BuildCircleEdges(quarter.data(), left.data(), right.data(), n, &rowCount);
  }

  void PaintOutline(TestSurface& s, std::uint8_t c) const {
    for (const CirclePoint& p : polygon) s.at(centre + p.x, centre + p.y) = c;
  }
  void PaintDisc(TestSurface& s, std::uint8_t c) const {
    for (std::size_t i = 0; i < right.size(); ++i)
      std::fill_n(s.rows()[centre + right[i].y] + centre + left[i].x, right[i].x - left[i].x + 1, c);
  }
};

// Surfaces big enough for the largest circle, reused for every radius because fresh ones cost more
// than the drawing. Whole surfaces are compared, so a write outside a circle's square shows too.
class CirclesOfManyRadii : public ::testing::Test {
 protected:
  static constexpr int kSide = 2 * kLargestRadius + 3;

  void Clear() {
    got_.Fill(0);
    want_.Fill(0);
  }
  // A byte pattern with every value in it.
  static void Scramble(TestSurface& s) {
    std::uint8_t* p = s.block();
    for (std::size_t i = 0; i < std::size_t{kSide} * kSide; ++i)
      p[i] = static_cast<std::uint8_t>(i * 37 + 11);
  }

  TestSurface got_{kSide, kSide};
  TestSurface want_{kSide, kSide};
};

// The polygon needs a quarter of three points or more, so these start at r = 2; the tables above
// cover r = 1.
TEST_F(CirclesOfManyRadii, DrawCircleSetsExactlyThePolygonPoints) {
  for (int r = 2; r <= kLargestRadius; ++r) {
    SCOPED_TRACE(r);
    const Circle circle(r);
    Clear();
    circle.PaintOutline(want_, kColour);
    DrawCircle(got_.rows(), circle.centre, circle.centre, r, kColourArg);
    ASSERT_EQ(FirstDifference(got_, want_), "");
    ASSERT_TRUE(got_.GuardIntact());
  }
}

TEST_F(CirclesOfManyRadii, DrawCircleXorFlipsEachOutlinePixelOnce) {
  for (int r = 2; r <= kLargestRadius; ++r) {
    SCOPED_TRACE(r);
    const Circle circle(r);
    Clear();
    DrawCircle(want_.rows(), circle.centre, circle.centre, r, kColourArg);
    DrawCircleXor(got_.rows(), circle.centre, circle.centre, r, kColourArg);
    ASSERT_EQ(FirstDifference(got_, want_), "");
  }

  // On a scrambled surface each outline pixel must change by exactly one xor.
  Scramble(got_);
  const std::vector<std::uint8_t> scrambled = got_.Snapshot();
  for (int r = 2; r <= kLargestRadius; ++r) {
    SCOPED_TRACE(r);
    const Circle circle(r);
    std::copy(scrambled.begin(), scrambled.end(), want_.block());
    // The polygon ends on its first point again, so that point is flipped once more to flip it once.
    for (const CirclePoint& p : circle.polygon) want_.at(circle.centre + p.x, circle.centre + p.y) ^= kColour;
    want_.at(circle.centre + r, circle.centre) ^= kColour;

    DrawCircleXor(got_.rows(), circle.centre, circle.centre, r, kColourArg);
    ASSERT_EQ(FirstDifference(got_, want_), "");
    DrawCircleXor(got_.rows(), circle.centre, circle.centre, r, kColourArg);
    ASSERT_TRUE(std::equal(scrambled.begin(), scrambled.end(), got_.block()))
        << "the second call did not restore the surface";
    ASSERT_TRUE(got_.GuardIntact());
  }
}

TEST_F(CirclesOfManyRadii, FillCircleRowsAreTheEdgeSpans) {
  for (int r = 2; r <= kLargestRadius; ++r) {
    SCOPED_TRACE(r);
    const Circle circle(r);
    Clear();
    circle.PaintDisc(want_, kColour);
    FillCircle(got_.rows(), circle.centre, circle.centre, r, kColourArg);
    ASSERT_EQ(FirstDifference(got_, want_), "");
    ASSERT_TRUE(got_.GuardIntact());

    // The spans were painted from left to right end, so each row is one run; these make it symmetric.
    for (std::size_t i = 0; i < circle.right.size(); ++i) {
      ASSERT_EQ(circle.left[i].x, -circle.right[i].x) << "row " << i;
      ASSERT_EQ(circle.left[i].y, circle.right[i].y) << "row " << i;
      ASSERT_EQ(circle.right[i].y, r - static_cast<int>(i)) << "row " << i;
    }
  }
}

TEST_F(CirclesOfManyRadii, DrawCircleFilledInOneColourIsFillCircle) {
  for (int r = 2; r <= kLargestRadius; ++r) {
    SCOPED_TRACE(r);
    Clear();
    FillCircle(want_.rows(), r + 1, r + 1, r, kColourArg);
    DrawCircleFilled(got_.rows(), r + 1, r + 1, r, kColourArg, kColourArg);
    ASSERT_EQ(FirstDifference(got_, want_), "");
  }
}

TEST_F(CirclesOfManyRadii, DrawCircleFilledOutlinesTheDiscWithThePolygon) {
  for (int r = 2; r <= kLargestRadius; ++r) {
    SCOPED_TRACE(r);
    const Circle circle(r);
    Clear();
    circle.PaintDisc(want_, kFill);
    circle.PaintOutline(want_, kColour);
    DrawCircleFilled(got_.rows(), circle.centre, circle.centre, r, kColourArg, kFillArg);
    ASSERT_EQ(FirstDifference(got_, want_), "");
    ASSERT_TRUE(got_.GuardIntact());
  }
}

TEST(CirclesAtTheSurfaceEdge, StayInsideTheirSquare) {
  struct Routine {
    const char* name;
    std::function<void(RowTable, int, int, int)> draw;
  };
  const Routine routines[] = {
      {"FillCircle", [](RowTable t, int cx, int cy, int r) { FillCircle(t, cx, cy, r, 9); }},
      {"DrawCircleFilled", [](RowTable t, int cx, int cy, int r) { DrawCircleFilled(t, cx, cy, r, 9, 4); }},
      {"DrawCircle", [](RowTable t, int cx, int cy, int r) { DrawCircle(t, cx, cy, r, 9); }},
      {"DrawCircleXor", [](RowTable t, int cx, int cy, int r) { DrawCircleXor(t, cx, cy, r, 9); }},
  };
  // The surface is wider than the square, so a write left of column 0 lands on the far end of the row
  // below, and one below row 0 lands in the guard band.
  for (const Routine& routine : routines)
    for (const int r : {1, 2, 3, 4, 5, 17, 64}) {
      const int size = 2 * r + 5;
      const std::pair<int, int> centres[] = {
          {r, r}, {r, size - 1 - r}, {size - 1 - r, r}, {size - 1 - r, size - 1 - r}};
      for (const auto& [cx, cy] : centres) {
        SCOPED_TRACE(std::string(routine.name) + " r=" + std::to_string(r) + " at (" + std::to_string(cx) +
                     ", " + std::to_string(cy) + ")");
        TestSurface s(size, size);
        routine.draw(s.rows(), cx, cy, r);
        EXPECT_TRUE(s.GuardIntact());
        const auto pixels = s.PixelsNot(0);
        EXPECT_FALSE(pixels.empty());
        for (const auto& [x, y] : pixels) {
          EXPECT_LE(std::abs(x - cx), r) << "pixel (" << x << ", " << y << ")";
          EXPECT_LE(std::abs(y - cy), r) << "pixel (" << x << ", " << y << ")";
        }
      }
    }
}

}  // namespace
