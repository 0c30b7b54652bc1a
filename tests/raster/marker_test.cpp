/*
 * Checks marker drawing against character pictures kept in one table, where an entry ties a
 * drawing call to its picture and to the offset that places the picture around the point passed
 * in. One test paints each picture onto a copy of a noisy surface and compares the result with the
 * real drawing. Another looks rings and filled markers up by name and works out the interior from
 * the ring alone. Pictures read from the top while rows are numbered from the bottom, so the
 * indexing has to flip.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "raster/marker.h"
#include "tests/raster/test_surface.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;
using Draw = std::function<void(RowTable, int x, int y, int colour, int fillColour)>;

// Size and reach together place the box: it covers x - reach to x - reach + size - 1, and the same
// in y. With an even size the point is off centre: size 4 and reach 1 at x = 10 cover columns 9 to
// 12.
struct Marker {
  std::string name;
  Draw draw;
  int reach;                         // from the lower left pixel of the box to (x, y), along both axes
  std::vector<std::string> pattern;  // top row first; '#' outline, 'o' fill, '.' never written
  // Counts rows but also bounds the column index in the loops below, so each pattern string must
  // be as long as the pattern has rows.
  int size() const { return static_cast<int>(pattern.size()); }
};

// Gives the ring functions, which take one colour, the signature of the filled ones by dropping
// the last argument, so a test can call any entry the same way.
Draw Ring(void (*draw)(RowTable, int, int, int)) {
  return [draw](RowTable rows, int x, int y, int colour, int) { draw(rows, x, y, colour); };
}

const std::vector<Marker>& Markers() {
  static const std::vector<Marker> markers = {
      {"DrawMarker3", Ring(DrawMarker3), 1, {".#.", "#.#", ".#."}},
      {"DrawMarker4", Ring(DrawMarker4), 1, {".##.", "#..#", "#..#", ".##."}},
      {"DrawMarker5", Ring(DrawMarker5), 2, {".###.", "#...#", "#...#", "#...#", ".###."}},
      {"DrawMarker7",
       Ring(DrawMarker7),
       3,
       {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."}},
      {"DrawMarker9",
       Ring(DrawMarker9),
       4,
       {"..#####..", ".#.....#.", "#.......#", "#.......#", "#.......#", "#.......#", "#.......#",
        ".#.....#.", "..#####.."}},
      {"DrawMarker3Filled", DrawMarker3Filled, 1, {".#.", "#o#", ".#."}},
      {"DrawMarker4Filled", DrawMarker4Filled, 1, {".##.", "#oo#", "#oo#", ".##."}},
      {"DrawMarker5Filled", DrawMarker5Filled, 2, {".###.", "#ooo#", "#ooo#", "#ooo#", ".###."}},
      {"DrawMarker7Filled",
       DrawMarker7Filled,
       3,
       {"..###..", ".#ooo#.", "#ooooo#", "#ooooo#", "#ooooo#", ".#ooo#.", "..###.."}},
  };
  return markers;
}

const Marker& Named(const std::string& name) {
  for (const Marker& m : Markers())
    if (m.name == name) return m;
  throw std::invalid_argument(name);
}

// Pixels of the box in the given colour, as offsets from its lower left pixel.
Pixels BoxPixelsOf(const TestSurface& s, int left, int bottom, int size, std::uint8_t value) {
  Pixels pixels;
  // Bottom row first, then left to right. The enclosed list further down is built in the same
  // order, because comparing vectors depends on it.
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j)
      if (s.at(left + j, bottom + i) == value) pixels.emplace_back(j, i);
  return pixels;
}

}  // namespace

TEST(Markers, SetExactlyTheirPatternAnywhereInTheSurface) {
  constexpr int kWidth = 24, kHeight = 20;
  for (const Marker& m : Markers()) {
    // The lowest and leftmost box the surface allows, the highest and rightmost, and one in the middle.
    const std::pair<int, int> places[] = {
        {m.reach, m.reach}, {kWidth - m.size() + m.reach, kHeight - m.size() + m.reach}, {11, 9}};
    for (auto [x, y] : places) {
      SCOPED_TRACE(m.name + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
      TestSurface s(kWidth, kHeight);
      s.FillNoise(static_cast<unsigned>(x * 100 + y));
      // Taken before drawing, so the noise under '.' cells stays in the expected image and a
      // marker that changes it is reported.
      std::vector<std::uint8_t> expected = s.Snapshot();
      for (int t = 0; t < m.size(); ++t) {
        // t counts down from the top row, so it is flipped: for DrawMarker3 at y = 1, t = 0 gives
        // row 2 and t = 2 gives row 0.
        const int row = y - m.reach + (m.size() - 1 - t);
        for (int j = 0; j < m.size(); ++j) {
          const char cell = m.pattern[t][j];
          if (cell != '.')
            expected[static_cast<std::size_t>(row) * kWidth + x - m.reach + j] = cell == '#' ? 0xF1 : 0x0A;
        }
      }
      m.draw(s.rows(), x, y, 0x1F1, 0x20A);
      EXPECT_EQ(s.PixelsDiffering(expected), Pixels{});
      EXPECT_TRUE(s.GuardIntact());
    }
  }
}

TEST(Markers, FilledMarkerIsTheRingOutlinePlusEverythingItEncloses) {
  const std::pair<const char*, const char*> pairs[] = {{"DrawMarker3", "DrawMarker3Filled"},
                                                       {"DrawMarker4", "DrawMarker4Filled"},
                                                       {"DrawMarker5", "DrawMarker5Filled"},
                                                       {"DrawMarker7", "DrawMarker7Filled"}};
  for (auto [ringName, filledName] : pairs) {
    SCOPED_TRACE(filledName);
    const Marker &ring = Named(ringName), &filled = Named(filledName);
    const int size = ring.size(), left = 10 - ring.reach, bottom = 10 - ring.reach;
    TestSurface ringSurface(20, 20, 0), filledSurface(20, 20, 0);
    ring.draw(ringSurface.rows(), 10, 10, 1, 0);
    filled.draw(filledSurface.rows(), 10, 10, 1, 2);
    EXPECT_TRUE(ringSurface.GuardIntact());
    EXPECT_TRUE(filledSurface.GuardIntact());

    const Pixels outline = BoxPixelsOf(ringSurface, left, bottom, size, 1);
    EXPECT_EQ(BoxPixelsOf(filledSurface, left, bottom, size, 1), outline);
    // Enclosed: outline on both sides along the row and along the column.
    auto isOutline = [&](int j, int i) { return ringSurface.at(left + j, bottom + i) == 1; };
    Pixels enclosed;
    for (int i = 0; i < size; ++i)
      for (int j = 0; j < size; ++j) {
        if (isOutline(j, i)) continue;
        bool leftSide = false, rightSide = false, below = false, above = false;
        for (int k = 0; k < j; ++k) leftSide = leftSide || isOutline(k, i);
        for (int k = j + 1; k < size; ++k) rightSide = rightSide || isOutline(k, i);
        for (int k = 0; k < i; ++k) below = below || isOutline(j, k);
        for (int k = i + 1; k < size; ++k) above = above || isOutline(j, k);
        // For DrawMarker3 only (1, 1) passes; the corner (0, 0) has no outline to its left or
        // below it and is left out.
        if (leftSide && rightSide && below && above) enclosed.emplace_back(j, i);
      }
    EXPECT_FALSE(enclosed.empty());
    EXPECT_EQ(BoxPixelsOf(filledSurface, left, bottom, size, 2), enclosed);
    // The box comparisons cannot see pixels outside the box or in a third colour; this total over
    // the whole surface can.
    EXPECT_EQ(filledSurface.PixelsNot(0).size(), outline.size() + enclosed.size());
  }
}

TEST(Markers, FilledFiveWithOneColourIsASolidBoxWithoutCorners) {
  TestSurface s(12, 12, 0);
  DrawMarker5Filled(s.rows(), 6, 5, 8, 8);
  EXPECT_TRUE(s.GuardIntact());
  Pixels expected;
  // Centre (6, 5) with reach 2 gives columns 4 to 8 and rows 3 to 7: 25 pixels less the 4 corners.
  for (int y = 3; y <= 7; ++y)
    for (int x = 4; x <= 8; ++x)
      if ((x != 4 && x != 8) || (y != 3 && y != 7)) expected.emplace_back(x, y);
  EXPECT_EQ(expected.size(), 21u);
  EXPECT_EQ(s.PixelsNot(0), expected);
}
