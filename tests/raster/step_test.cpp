/*
 * Checks the step segment functions pixel by pixel against a small model of which pixels a segment
 * covers and in what order. A hand-written table first pins down both the model and the plain
 * drawing call. Later tests use the model to predict what each operation does to the bytes, first
 * on uniform surfaces and then with many overlapping segments on noise. The last test does without
 * the model and checks that segments joined end to end leave no gap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "raster/step.h"
#include "tests/raster/test_surface.h"

namespace {

// A segment in drawing order: rows y0 toward y1 with y1 left out, the first floor(n / 2) + 1 of them in
// column x and the rest in column x + 1; equal rows give the one pixel (x, y0).
Pixels ReferenceSegment(int x, int y0, int y1) {
  if (y1 == y0) return {{x, y0}};
  const int n = std::abs(y1 - y0), direction = y1 > y0 ? 1 : -1;
  Pixels pixels;
  // With n = 3 the split is at 3 / 2 + 1 = 2, so rows 20 toward 17 in column 5 give (5, 20), (5,
  // 19), (6, 18). For n of 1 or 2 the split is not below n, and column x + 1 stays unused.
  for (int k = 0; k < n; ++k) pixels.emplace_back(k < n / 2 + 1 ? x : x + 1, y0 + direction * k);
  return pixels;
}

struct Segment {
  int x, y0, y1;
};

std::string Describe(const Segment& s) {
  return "x " + std::to_string(s.x) + ", rows " + std::to_string(s.y0) + " to " + std::to_string(s.y1);
}

std::size_t IndexOf(int x, int y, int width) {
  return static_cast<std::size_t>(y) * width + x;
}

}  // namespace

TEST(StepSegment, ListedSegmentsFromRow20InColumn5) {
  struct Case {
    int y1;
    Pixels pixels;  // in drawing order
  } const cases[] = {
      {20, {{5, 20}}},
      {21, {{5, 20}}},
      {19, {{5, 20}}},
      {22, {{5, 20}, {5, 21}}},
      {18, {{5, 20}, {5, 19}}},
      {23, {{5, 20}, {5, 21}, {6, 22}}},
      {17, {{5, 20}, {5, 19}, {6, 18}}},
      {24, {{5, 20}, {5, 21}, {5, 22}, {6, 23}}},
      {16, {{5, 20}, {5, 19}, {5, 18}, {6, 17}}},
      {25, {{5, 20}, {5, 21}, {5, 22}, {6, 23}, {6, 24}}},
      {15, {{5, 20}, {5, 19}, {5, 18}, {6, 17}, {6, 16}}},
      {26, {{5, 20}, {5, 21}, {5, 22}, {5, 23}, {6, 24}, {6, 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("y1 = " + std::to_string(c.y1));
    // Checks the model itself against the table, since the tests below take their expected pixels
    // from it.
    EXPECT_EQ(ReferenceSegment(5, 20, c.y1), c.pixels);
    TestSurface s(12, 32, 0);
    DrawStep(s.rows(), 5, 20, c.y1, 0x10B);
    EXPECT_EQ(s.PixelsNot(0), Sorted(c.pixels));
    for (auto [x, y] : c.pixels) EXPECT_EQ(s.at(x, y), 0x0B);
    EXPECT_TRUE(s.GuardIntact());
  }
}

TEST(StepMembers, ChangeBytesAsNamedAndSaturate) {
  using Draw = std::function<void(RowTable, int, int, int)>;
  struct Case {
    std::string name;
    Draw draw;
    // The first value fills the whole surface, the second is expected on the segment's pixels
    // only. Where the two are equal, as in the cases that keep 0 or 255, the point is that the
    // byte does not wrap round.
    std::uint8_t before, after;
  } const cases[] = {
      {"Inc keeps 255", [](RowTable r, int x, int y0, int y1) { DrawStepInc(r, x, y0, y1); }, 255, 255},
      {"Inc", [](RowTable r, int x, int y0, int y1) { DrawStepInc(r, x, y0, y1); }, 7, 8},
      {"Dec keeps 0", [](RowTable r, int x, int y0, int y1) { DrawStepDec(r, x, y0, y1); }, 0, 0},
      {"Dec", [](RowTable r, int x, int y0, int y1) { DrawStepDec(r, x, y0, y1); }, 7, 6},
      {"Add clamps at 255", [](RowTable r, int x, int y0, int y1) { DrawStepAdd(r, x, y0, y1, 16); }, 250,
       255},
      {"Add", [](RowTable r, int x, int y0, int y1) { DrawStepAdd(r, x, y0, y1, 16); }, 10, 26},
      {"Xor", [](RowTable r, int x, int y0, int y1) { DrawStepXor(r, x, y0, y1, 16); }, 5, 21},
      {"Set stores the low byte", [](RowTable r, int x, int y0, int y1) { DrawStep(r, x, y0, y1, 0x7F0E); },
       0, 0x0E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Six rows up (4 + 2 pixels), seven rows down (4 + 3) and equal rows for the single pixel,
    // which covers both directions and an even and an odd split.
    for (int y1 : {26, 13, 20}) {
      TestSurface s(12, 32, c.before);
      c.draw(s.rows(), 5, 20, y1);
      std::vector<std::uint8_t> expected(12 * 32, c.before);
      for (auto [x, y] : ReferenceSegment(5, 20, y1)) expected[IndexOf(x, y, 12)] = c.after;
      EXPECT_EQ(s.PixelsDiffering(expected), Pixels{}) << "y1 = " << y1;
      EXPECT_TRUE(s.GuardIntact());
    }
  }
}

// Segments pile up on one surface and the expected image is updated along with them, so operations
// meet bytes left by earlier ones. A pixel handled twice shows wherever repeating matters: Inc on
// 7 would give 9 instead of 8, and Xor would undo itself.
TEST(StepMembers, EveryMemberOperatesExactlyOnceOnEachPixel) {
  struct Member {
    std::string name;
    std::function<void(RowTable, const Segment&, int)> draw;
    std::function<std::uint8_t(std::uint8_t, std::uint8_t)> expect;  // (pixel before, operand byte)
  };
  const Member members[] = {
      {"DrawStep", [](RowTable r, const Segment& s, int v) { DrawStep(r, s.x, s.y0, s.y1, v); },
       [](std::uint8_t, std::uint8_t v) { return v; }},
      {"DrawStepXor", [](RowTable r, const Segment& s, int v) { DrawStepXor(r, s.x, s.y0, s.y1, v); },
       [](std::uint8_t b, std::uint8_t v) { return static_cast<std::uint8_t>(b ^ v); }},
      {"DrawStepAdd", [](RowTable r, const Segment& s, int v) { DrawStepAdd(r, s.x, s.y0, s.y1, v); },
       [](std::uint8_t b, std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255, b + v)); }},
      {"DrawStepInc", [](RowTable r, const Segment& s, int) { DrawStepInc(r, s.x, s.y0, s.y1); },
       [](std::uint8_t b, std::uint8_t) { return static_cast<std::uint8_t>(std::min(255, b + 1)); }},
      {"DrawStepDec", [](RowTable r, const Segment& s, int) { DrawStepDec(r, s.x, s.y0, s.y1); },
       [](std::uint8_t b, std::uint8_t) { return static_cast<std::uint8_t>(std::max(0, b - 1)); }},
  };
  constexpr int kWidth = 64, kHeight = 200;
  std::mt19937 rng(31);
  auto below = [&rng](int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(rng); };
  std::vector<Segment> segments;
  for (int i = 0; i < 2000; ++i) {
    // Column x + 1 has to exist, so x stops at 62. The braces make the two random draws happen
    // left to right, an order that plain function arguments would not guarantee.
    Segment s{below(kWidth - 1), below(kHeight), 0};
    // Short and flat segments are where the split counter's rounding shows; long ones cross the surface.
    s.y1 = i % 3 == 0 ? std::clamp(s.y0 + below(9) - 4, 0, kHeight - 1) : below(kHeight);
    segments.push_back(s);
  }
  // Nearly full-height runs in the first and the last usable pair of columns, one starting at row
  // 0 and one at the top row, so the surface's edges are reached whatever the random list holds.
  segments.push_back({0, 0, kHeight - 1});
  segments.push_back({kWidth - 2, kHeight - 1, 0});

  for (const Member& member : members) {
    SCOPED_TRACE(member.name);
    TestSurface s(kWidth, kHeight);
    s.FillNoise(32);
    std::vector<std::uint8_t> expected = s.Snapshot();
    for (const Segment& segment : segments) {
      // Carries random bits above the low byte, which the model drops with its cast; a function
      // that let them into its sum would differ from the expected image.
      const int operand = static_cast<int>(rng() & 0xFFFF);
      member.draw(s.rows(), segment, operand);
      for (auto [x, y] : ReferenceSegment(segment.x, segment.y0, segment.y1)) {
        std::uint8_t& b = expected[IndexOf(x, y, kWidth)];
        b = member.expect(b, static_cast<std::uint8_t>(operand));
      }
      // ASSERT rather than EXPECT, because the surface carries over: one wrong pixel could
      // otherwise be reported again for later segments.
      ASSERT_TRUE(s.GuardIntact()) << Describe(segment);
      ASSERT_EQ(s.PixelsDiffering(expected), Pixels{}) << Describe(segment);
    }
  }
}

TEST(StepTrace, SegmentsDrawnColumnByColumnFormOneConnectedTrace) {
  constexpr int kColumns = 600, kRows = 400;
  // A smooth swing with flat stretches and jumps across the whole height.
  std::mt19937 rng(41);
  std::vector<int> trace(kColumns);
  for (int x = 0; x < kColumns; ++x) {
    int row = static_cast<int>(200 + 150 * std::sin(x / 23.0));
    if (x % 50 == 17) row = static_cast<int>(rng() % kRows);
    // Two neighbouring columns get opposite edges by parity: columns 3 and 4 go from row 0 to 399,
    // columns 100 and 101 from 399 to 0, so full-height jumps occur both ways.
    if (x % 97 == 3 || x % 97 == 4) row = x % 2 ? 0 : kRows - 1;
    if (x >= 300 && x < 310) row = 123;
    trace[x] = std::clamp(row, 0, kRows - 1);
  }

  TestSurface s(kColumns, kRows, 0);
  // Where the trace turns back, a segment redraws pixels of the one before; a scratch surface, cleared
  // in the two columns before each segment, shows each segment's pixels on their own.
  TestSurface scratch(kColumns, kRows, 0);
  Pixels walk;  // every pixel drawn, in drawing order
  for (int x = 0; x + 1 < kColumns; ++x) {
    DrawStep(s.rows(), x, trace[x], trace[x + 1], 1);
    ASSERT_TRUE(s.GuardIntact()) << "segment " << x;
    for (int y = 0; y < kRows; ++y) scratch.at(x, y) = scratch.at(x + 1, y) = 0;
    DrawStep(scratch.rows(), x, trace[x], trace[x + 1], 1);
    Pixels drawn;
    for (int column : {x, x + 1})
      for (int y = 0; y < kRows; ++y)
        if (scratch.at(column, y) != 0) drawn.emplace_back(column, y);
    // A segment runs monotonically away from its first row, so distance from it gives the drawing order.
    std::sort(drawn.begin(), drawn.end(),
              [&](auto a, auto b) { return std::abs(a.second - trace[x]) < std::abs(b.second - trace[x]); });
    // Equal rows still draw one pixel, hence the 1; otherwise the count is the row distance,
    // because the end row is left out.
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(std::max(1, std::abs(trace[x + 1] - trace[x]))))
        << "segment " << x;
    walk.insert(walk.end(), drawn.begin(), drawn.end());
  }
  // The end row that one segment leaves out is where the next one starts, in column x + 1, so
  // joints must also be steps of at most one each way. From row 20 to 22 the last pixel is (x, 21)
  // and the next segment starts at (x + 1, 22). The dx + dy > 0 part rejects the same pixel twice
  // in a row.
  for (std::size_t i = 1; i < walk.size(); ++i) {
    const int dx = std::abs(walk[i].first - walk[i - 1].first),
              dy = std::abs(walk[i].second - walk[i - 1].second);
    ASSERT_TRUE(dx <= 1 && dy <= 1 && dx + dy > 0)
        << "(" << walk[i - 1].first << ", " << walk[i - 1].second << ") to (" << walk[i].first << ", "
        << walk[i].second << ")";
  }
  // Holds because segment x always draws its first pixel at (x, trace[x]).
  for (int x = 0; x + 1 < kColumns; ++x) EXPECT_EQ(s.at(x, trace[x]), 1) << "column " << x;
  EXPECT_EQ(s.at(kColumns - 1, trace[kColumns - 1]), 0) << "the last trace row is only ever an end point";
}
