#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace {

// Makes a fresh handle on each call, with 256 zeroed entries. The tests here pass it straight to
// SetPalette, which then owns it.
HPALETTE AnyPalette() {
  LOGPALETTE block{};
  block.palVersion = 0x300;
  block.palNumEntries = 256;
  return CreatePalette(&block);
}

struct StrideCase {
  TPixelFormat format;
  int width;
  int stride;
};

class BitmapStride : public testing::TestWithParam<StrideCase> {};

// Width 601 at one byte a pixel rounds up to 604, while 608 is already a multiple of four.
// pfDevice takes four bytes a pixel, so 3 pixels give 12. The difference between rows 0 and 1 is
// positive because the upper row lies higher in memory.
TEST_P(BitmapStride, RowsArePaddedToFourBytes) {
  const StrideCase& c = GetParam();
  TBitmap bitmap;
  bitmap.SetPixelFormat(c.format);
  bitmap.SetWidth(c.width);
  bitmap.SetHeight(3);
  EXPECT_EQ(bitmap.Stride(), c.stride);
  EXPECT_EQ(bitmap.ScanLine(0) - bitmap.ScanLine(1), c.stride);
}

INSTANTIATE_TEST_SUITE_P(Widths, BitmapStride,
                         testing::Values(StrideCase{pf8bit, 1, 4}, StrideCase{pf8bit, 4, 4},
                                         StrideCase{pf8bit, 5, 8}, StrideCase{pf8bit, 601, 604},
                                         StrideCase{pf8bit, 608, 608}, StrideCase{pfDevice, 3, 12}));

TEST(Bitmap, ScanLineZeroIsTheLastRowInMemory) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetWidth(16);
  bitmap.SetHeight(10);
  // Scan line Height - 1 starts the block; every scan line above it lies one stride further on.
  std::uint8_t* start = bitmap.ScanLine(9);
  // Row 9 is at the start and row 0 is 9 * 16 = 144 bytes further on.
  for (int row = 0; row < 10; ++row) EXPECT_EQ(bitmap.ScanLine(row), start + (9 - row) * 16) << row;
}

TEST(Bitmap, ScanLineOutsideTheBitmapRaises) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  // No size has been set yet, so even row 0 is out of range.
  EXPECT_THROW(bitmap.ScanLine(0), Exception);
  bitmap.SetWidth(8);
  bitmap.SetHeight(2);
  EXPECT_THROW(bitmap.ScanLine(2), Exception);
  EXPECT_THROW(bitmap.ScanLine(-1), Exception);
  EXPECT_THROW(bitmap.SetWidth(-1), Exception);
}

TEST(Bitmap, EveryChangeGivesNewPixelMemoryAndNoChangeKeepsIt) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetWidth(8);
  bitmap.SetHeight(4);

  struct Step {
    const char* what;
    void (*apply)(TBitmap&);
    bool moves;
  };
  // The steps share one bitmap and run in order: the first three repeat the values set above, and
  // the last needs the palette that an earlier step installed.
  const Step steps[] = {
      {"same width", [](TBitmap& b) { b.SetWidth(8); }, false},
      {"same height", [](TBitmap& b) { b.SetHeight(4); }, false},
      {"same format", [](TBitmap& b) { b.SetPixelFormat(pf8bit); }, false},
      {"new palette", [](TBitmap& b) { b.SetPalette(AnyPalette()); }, true},
      {"new width", [](TBitmap& b) { b.SetWidth(16); }, true},
      {"new height", [](TBitmap& b) { b.SetHeight(6); }, true},
      {"new format", [](TBitmap& b) { b.SetPixelFormat(pfDevice); }, true},
      {"same palette", [](TBitmap& b) { b.SetPalette(b.Palette()); }, false},
  };
  for (const Step& step : steps) {
    const std::uint8_t* before = bitmap.ScanLine(0);
    step.apply(bitmap);
    EXPECT_EQ(bitmap.ScanLine(0) != before, step.moves) << step.what;
  }
}

TEST(Bitmap, PixelsSurviveNewPalettesInARow) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetWidth(8);
  bitmap.SetHeight(2);
  bitmap.ScanLine(1)[3] = 42;
  // Two rounds, because the second has an earlier palette to release and the first does not.
  for (int palette = 1; palette <= 2; ++palette) {
    bitmap.SetPalette(AnyPalette());
    EXPECT_EQ(bitmap.ScanLine(1)[3], 42) << "after palette " << palette;
  }
}

// The plot shows its bitmap once before it first clears it, so new pixel memory must read as zeros, never
// as whatever the block held.
TEST(Bitmap, NewPixelMemoryHoldsZeros) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  // Counts over the stride rather than the width, so padding bytes must be zero too.
  const auto nonZeroBytes = [&bitmap] {
    int count = 0;
    for (int row = 0; row < bitmap.Height(); ++row)
      for (int i = 0; i < bitmap.Stride(); ++i) count += bitmap.ScanLine(row)[i] != 0;
    return count;
  };
  const auto scribble = [&bitmap] {
    for (int row = 0; row < bitmap.Height(); ++row)
      for (int i = 0; i < bitmap.Stride(); ++i) bitmap.ScanLine(row)[i] = 0xA5;
  };

  // As the plot sets its bitmaps up: a size, then a palette before any pixel is touched.
  bitmap.SetHeight(40);
  bitmap.SetWidth(600);
  bitmap.SetPalette(AnyPalette());
  EXPECT_EQ(nonZeroBytes(), 0) << "size, then palette";

  struct Step {
    const char* what;
    void (*apply)(TBitmap&);
  };
  const Step steps[] = {
      {"new width", [](TBitmap& b) { b.SetWidth(608); }},
      {"new height", [](TBitmap& b) { b.SetHeight(30); }},
      {"new format", [](TBitmap& b) { b.SetPixelFormat(pfDevice); }},
  };
  for (const Step& step : steps) {
    // Fills the old block with a non-zero byte first, so pixels carried over by the step would
    // show up in the count.
    scribble();
    step.apply(bitmap);
    EXPECT_EQ(nonZeroBytes(), 0) << step.what;
  }
}

TEST(Bitmap, OwnsItsPaletteHandle) {
  // Counts are compared with this starting value, so palettes held elsewhere do not matter.
  const int before = LivePaletteCount();
  {
    TBitmap bitmap;
    HPALETTE first = AnyPalette();
    bitmap.SetPalette(first);
    bitmap.SetPalette(AnyPalette());
    EXPECT_EQ(LivePaletteCount(), before + 1);  // the first was released on taking the second
    // Deleting fails because the handle is already gone.
    EXPECT_FALSE(DeleteObject(first));
  }
  EXPECT_EQ(LivePaletteCount(), before);
}

}  // namespace
