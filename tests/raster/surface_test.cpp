/*
 * Checks surface fills, straight lines with and without a style word, and the evenly spaced grid.
 * Drawing goes to a fresh surface, whose pixels are compared with an explicit expectation; a
 * separate guard check covers the memory around the block, where a stray write would not show
 * among the pixels. Several colours are given with extra high bits, while the pixels are expected
 * to hold the low byte. Styled lines carry state between calls: the caller's word is rotated by
 * one line and passed on to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "raster/surface.h"
#include "tests/raster/test_surface.h"

TEST(Fills, ClearSurfaceZeroesEveryPixelAndStaysInBlock) {
  // Starts at 7 so that a pixel the clear skips is still non-zero.
  TestSurface s(600, 400, 7);
  ClearSurface(s.rows(), 600, 400);
  EXPECT_TRUE(s.PixelsNot(0).empty());
  EXPECT_TRUE(s.GuardIntact());
}

TEST(Fills, FillAndClearCoverTheWholeBlockEvenWhenItIsNotAMultipleOfFour) {
  struct Case {
    int width, height;
    bool clear;
    int colour;
    std::uint8_t expected;
  } const cases[] = {
      {8, 2, false, 7, 7},             // 16 bytes, whole words
      {5, 3, false, 9, 9},             // 15 bytes: three trailing bytes past the last whole word
      {5, 3, true, 0, 0},              //
      {1, 1, false, 3, 3},             // less than one word
      {7, 1, true, 0, 0},              //
      {600, 400, false, 0x1FE, 0xFE},  // only the low byte of the colour counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.clear ? " clear" : " fill"));
    // 0x5A matches none of the expected values, so a byte the fill misses is reported. The guard
    // is for the opposite error: for 5 x 3, rounding 15 bytes up to 16 would write one past the
    // block.
    TestSurface s(c.width, c.height, 0x5A);
    if (c.clear)
      ClearSurface(s.rows(), c.width, c.height);
    else
      FillSurface(s.rows(), c.width, c.height, c.colour);
    EXPECT_TRUE(s.PixelsNot(c.expected).empty());
    EXPECT_TRUE(s.GuardIntact());
  }
}

// Both ends belong to the line, so x from 9 to 2 sets eight pixels, and swapping the ends must set
// the same ones.
TEST(AxisLines, SetBothEndsWhateverTheArgumentOrder) {
  using Draw = std::function<void(RowTable, int)>;
  struct Case {
    std::string name;
    Draw draw;
    Pixels expected;
  } const cases[] = {
      {"single-pixel row", [](RowTable r, int c) { DrawHLine(r, 5, 3, 5, c); }, {{5, 3}}},
      {"row right to left", [](RowTable r, int c) { DrawHLine(r, 9, 3, 2, c); }, RowRun(3, 2, 9)},
      {"row left to right", [](RowTable r, int c) { DrawHLine(r, 2, 3, 9, c); }, RowRun(3, 2, 9)},
      {"bottom row, full width", [](RowTable r, int c) { DrawHLine(r, 0, 0, 15, c); }, RowRun(0, 0, 15)},
      {"top row, full width", [](RowTable r, int c) { DrawHLine(r, 15, 11, 0, c); }, RowRun(11, 0, 15)},
      {"single-pixel column", [](RowTable r, int c) { DrawVLine(r, 4, 6, 6, c); }, {{4, 6}}},
      {"column downwards", [](RowTable r, int c) { DrawVLine(r, 4, 10, 3, c); }, ColumnRun(4, 3, 10)},
      {"column upwards", [](RowTable r, int c) { DrawVLine(r, 4, 3, 10, c); }, ColumnRun(4, 3, 10)},
      {"last column, full height", [](RowTable r, int c) { DrawVLine(r, 15, 11, 0, c); },
       ColumnRun(15, 0, 11)},
      {"first column, full height", [](RowTable r, int c) { DrawVLine(r, 0, 0, 11, c); },
       ColumnRun(0, 0, 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSurface s(16, 12, 0);
    c.draw(s.rows(), 0x307);
    EXPECT_EQ(s.PixelsNot(0), Sorted(c.expected));
    for (auto [x, y] : c.expected) EXPECT_EQ(s.at(x, y), 7);
    EXPECT_TRUE(s.GuardIntact());
  }
}

// Pixel k from the smaller coordinate is set when bit k of the word is 1, and the word ends up
// rotated right by the number of pixels, whichever end was passed first. 0x0005 over rows 3 to 0
// sets rows 0 and 2 and, after 4 pixels, has become 0x5000.
TEST(AxisLines, StyleWordDecidesEachPixelFromTheSmallerEnd) {
  struct Case {
    std::string name;
    bool vertical;
    int from, across, to;  // row: x1, y, x2; column: x, y1, y2
    std::uint16_t style;
    std::vector<int> setOffsets;  // counted from the smaller coordinate
    std::uint16_t styleAfter;
  } const cases[] = {
      {"all ones sets every pixel", false, 2, 4, 6, 0xFFFF, {0, 1, 2, 3, 4}, 0xFFFF},
      {"all zeros sets none", true, 3, 2, 9, 0x0000, {}, 0x0000},
      {"0x5555 sets every other pixel", false, 9, 4, 2, 0x5555, {0, 2, 4, 6}, 0x5555},
      {"column drawn from its lower end", true, 3, 10, 0, 0x0005, {0, 2}, 0x5000},
      {"16 pixels bring the word back", false, 0, 1, 15, 0x1234, {2, 4, 5, 9, 12}, 0x1234},
      {"5 pixels leave it rotated by 5", true, 11, 7, 7, 0x0013, {0, 1, 4}, 0x9800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSurface s(16, 12, 0);
    // A copy, because the call changes the word through the pointer and the cases are const.
    std::uint16_t style = c.style;
    Pixels expected;
    const int low = std::min(c.from, c.to);
    for (int offset : c.setOffsets)
      expected.push_back(c.vertical ? std::pair{c.across, low + offset} : std::pair{low + offset, c.across});
    if (c.vertical)
      DrawVLineStyled(s.rows(), c.across, c.from, c.to, 0x109, &style);
    else
      DrawHLineStyled(s.rows(), c.from, c.across, c.to, 0x109, &style);
    EXPECT_EQ(s.PixelsNot(0), Sorted(expected));
    for (auto [x, y] : expected) EXPECT_EQ(s.at(x, y), 9);
    EXPECT_EQ(style, c.styleAfter);
    EXPECT_TRUE(s.GuardIntact());
  }
}

TEST(AxisLines, ConsecutiveStyledLinesContinueOnePattern) {
  // Bits 0..4 of the word go to the row, bits 5..15 to the column, bit 0 again to its last pixel.
  const std::uint16_t start = 0b1011'0110'0101'1001;
  TestSurface s(16, 16, 0);
  std::uint16_t style = start;
  DrawHLineStyled(s.rows(), 0, 0, 4, 1, &style);
  EXPECT_TRUE(s.GuardIntact());
  // Passed as 15 to 4 but still consumed from row 4 upward, so pixel k of the column takes bit (5
  // + k) % 16, and k = 11 wraps to bit 0.
  DrawVLineStyled(s.rows(), 10, 15, 4, 1, &style);
  EXPECT_TRUE(s.GuardIntact());
  for (int k = 0; k < 5; ++k) EXPECT_EQ(s.at(k, 0), (start >> k) & 1) << "row pixel " << k;
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(s.at(10, 4 + k), (start >> ((5 + k) % 16)) & 1) << "column pixel " << k;
  // 5 + 12 = 17 pixels make one full turn and one more, so the word ends rotated right by 1.
  EXPECT_EQ(style, static_cast<std::uint16_t>((start >> 1) | (start << 15)));
  // The row and the column do not cross, so no pixel is counted twice: 9 set bits, plus 1 for the
  // second use of bit 0, give 10.
  EXPECT_EQ(s.PixelsNot(0).size(), static_cast<std::size_t>(std::popcount(start) + (start & 1)));
}

// Two or more lines are spread over side - 1, not side, so that the first and last lie on the
// edges. With 13 lines across 600 pixels, index 7 falls at 7 * 599 / 12 = 349.4 and gives 349,
// while index 6 at 299.5 goes up to 300.
TEST(Grid, LinesLieOnRoundedFloatPositionsAndBadCountsAreSafe) {
  struct Case {
    std::string name;
    // nv counts vertical lines and so decides the columns, nh the rows. Height comes before width
    // here, as in DrawGrid but unlike the surface constructor.
    int height, width, nv, nh;
    std::vector<int> rows, columns;
  } const cases[] = {
      {"plot grid (349, not 350)",
       400,
       600,
       13,
       3,
       {0, 200, 399},
       {0, 50, 100, 150, 200, 250, 300, 349, 399, 449, 499, 549, 599}},
      {"halves go up", 400, 600, 3, 3, {0, 200, 399}, {0, 300, 599}},
      {"two lines lie on both edges", 12, 16, 2, 2, {0, 11}, {0, 15}},
      {"count 1 draws index 0", 12, 16, 1, 1, {0}, {0}},
      {"count 0 draws nothing", 12, 16, 0, 0, {}, {}},
      {"negative count draws nothing", 12, 16, -1, -1, {}, {}},
      {"counts differ per direction", 12, 16, 1, 0, {}, {0}},
      {"one more line than pixels stops at the last one",
       8,
       8,
       9,
       9,
       {0, 1, 2, 3, 4, 5, 6, 7},
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"a side of one pixel gives no spacing", 6, 1, 2, 2, {0, 5}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSurface s(c.width, c.height, 0);
    DrawGrid(s.rows(), c.height, c.width, c.nv, c.nh, 0x202);
    EXPECT_TRUE(s.GuardIntact());
    const std::set<int> rows(c.rows.begin(), c.rows.end()), columns(c.columns.begin(), c.columns.end());
    std::vector<std::uint8_t> expected;
    // Built in row order with one entry per pixel: 2, the low byte of the colour, where the
    // pixel's row or column carries a line, crossings included.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) expected.push_back(rows.count(y) || columns.count(x) ? 2 : 0);
    EXPECT_EQ(s.PixelsDiffering(expected), Pixels{});
  }
}

TEST(Grid, CountNearTheSideLengthNeverWritesPastTheSurface) {
  // Unguarded, the 996th position of 995 lines over 1000 pixels rounds to 1000, one past the last index.
  TestSurface wide(1000, 4, 0);
  DrawGrid(wide.rows(), 4, 1000, 995, 2, 1);
  EXPECT_TRUE(wide.GuardIntact());
  int columns = 0;
  // Row 1 lies between the horizontal lines at rows 0 and 3, so only vertical lines are counted.
  // Their spacing of 999 / 994 is above 1, so no two round to the same column and all 995 stay
  // distinct.
  for (int x = 0; x < 1000; ++x) columns += wide.at(x, 1) == 1;
  EXPECT_EQ(columns, 995);
  EXPECT_EQ(wide.at(999, 1), 1);

  // Likewise row 1000, which the surface's spare row-table entry puts in the guard band.
  TestSurface tall(4, 1000, 0);
  DrawGrid(tall.rows(), 1000, 4, 2, 995, 1);
  EXPECT_TRUE(tall.GuardIntact());
  int rows = 0;
  // Column 1 is free of vertical lines, which lie at columns 0 and 3, so this counts horizontal
  // lines only.
  for (int y = 0; y < 1000; ++y) rows += tall.at(1, y) == 1;
  EXPECT_EQ(rows, 995);
  EXPECT_EQ(tall.at(1, 999), 1);
}
