/*
 * Tests the line routines (set, xor, wrapping increment and decrement, clamped add and subtract,
 * thick and styled) against a pixel sequence computed here in closed form. GeometryOf reduces a
 * line to lengths, signs and a fixed-point step, ReferencePixels turns that into pixels, and
 * ReferenceStyled picks the ones a bit pattern lets through. Tables of listed pixels check both
 * the reference and the drawing, after which thousands of random lines are compared with the
 * reference alone. The random tests mostly keep one surface and one expected byte array going from
 * line to line, comparing after each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "raster/line.h"
#include "tests/raster/test_surface.h"

namespace {

// The order of the ends matters: the start pixel is drawn and the end pixel is not.
struct Line {
  int x0, y0, x1, y1;
};

std::string Describe(const Line& l) {
  std::ostringstream text;
  text << '(' << l.x0 << ", " << l.y0 << ") to (" << l.x1 << ", " << l.y1 << ')';
  return text.str();
}

// The pixel sequence in closed form: pixel i lies i pixels along the major axis and
// floor((32768 + i * step) / 65536) along the minor one, each toward the end point.
struct Geometry {
  int n;              // pixels drawn, the major magnitude
  std::int64_t step;  // minor advance per pixel in 1/65536 pixel; a whole pixel on a diagonal
  // A zero difference gets sign +1, which has no effect because the offset it multiplies is then 0
  // as well.
  int sx, sy;
  bool xMajor;
  // Adding 32768, half a pixel, before the shift rounds to the nearest pixel, with an exact half
  // going forward. For (2, 3) to (12, 7) the step is 26214: pixel 1 gives 58982 and offset 0,
  // pixel 2 gives 85196 and offset 1.
  std::int64_t MinorAt(std::int64_t i) const { return (32768 + i * step) >> 16; }
};

Geometry GeometryOf(const Line& l) {
  const int ax = std::abs(l.x1 - l.x0), ay = std::abs(l.y1 - l.y0);
  const int n = std::max(ax, ay), m = std::min(ax, ay);
  // A point has n = 0 and must skip the division. The step is truncated, not rounded, and the
  // drawing has to agree with that. The shift is done in 64 bits because a minor length of 32768
  // or more would overflow an int. On a diagonal the step is exactly 65536, so both coordinates
  // move at every pixel.
  return {n, n == 0 ? 0 : (std::int64_t{m} << 16) / n, l.x1 < l.x0 ? -1 : 1, l.y1 < l.y0 ? -1 : 1, ax >= ay};
}

// Returns the pixels in drawing order, n of them, so a point gives none. Reversing a line may
// change its pixels, because halves round toward the end: (0, 0) to (2, 1) passes through (1, 1),
// while (2, 1) to (0, 0) passes through (1, 0).
Pixels ReferencePixels(const Line& l) {
  const Geometry g = GeometryOf(l);
  Pixels pixels;
  for (int i = 0; i < g.n; ++i) {
    const int minor = static_cast<int>(g.MinorAt(i));
    pixels.emplace_back(l.x0 + g.sx * (g.xMajor ? i : minor), l.y0 + g.sy * (g.xMajor ? minor : i));
  }
  return pixels;
}

// The styled line in closed form: every pixel spends one pattern bit, and the phase, fed 27146 per step
// that moves both coordinates, spends one more bit per 65536 gathered. Steps that moved both coordinates
// before pixel i are exactly its minor offset.
struct Styled {
  Pixels drawn;
  // The words as the routine should leave them, ready for a following line to continue the
  // pattern.
  std::uint16_t style, phase;
};

Styled ReferenceStyled(const Line& l, std::uint16_t style, std::uint16_t phase) {
  const Geometry g = GeometryOf(l);
  const Pixels pixels = ReferencePixels(l);
  // Counts the pattern bits used up before pixel i. On a diagonal, pixel 3 has three moves behind
  // it: 3 * 27146 = 81438 holds one full 65536, so with phase 0 it reads bit 4 instead of bit 3.
  auto bitsSpentBefore = [&](std::int64_t i) { return i + (phase + g.MinorAt(i) * 27146) / 65536; };
  Styled result{{}, 0, 0};
  // The lowest bit of style belongs to the first pixel, and the pattern repeats after 16 bits.
  for (int i = 0; i < g.n; ++i)
    if ((style >> (bitsSpentBefore(i) % 16)) & 1) result.drawn.push_back(pixels[i]);
  // Rotating right brings the next unused bit to the bottom. With style 1 and phase 0, a ten-pixel
  // diagonal spends 10 + 4 = 14 bits and leaves style 4.
  result.style = std::rotr(style, static_cast<int>(bitsSpentBefore(g.n) % 16));
  // Keeps what has not yet added up to a whole extra bit: for that diagonal, 271460 less 4 * 65536
  // leaves 9316.
  result.phase = static_cast<std::uint16_t>((phase + g.MinorAt(g.n) * 27146) % 65536);
  return result;
}

// Names a line by shape and direction. Vertical and horizontal lines have two directions each, and
// diagonal, x-major and y-major lines four each, which makes the sixteen cases counted below; a
// point is a case apart.
std::string CaseOf(const Line& l) {
  const int dx = l.x1 - l.x0, dy = l.y1 - l.y0;
  if (dx == 0 && dy == 0) return "point";
  const std::string shape = dx == 0                        ? "vertical"
                            : dy == 0                      ? "horizontal"
                            : std::abs(dx) == std::abs(dy) ? "diagonal"
                            : std::abs(dx) > std::abs(dy)  ? "x-major"
                                                           : "y-major";
  return shape + (dx < 0 ? " -x" : dx > 0 ? " +x" : "") + (dy < 0 ? " -y" : dy > 0 ? " +y" : "");
}

// Lines with both ends in [0, width - 1) x [0, height - 1), which leaves room for the thick line's brush.
// Every sixth one is short, where the rounding is coarsest; diagonals and axis lines get their share.
std::vector<Line> RandomLines(int width, int height, std::size_t count) {
  // The fixed seed repeats the same lines on every run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(20261215);
  auto below = [&rng](int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(rng); };
  auto sign = [&rng] { return rng() & 1 ? 1 : -1; };
  std::vector<Line> lines;
  while (lines.size() < count) {
    Line l{below(width - 1), below(height - 1), 0, 0};
    // The kind follows the number of lines accepted, not the number of tries, so a rejected line
    // is tried again as the same kind and the shares stay equal.
    switch (lines.size() % 6) {
      case 0:
      case 1:
        l.x1 = below(width - 1);
        l.y1 = below(height - 1);
        break;
      case 2: {
        const int d = below(std::min(width, height));
        // The sign is drawn separately for x and y, which reaches all four diagonal directions.
        l.x1 = l.x0 + sign() * d;
        l.y1 = l.y0 + sign() * d;
        break;
      }
      case 3:
        l.x1 = below(width - 1);
        l.y1 = l.y0;
        break;
      case 4:
        l.x1 = l.x0;
        l.y1 = below(height - 1);
        break;
      default:
        // Gives offsets from -3 to 3 on each axis, so this kind can also produce points, axis
        // lines and diagonals.
        l.x1 = l.x0 + below(7) - 3;
        l.y1 = l.y0 + below(7) - 3;
        break;
    }
    if (l.x1 < 0 || l.x1 >= width - 1 || l.y1 < 0 || l.y1 >= height - 1) continue;
    lines.push_back(l);
  }
  return lines;
}

constexpr int kWidth = 160, kHeight = 120;

// Built on first use and then shared, so the tests that loop over it see the same lines in the
// same order.
const std::vector<Line>& TestLines() {
  static const std::vector<Line> lines = RandomLines(kWidth, kHeight, 3000);
  return lines;
}

// Pairs a routine with the byte arithmetic it should perform, written separately from the routine.
// The common signature carries an operand that the increment and decrement entries ignore.
struct Member {
  std::string name;
  std::function<void(RowTable, const Line&, int)> draw;
  std::function<std::uint8_t(std::uint8_t, std::uint8_t)> expect;  // (pixel before, operand byte)
};

// Decrement is expected as b + 255 modulo 256, which stays non-negative: 0 becomes 255 and 42
// becomes 41. Add and subtract are computed in int, so the clamp sees the true sum or difference
// before it is narrowed to a byte.
const std::vector<Member>& ByteMembers() {
  static const std::vector<Member> members = {
      {"DrawLine", [](RowTable r, const Line& l, int v) { DrawLine(r, l.x0, l.y0, l.x1, l.y1, v); },
       [](std::uint8_t, std::uint8_t v) { return v; }},
      {"DrawLineXor", [](RowTable r, const Line& l, int v) { DrawLineXor(r, l.x0, l.y0, l.x1, l.y1, v); },
       [](std::uint8_t b, std::uint8_t v) { return static_cast<std::uint8_t>(b ^ v); }},
      {"DrawLineInc", [](RowTable r, const Line& l, int) { DrawLineInc(r, l.x0, l.y0, l.x1, l.y1); },
       [](std::uint8_t b, std::uint8_t) { return static_cast<std::uint8_t>((b + 1) % 256); }},
      {"DrawLineDec", [](RowTable r, const Line& l, int) { DrawLineDec(r, l.x0, l.y0, l.x1, l.y1); },
       [](std::uint8_t b, std::uint8_t) { return static_cast<std::uint8_t>((b + 255) % 256); }},
      {"DrawLineAdd", [](RowTable r, const Line& l, int v) { DrawLineAdd(r, l.x0, l.y0, l.x1, l.y1, v); },
       [](std::uint8_t b, std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255, b + v)); }},
      {"DrawLineSub", [](RowTable r, const Line& l, int v) { DrawLineSub(r, l.x0, l.y0, l.x1, l.y1, v); },
       [](std::uint8_t b, std::uint8_t v) { return static_cast<std::uint8_t>(std::max(0, b - v)); }},
  };
  return members;
}

// Row-major position in a surface copy; the cast comes first so that the product is computed in
// size_t.
std::size_t IndexOf(int x, int y, int width) {
  return static_cast<std::size_t>(y) * width + x;
}

}  // namespace

TEST(LineSequence, ClosedFormAndDrawingAgreeWithTheListedPixels) {
  struct Case {
    Line line;
    Pixels pixels;  // in drawing order
  } const cases[] = {
      {{4, 0, 0, 0}, {{4, 0}, {3, 0}, {2, 0}, {1, 0}}},
      {{0, 0, 4, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{0, 0, 3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      {{3, 3, 0, 0}, {{3, 3}, {2, 2}, {1, 1}}},
      {{2, 3, 12, 7}, {{2, 3}, {3, 3}, {4, 4}, {5, 4}, {6, 5}, {7, 5}, {8, 5}, {9, 6}, {10, 6}, {11, 7}}},
      {{12, 7, 2, 3}, {{12, 7}, {11, 7}, {10, 6}, {9, 6}, {8, 5}, {7, 5}, {6, 5}, {5, 4}, {4, 4}, {3, 3}}},
      {{0, 0, 6, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}}},
      {{6, 1, 0, 0}, {{6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 0}, {1, 0}}},
      {{0, 0, 2, 1}, {{0, 0}, {1, 1}}},  // a step of exactly one half carries at once
      {{0, 0, 1, 2}, {{0, 0}, {1, 1}}},
      {{0, 320, 599, 320}, RowRun(320, 0, 598)},  // the end point is never drawn
      {{100, 80, 100, 319}, ColumnRun(100, 80, 318)},
      {{7, 7, 7, 7}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.line));
    // The reference is held to the same listed pixels as the drawing, which is what lets later
    // tests rely on it.
    EXPECT_EQ(ReferencePixels(c.line), c.pixels);
    TestSurface s(600, 400, 0);
    DrawLine(s.rows(), c.line.x0, c.line.y0, c.line.x1, c.line.y1, 9);
    // A surface does not show the order of drawing, so the listed pixels are sorted before
    // comparing.
    EXPECT_EQ(s.PixelsNot(0), Sorted(c.pixels));
    EXPECT_TRUE(s.GuardIntact());
  }
}

TEST(LineSequence, RandomLinesCoverAllSixteenCases) {
  std::set<std::string> seen;
  for (const Line& l : TestLines()) seen.insert(CaseOf(l));
  // The random list may or may not contain a point, so it is dropped before counting.
  seen.erase("point");
  EXPECT_EQ(seen.size(), 16u) << testing::PrintToString(seen);
}

TEST(LineSequence, EveryMemberOperatesExactlyOnceOnEachPixel) {
  for (const Member& member : ByteMembers()) {
    SCOPED_TRACE(member.name);
    TestSurface s(kWidth, kHeight);
    // Noise gives the routines many different starting bytes, where a blank surface would begin
    // with just one.
    s.FillNoise(1);
    std::vector<std::uint8_t> expected = s.Snapshot();
    std::mt19937 rng(2);
    // Surface and expectation both carry over from line to line, so the assertions stop at the
    // first line that goes wrong instead of repeating its error for the rest.
    for (const Line& l : TestLines()) {
      const int operand = static_cast<int>(rng() & 0xFFFF);  // the high byte must not matter
      member.draw(s.rows(), l, operand);
      for (auto [x, y] : ReferencePixels(l)) {
        // Applied once per reference pixel, so a routine that visits a pixel twice differs here,
        // for example by adding 2 instead of 1.
        std::uint8_t& b = expected[IndexOf(x, y, kWidth)];
        b = member.expect(b, static_cast<std::uint8_t>(operand));
      }
      ASSERT_TRUE(s.GuardIntact()) << Describe(l);
      ASSERT_EQ(s.PixelsDiffering(expected), Pixels{}) << Describe(l);
    }
  }
}

// A pixel hit twice within one call would cancel out and still pass here;
// EveryMemberOperatesExactlyOnceOnEachPixel is what catches that.
TEST(LineSequence, XorTwiceRestoresTheSurface) {
  TestSurface s(kWidth, kHeight);
  s.FillNoise(3);
  const std::vector<std::uint8_t> original = s.Snapshot();
  for (const Line& l : TestLines()) {
    DrawLineXor(s.rows(), l.x0, l.y0, l.x1, l.y1, 0x5C);
    DrawLineXor(s.rows(), l.x0, l.y0, l.x1, l.y1, 0x5C);
    ASSERT_TRUE(s.GuardIntact()) << Describe(l);
    ASSERT_EQ(s.PixelsDiffering(original), Pixels{}) << Describe(l);
  }
}

// The fraction cut from the step adds up over a long line. For (0, 0) to (39999, 256) the exact
// step is about 419.44 and 419 is used, so by the last pixel the sum is some 17,600 units short,
// more than a quarter of a pixel. A routine with a more exact step could place a minor move
// elsewhere.
TEST(LineSequence, LongLinesKeepTheFixedPointRounding) {
  struct Case {
    int width, height;
    Line line;
  } const cases[] = {
      {65536, 2, {0, 0, 65535, 1}},  // the minor step falls at pixel 32768 of 65535
      {65536, 2, {65535, 1, 0, 0}},     {65536, 2, {65535, 0, 0, 1}},     {2, 65536, {0, 0, 1, 65535}},
      {2, 65536, {1, 65535, 0, 0}},     {40000, 257, {0, 0, 39999, 256}}, {40000, 257, {39999, 0, 0, 256}},
      {257, 40000, {256, 39999, 0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.line));
    TestSurface s(c.width, c.height, 0);
    const Line& l = c.line;
    DrawLine(s.rows(), l.x0, l.y0, l.x1, l.y1, 1);
    EXPECT_TRUE(s.GuardIntact());
    EXPECT_EQ(s.PixelsNot(0), Sorted(ReferencePixels(l)));

    s.Fill(0);
    // Starting at 40000 makes a single minor move spend an extra bit: 40000 + 27146 = 67146, which
    // leaves phase 1610.
    std::uint16_t style = 0x3CF1, phase = 40000;
    const Styled expected = ReferenceStyled(l, style, phase);
    DrawLineStyled(s.rows(), l.x0, l.y0, l.x1, l.y1, 1, &style, &phase);
    EXPECT_TRUE(s.GuardIntact());
    EXPECT_EQ(s.PixelsNot(0), Sorted(expected.drawn));
    EXPECT_EQ(style, expected.style);
    EXPECT_EQ(phase, expected.phase);
  }
}

// Checks each operation on a surface filled with one value, so the table can state the result as a
// single byte. The wrap and clamp rows sit next to ordinary ones, showing that the edge behaviour
// does not leak into normal values.
TEST(LineMembers, ChangeBytesAsNamed) {
  using Draw = std::function<void(RowTable, const Line&)>;
  struct Case {
    std::string name;
    Draw draw;
    std::uint8_t before, after;
  } const cases[] = {
      {"Inc wraps 255 to 0", [](RowTable r, const Line& l) { DrawLineInc(r, l.x0, l.y0, l.x1, l.y1); }, 255,
       0},
      {"Inc", [](RowTable r, const Line& l) { DrawLineInc(r, l.x0, l.y0, l.x1, l.y1); }, 41, 42},
      {"Dec wraps 0 to 255", [](RowTable r, const Line& l) { DrawLineDec(r, l.x0, l.y0, l.x1, l.y1); }, 0,
       255},
      {"Dec", [](RowTable r, const Line& l) { DrawLineDec(r, l.x0, l.y0, l.x1, l.y1); }, 42, 41},
      {"Add clamps at 255", [](RowTable r, const Line& l) { DrawLineAdd(r, l.x0, l.y0, l.x1, l.y1, 16); },
       250, 255},
      {"Add", [](RowTable r, const Line& l) { DrawLineAdd(r, l.x0, l.y0, l.x1, l.y1, 16); }, 10, 26},
      {"Sub clamps at 0", [](RowTable r, const Line& l) { DrawLineSub(r, l.x0, l.y0, l.x1, l.y1, 16); }, 5,
       0},
      {"Sub", [](RowTable r, const Line& l) { DrawLineSub(r, l.x0, l.y0, l.x1, l.y1, 16); }, 20, 4},
      {"Xor", [](RowTable r, const Line& l) { DrawLineXor(r, l.x0, l.y0, l.x1, l.y1, 16); }, 5, 21},
      {"Set stores the low byte",
       [](RowTable r, const Line& l) { DrawLine(r, l.x0, l.y0, l.x1, l.y1, 0x1234); }, 0, 0x34},
  };
  const Line line{1, 1, 10, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSurface s(12, 8, c.before);
    c.draw(s.rows(), line);
    std::vector<std::uint8_t> expected(12 * 8, c.before);
    // Pixels off the line keep the value the surface was filled with, so a stray write fails as
    // well.
    for (auto [x, y] : ReferencePixels(line)) expected[IndexOf(x, y, 12)] = c.after;
    EXPECT_EQ(s.PixelsDiffering(expected), Pixels{});
    EXPECT_TRUE(s.GuardIntact());
  }
}

// A line with equal ends has no pixels, since its end point is never drawn, so the surface must
// keep its noise under each routine.
TEST(LineMembers, EqualEndPointsChangeNothing) {
  const Line point{5, 5, 5, 5};
  TestSurface s(12, 12);
  s.FillNoise(4);
  const std::vector<std::uint8_t> original = s.Snapshot();
  for (const Member& member : ByteMembers()) {
    member.draw(s.rows(), point, 0x77);
    EXPECT_EQ(s.PixelsDiffering(original), Pixels{}) << member.name;
  }
  DrawLineThick(s.rows(), 5, 5, 5, 5, 0x77);
  EXPECT_EQ(s.PixelsDiffering(original), Pixels{}) << "DrawLineThick";
  std::uint16_t style = 0xFFFF, phase = 0x9999;
  DrawLineStyled(s.rows(), 5, 5, 5, 5, 0x77, &style, &phase);
  EXPECT_EQ(s.PixelsDiffering(original), Pixels{}) << "DrawLineStyled";
  // With no pixel drawn no pattern bit is spent, so both words must come back as they went in.
  EXPECT_EQ(style, 0xFFFF);
  EXPECT_EQ(phase, 0x9999);
  EXPECT_TRUE(s.GuardIntact());
}

// Each side omits its end point and the next side starts there, so a shared corner is flipped
// once. The last side ends on the first corner, which the first side has already drawn.
TEST(LineMembers, PolylineDrawnWithXorKeepsItsCorners) {
  const std::vector<std::pair<int, int>> corners = {{10, 10}, {40, 14}, {44, 40},
                                                    {20, 47}, {6, 30},  {10, 10}};
  TestSurface s(60, 60, 0);
  std::set<std::pair<int, int>> covered;
  std::size_t length = 0;
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const Line side{corners[i].first, corners[i].second, corners[i + 1].first, corners[i + 1].second};
    DrawLineXor(s.rows(), side.x0, side.y0, side.x1, side.y1, 1);
    EXPECT_TRUE(s.GuardIntact());
    for (auto p : ReferencePixels(side)) covered.insert(p);
    // Counts pixels with repeats, while the set counts distinct ones; equal totals mean that no
    // two sides overlap.
    length += ReferencePixels(side).size();
  }
  for (auto [x, y] : corners) EXPECT_EQ(s.at(x, y), 1) << x << ", " << y;
  // No pixel was touched twice, so none was cleared again.
  EXPECT_EQ(covered.size(), length);
  EXPECT_EQ(s.PixelsNot(0), Sorted(Pixels(covered.begin(), covered.end())));
}

// Each line pixel (x, y) also colours x + 1, y + 1 and the corner between them, so a horizontal
// line becomes two rows and one column longer.
TEST(LineThick, SetsTheBlockAboveAndRightOfEachPixel) {
  struct Case {
    Line line;
    Pixels pixels;
  } const cases[] = {
      {{10, 10, 14, 10}, Sorted([] {
         // The line's pixels are x = 10 to 13, and the brush extends them to 14 on rows 10 and 11.
         Pixels p = RowRun(10, 10, 14), q = RowRun(11, 10, 14);
         p.insert(p.end(), q.begin(), q.end());
         return p;
       }())},
      {{14, 10, 10, 10}, Sorted([] {
         // Drawn the other way the pixels are x = 14 down to 11, so the block covers 11 to 15.
         Pixels p = RowRun(10, 11, 15), q = RowRun(11, 11, 15);
         p.insert(p.end(), q.begin(), q.end());
         return p;
       }())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.line));
    TestSurface s(20, 20, 0);
    DrawLineThick(s.rows(), c.line.x0, c.line.y0, c.line.x1, c.line.y1, 3);
    EXPECT_EQ(s.PixelsNot(0), c.pixels);
    EXPECT_TRUE(s.GuardIntact());
  }
}

TEST(LineThick, MatchesTheBlocksOfTheReferenceSequence) {
  TestSurface s(kWidth, kHeight);
  s.FillNoise(5);
  std::vector<std::uint8_t> expected = s.Snapshot();
  std::mt19937 rng(6);
  for (const Line& l : TestLines()) {
    const auto colour = static_cast<std::uint8_t>(rng());
    DrawLineThick(s.rows(), l.x0, l.y0, l.x1, l.y1, colour);
    // Neighbouring blocks overlap, which is harmless because they store the same colour. The test
    // lines stay one pixel short of the right and top edges, so x + 1 and y + 1 remain on the
    // surface.
    for (auto [x, y] : ReferencePixels(l))
      for (auto [bx, by] : Pixels{{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        expected[IndexOf(x + bx, y + by, kWidth)] = colour;
    ASSERT_TRUE(s.GuardIntact()) << Describe(l);
    ASSERT_EQ(s.PixelsDiffering(expected), Pixels{}) << Describe(l);
  }
}

// The axis case spends 8 bits, and 0x5555 rotated by 8 is itself again. The sloped case spends 10
// + 1 bits, since 3 * 27146 = 81438 passes 65536 once; its all-ones style cannot show that, but
// the phase, left at 15902, does.
TEST(LineStyled, PatternAndPhaseWordsFollowTheListedCases) {
  struct Case {
    std::string name;
    Line line;
    std::uint16_t style, phase;
    Pixels pixels;
    std::uint16_t styleAfter, phaseAfter;
  } const cases[] = {
      {"axis line leaves the phase alone",
       {0, 0, 8, 0},
       0x5555,
       1234,
       {{0, 0}, {2, 0}, {4, 0}, {6, 0}},
       0x5555,
       1234},
      {"diagonal spends 14 bits", {0, 0, 10, 10}, 1, 0, {{0, 0}}, 4, (10 * 27146) % 65536},
      {"sloped line, three diagonal steps",
       {0, 0, 10, 3},
       0xFFFF,
       0,
       ReferencePixels({0, 0, 10, 3}),
       0xFFFF,
       (3 * 27146) % 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSurface s(20, 20, 0);
    // The routine updates these words through pointers, so it works on copies and the case's own
    // values remain for the reference below.
    std::uint16_t style = c.style, phase = c.phase;
    DrawLineStyled(s.rows(), c.line.x0, c.line.y0, c.line.x1, c.line.y1, 6, &style, &phase);
    EXPECT_EQ(s.PixelsNot(0), Sorted(c.pixels));
    EXPECT_EQ(style, c.styleAfter);
    EXPECT_EQ(phase, c.phaseAfter);
    EXPECT_TRUE(s.GuardIntact());

    const Styled reference = ReferenceStyled(c.line, c.style, c.phase);
    EXPECT_EQ(Sorted(reference.drawn), Sorted(c.pixels));
    EXPECT_EQ(reference.style, c.styleAfter);
    EXPECT_EQ(reference.phase, c.phaseAfter);
  }
}

TEST(LineStyled, MatchesTheClosedFormOverRandomLines) {
  TestSurface s(kWidth, kHeight);
  s.FillNoise(7);
  std::vector<std::uint8_t> expected = s.Snapshot();
  std::mt19937 rng(8);
  // Declared outside the loop because a line that draws no fresh words starts from those the
  // previous call left behind.
  std::uint16_t style = 0, phase = 0;
  for (const Line& l : TestLines()) {
    // Half the lines continue the words of the line before, as a polyline would.
    if (rng() & 1) {
      style = static_cast<std::uint16_t>(rng());
      phase = static_cast<std::uint16_t>(rng());
    }
    const auto colour = static_cast<std::uint8_t>(rng());
    // Must be computed before the drawing call, which overwrites style and phase.
    const Styled reference = ReferenceStyled(l, style, phase);
    // The extra bits above the low byte must not affect the stored colour.
    DrawLineStyled(s.rows(), l.x0, l.y0, l.x1, l.y1, colour | 0x300, &style, &phase);
    for (auto [x, y] : reference.drawn) expected[IndexOf(x, y, kWidth)] = colour;
    ASSERT_TRUE(s.GuardIntact()) << Describe(l);
    ASSERT_EQ(s.PixelsDiffering(expected), Pixels{}) << Describe(l);
    // A wrong word would carry into the next line, so both are checked after each one.
    ASSERT_EQ(style, reference.style) << Describe(l);
    ASSERT_EQ(phase, reference.phase) << Describe(l);
  }
}

// The first line draws x = 0 to 6 and the second x = 7 to 20, so the join is neither missed nor
// drawn twice. Rotating by 7 and then by 14 equals the single line's 21, which is 5 modulo 16. All
// three calls are horizontal, so the phase adds no extra bits.
TEST(LineStyled, TwoLinesInARowContinueThePatternOfOne) {
  TestSurface joined(24, 4, 0), whole(24, 4, 0);
  std::uint16_t style = 0x6B1D, phase = 0;
  DrawLineStyled(joined.rows(), 0, 1, 7, 1, 1, &style, &phase);
  DrawLineStyled(joined.rows(), 7, 1, 21, 1, 1, &style, &phase);
  std::uint16_t wholeStyle = 0x6B1D, wholePhase = 0;
  DrawLineStyled(whole.rows(), 0, 1, 21, 1, 1, &wholeStyle, &wholePhase);
  EXPECT_EQ(joined.Snapshot(), whole.Snapshot());
  EXPECT_EQ(style, wholeStyle);
  EXPECT_TRUE(joined.GuardIntact());
  EXPECT_TRUE(whole.GuardIntact());
}
