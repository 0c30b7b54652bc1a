/*
 * Draws bitmaps and text on the canvas of a TImage and checks the result pixel by pixel. The
 * picture behind the canvas is made on first use, white and as large as the control is at that
 * moment. InkOf then finds the box of non-white pixels, which is how the tests locate a drawing
 * without knowing its exact shape. Colours are set with red in the low byte but read back through
 * PixelRGB with red in the high byte.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/bitmap.h"
#include "platform/image.h"
#include "platform/picture.h"
#include "tests/platform/support/ui_driver.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

// Edges are inclusive. The box starts inside out, so the first pixel found sets all four edges,
// and right stays at -1 when nothing was found.
struct InkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// Where a picture differs from white.
InkBox InkOf(const TPicture& picture) {
  InkBox box;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (picture.PixelRGB(x, y) != kWhite) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

class ImageCanvas : public testing::Test {
 protected:
  // The size has to be set before a test first calls Canvas(), since that call fixes the size of
  // the picture.
  ImageCanvas() {
    image.SetWidth(120);
    image.SetHeight(90);
  }
  TImage image{nullptr};
};

TEST_F(ImageCanvas, FirstUseGivesAPictureOfTheControlsSize) {
  EXPECT_TRUE(image.Picture()->Empty());
  TCanvas* canvas = image.Canvas();
  EXPECT_EQ(image.Picture()->Width(), 120);
  EXPECT_EQ(image.Picture()->Height(), 90);
  // Growing the control afterwards gives neither a new canvas nor a larger picture.
  image.SetWidth(300);
  EXPECT_EQ(image.Canvas(), canvas);
  EXPECT_EQ(image.Picture()->Width(), 120) << "the picture keeps its size";
  EXPECT_TRUE(InkOf(*image.Picture()).empty());
}

TEST_F(ImageCanvas, DrawCopiesAnEightBitBitmapThroughItsPaletteTopRowFirst) {
  LOGPALETTE block{};
  block.palVersion = 0x300;
  block.palNumEntries = 256;
  // Gives each index in use its own colour: index 5 becomes red 50, green 1, blue 250, read back
  // as 0x3201FA. Red would wrap from index 26 on, but the bitmap uses 0 to 11. The fourth byte,
  // 99, must not show up in the colour.
  for (int i = 0; i < 256; ++i) block.palPalEntry[i] = {std::uint8_t(i * 10), 1, std::uint8_t(255 - i), 99};
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetWidth(4);
  bitmap.SetHeight(3);
  bitmap.SetPalette(CreatePalette(&block));
  // Row 0 is the top row of the picture even though it is last in the bitmap's memory.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) bitmap.ScanLine(row)[column] = std::uint8_t(row * 4 + column);

  image.Canvas()->Draw(2, 1, &bitmap);
  const TPicture& picture = *image.Picture();
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) {
      const int index = row * 4 + column;
      const std::uint32_t expected = (index * 10u) << 16 | 1u << 8 | (255u - index);
      EXPECT_EQ(picture.PixelRGB(2 + column, 1 + row), expected) << row << "," << column;
    }
  // Nothing outside the 4 by 3 area may change: columns 2 to 5 and rows 1 to 3.
  const InkBox ink = InkOf(picture);
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.top, 1);
  EXPECT_EQ(ink.right, 5);
  EXPECT_EQ(ink.bottom, 3);
}

TEST_F(ImageCanvas, DrawClipsAtThePictureEdge) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetWidth(16);
  bitmap.SetHeight(16);
  // Of the 16 by 16 pixels, 10 columns and 5 rows fit in the 120 by 90 picture. The rest must be
  // dropped without an error or a wrap to the next row.
  image.Canvas()->Draw(110, 85, &bitmap);
  const InkBox ink = InkOf(*image.Picture());
  EXPECT_EQ(ink.left, 110);
  EXPECT_EQ(ink.top, 85);
  EXPECT_EQ(ink.right, 119);
  EXPECT_EQ(ink.bottom, 89);
}

// Where a bitmap lands, and a picture that is new when it is drawn.
struct CoverCase {
  const char* what;
  int x, y, width, height;
};

class DrawOnANewPicture : public ImageCanvas, public testing::WithParamInterface<CoverCase> {};

TEST_P(DrawOnANewPicture, ShowsTheBitmapWhereItLandsAndWhiteElsewhere) {
  const CoverCase& c = GetParam();
  LOGPALETTE block{};
  block.palVersion = 0x300;
  block.palNumEntries = 256;
  // The bitmap's pixels are zeros, so entry 0 alone decides the colour, which reads back as
  // 0x123456.
  block.palPalEntry[0] = {0x12, 0x34, 0x56, 0};
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetWidth(c.width);
  bitmap.SetHeight(c.height);
  bitmap.SetPalette(CreatePalette(&block));

  image.Canvas()->Draw(c.x, c.y, &bitmap);
  // Both what the picture says and what the control paints.
  const TScreenImage shown = Grab(image);
  const TPicture& picture = *image.Picture();
  // These must hold before the loop, which uses the picture's coordinates to read the grabbed
  // image as well.
  ASSERT_EQ(shown.Width, picture.Width());
  ASSERT_EQ(shown.Height, picture.Height());
  // Mismatches are counted, so a failure gives one number instead of a message for each of up to
  // 10800 pixels.
  int wrongInPicture = 0;
  int wrongOnScreen = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const bool covered = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
      const std::uint32_t expected = covered ? 0x123456 : kWhite;
      wrongInPicture += picture.PixelRGB(x, y) != expected;
      wrongOnScreen += shown.At(x, y) != expected;
    }
  EXPECT_EQ(wrongInPicture, 0);
  EXPECT_EQ(wrongOnScreen, 0);
}

// The cases sit on both sides of full cover. The third spans columns -3 to 126 and rows -2 to 97,
// so it covers the picture with parts cut off at each edge. The last two leave a strip one pixel
// wide, which must still come out white.
INSTANTIATE_TEST_SUITE_P(Covers, DrawOnANewPicture,
                         testing::Values(CoverCase{"nothing", 0, 0, 0, 0},
                                         CoverCase{"all of it", 0, 0, 120, 90},
                                         CoverCase{"all and beyond every edge", -3, -2, 130, 100},
                                         CoverCase{"all but the last column", 0, 0, 119, 90},
                                         CoverCase{"all but the first row", 0, 1, 120, 89}),
                         [](const testing::TestParamInfo<CoverCase>& info) {
                           // Test names may not hold spaces, so "all of it" becomes all_of_it.
                           std::string name = info.param.what;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

struct BrushCase {
  TBrushStyle style;
  bool filled;
};

class TextBackground : public ImageCanvas, public testing::WithParamInterface<BrushCase> {};

// The brush fills exactly TextWidth by TextHeight from the given origin. Two opposite corners
// inside that box are checked, then the pixels just left, right and below it.
TEST_P(TextBackground, SolidBrushFillsTheTextExtentAndClearLeavesIt) {
  TCanvas& canvas = *image.Canvas();
  canvas.Font()->SetName("Courier New");
  canvas.Font()->SetHeight(-12);
  canvas.Brush()->SetColor(0x0000FF);  // red
  canvas.Brush()->SetStyle(GetParam().style);
  canvas.TextOut(10, 20, "1");
  const int width = canvas.TextWidth("1");
  const int height = canvas.TextHeight("1");
  const TPicture& picture = *image.Picture();

  const std::uint32_t corner = GetParam().filled ? 0xFF0000 : kWhite;
  EXPECT_EQ(picture.PixelRGB(10, 20), corner);
  EXPECT_EQ(picture.PixelRGB(10 + width - 1, 20 + height - 1), corner);
  EXPECT_EQ(picture.PixelRGB(9, 20), kWhite);
  EXPECT_EQ(picture.PixelRGB(10 + width, 20), kWhite);
  EXPECT_EQ(picture.PixelRGB(10, 20 + height), kWhite);
  // Counts pure black only, so softened glyph edges are left out. The background is red or white
  // and cannot add to it.
  int ink = 0;
  for (int y = 20; y < 20 + height; ++y)
    for (int x = 10; x < 10 + width; ++x) ink += picture.PixelRGB(x, y) == 0x000000;
  EXPECT_GT(ink, 5) << "the glyph is drawn in the font colour";
}

INSTANTIATE_TEST_SUITE_P(Brushes, TextBackground,
                         testing::Values(BrushCase{bsSolid, true}, BrushCase{bsClear, false}));

TEST_F(ImageCanvas, EscapementTurnsTextCounterClockwiseAboutItsOrigin) {
  TCanvas& canvas = *image.Canvas();
  // Without a background fill, the ink box holds the letters alone and not their cells.
  canvas.Brush()->SetStyle(bsClear);
  LOGFONTA record{};
  GetObjectA(canvas.Font()->Handle(), sizeof record, &record);
  // Escapement is in tenths of a degree, so this is a quarter turn. The rest of the record comes
  // from the current font and stays as it was.
  record.lfEscapement = 900;
  canvas.Font()->SetHandle(CreateFontIndirectA(&record));
  canvas.TextOut(40, 80, "HHHH");
  const InkBox ink = InkOf(*image.Picture());
  ASSERT_FALSE(ink.empty());
  EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
  // Turned up from (40, 80): the run of letters stands above the origin and the cell lies right of it.
  EXPECT_LE(ink.bottom, 80);
  EXPECT_GE(ink.left, 40);
  // Four letters are drawn but the height of three is asked for, because ink stops short of the
  // full advance of the cells.
  EXPECT_GE(80 - ink.top, canvas.TextWidth("HHH"));
}

}  // namespace
