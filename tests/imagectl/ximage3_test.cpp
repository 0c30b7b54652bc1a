/*
 * Checks the bitmaps, row tables, palettes and canvas text of TXImage3, both when a form builds it
 * from a description and when it is constructed directly. AssignPalette carries PalData into
 * LogPal and the bitmap, and gives that bitmap new pixel memory. ResizeBmp therefore has to run
 * afterwards to renew Rows before pixels are written through it. The drawing tests then copy a
 * bitmap to the canvas and read the colours back from Picture. Other tests compare counts of live
 * palettes and fonts, or measure the area that drawn text covers.
 */
#include "imagectl/ximage3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/application.h"
#include "platform/component_palette.h"
#include "platform/form.h"
#include "platform/picture.h"

namespace {

// A window holding one control made from a description, as the program's window makes its own.
class THostForm : public TForm {
 public:
  explicit THostForm(TComponent* owner) : TForm(owner) {}
  TXImage3* xmg = nullptr;
  static const TFormClass FormClass;
};

constexpr TControlDescription kControls[] = {
    {.ClassName = "TXImage3", .Name = "xmg", .Left = 32, .Top = 56, .Width = 105, .Height = 105}};
// Ties the control named "xmg" in kControls to the member, so the two names must agree for
// host->xmg to be set.
constexpr TPublishedField kFields[] = {PublishField<&THostForm::xmg>("xmg")};
const TFormDescription kDescription = {.ClassName = "THostForm",
                                       .Name = "HostForm",
                                       .Caption = "Host",
                                       .Left = 0,
                                       .Top = 0,
                                       .ClientWidth = 200,
                                       .ClientHeight = 200,
                                       .BorderStyle = bsSingle,
                                       .Color = clBtnFace,
                                       .Font = {.Name = "Courier New", .Height = -12},
                                       .Position = poDesigned,
                                       .PixelsPerInch = 96,
                                       .Controls = kControls};
// Stands after both tables because objects in one file are initialised in the order of their
// definitions.
const TFormClass THostForm::FormClass = {kDescription, kFields, {}};

TEST(XImage3FromDescription, HasThreeEmptyEightBitBitmapsAndZeroColours) {
  THostForm* host = nullptr;
  Application->CreateForm(host);
  const TXImage3& xmg = *host->xmg;
  EXPECT_EQ(xmg.Left(), 32);
  EXPECT_EQ(xmg.Width(), 105);
  EXPECT_EQ(xmg.NumBmp, 3);
  EXPECT_TRUE(xmg.PalFile.empty());
  EXPECT_TRUE(std::all_of(std::begin(xmg.PalData), std::end(xmg.PalData), [](const TPalEntry& e) {
    return e.Red == 0 && e.Green == 0 && e.Blue == 0 && e.Spare == 0;
  }));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(xmg.Bmp[i]->PixelFormat(), pf8bit);
    EXPECT_EQ(xmg.Bmp[i]->Width(), 0);
    EXPECT_EQ(xmg.Bmp[i]->Height(), 0);
    // A bitmap has its palette from the start, even with no pixels.
    EXPECT_NE(xmg.Bmp[i]->Palette(), nullptr);
    EXPECT_EQ(xmg.LogPal[i]->palVersion, 0x300);
    EXPECT_EQ(xmg.LogPal[i]->palNumEntries, 256);
  }
  EXPECT_TRUE(xmg.Picture()->Empty());
  // xmg refers to a control of this form, so the checks through it come before this line.
  delete host;
}

TEST(XImage3, CountConstructorMakesThatManyBitmaps) {
  TXImage3 xmg(nullptr, 5);
  EXPECT_EQ(xmg.NumBmp, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(xmg.Bmp[i]->PixelFormat(), pf8bit);
}

struct SizeCase {
  int width, height;
  int roundedWidth, roundedHeight;
};

class ResizeBmp : public testing::TestWithParam<SizeCase> {
 protected:
  TXImage3 xmg{nullptr};
};

// Sizes are rounded up, the width to a multiple of 8 and the height to an even number: 601 x 401
// becomes 608 x 402, while 600 x 400 stays.
TEST_P(ResizeBmp, RoundsTheSizeAndTablesTheRowsBottomUp) {
  const SizeCase& c = GetParam();
  xmg.ResizeBmp(1, c.width, c.height);
  const TBitmap& bitmap = *xmg.Bmp[1];
  // Asserted rather than expected, because the loop below indexes the row table by the rounded
  // height.
  ASSERT_EQ(bitmap.Width(), c.roundedWidth);
  ASSERT_EQ(bitmap.Height(), c.roundedHeight);
  std::uint8_t* const* rows = xmg.Rows[1];
  // Entry 0 is the bottom row on screen and the start of the pixel memory; rows are one width apart.
  EXPECT_EQ(rows[0], bitmap.ScanLine(c.roundedHeight - 1));
  // Bitmap rows are padded to four bytes, so a width that is a multiple of 8 leaves no gap between
  // them. For 9 x 3, rounded to 16 x 4, row 3 starts 48 bytes after row 0.
  for (int y = 0; y < c.roundedHeight; ++y) ASSERT_EQ(rows[y], rows[0] + y * c.roundedWidth) << y;
  EXPECT_EQ(rows[c.roundedHeight - 1], bitmap.ScanLine(0));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeBmp,
                         testing::Values(SizeCase{601, 401, 608, 402}, SizeCase{600, 400, 600, 400},
                                         SizeCase{1, 1, 8, 2}, SizeCase{8, 2, 8, 2}, SizeCase{9, 3, 16, 4}));

TEST(XImage3, RowTableEntryZeroIsTheBottomRowOnScreen) {
  TXImage3 xmg(nullptr);
  xmg.SetWidth(8);
  xmg.SetHeight(4);
  // Only index 1 gets a colour; the other entries stay zero and so draw black.
  xmg.PalData[1] = {255, 0, 0, 0};
  xmg.AssignPalette(0);
  xmg.ResizeBmp(0, 8, 4);
  // Fills the eight pixels of table row 0 with index 1; in a bitmap four rows high they appear at
  // y = 3.
  std::memset(xmg.Rows[0][0], 1, 8);
  xmg.Canvas()->Draw(0, 0, xmg.Bmp[0]);
  EXPECT_EQ(xmg.Picture()->PixelRGB(0, 3), 0xFF0000u);
  EXPECT_EQ(xmg.Picture()->PixelRGB(7, 3), 0xFF0000u);
  EXPECT_EQ(xmg.Picture()->PixelRGB(0, 2), 0x000000u);
  EXPECT_EQ(xmg.Picture()->PixelRGB(0, 0), 0x000000u);
}

TEST(XImage3, ResizingToTheSameSizeRebuildsTheTableForNewPixelMemory) {
  TXImage3 xmg(nullptr);
  xmg.ResizeBmp(0, 600, 400);
  // Kept only for comparing addresses; AssignPalette replaces the memory it points to.
  const std::uint8_t* oldStart = xmg.Rows[0][0];
  xmg.AssignPalette(0);
  const std::uint8_t* newStart = xmg.Bmp[0]->ScanLine(399);
  EXPECT_NE(newStart, oldStart) << "a new palette gives new pixel memory";
  // The size does not change, yet the call is needed: until it runs, Rows[0] still holds addresses
  // in the old pixel memory.
  xmg.ResizeBmp(0, 600, 400);
  EXPECT_EQ(xmg.Bmp[0]->Width(), 600);
  EXPECT_EQ(xmg.Bmp[0]->Height(), 400);
  EXPECT_EQ(xmg.Bmp[0]->ScanLine(399), newStart) << "the same size leaves the bitmap alone";
  EXPECT_EQ(xmg.Rows[0][0], newStart);
  EXPECT_EQ(xmg.Rows[0][399], xmg.Bmp[0]->ScanLine(0));
}

TEST(XImage3, AssignPaletteCopiesRedGreenBlueAndClearsFlags) {
  TXImage3 xmg(nullptr);
  // The spare byte is at least 0xA0 in each entry, so a peFlags of 0 proves it was not copied.
  for (int i = 0; i < 256; ++i)
    xmg.PalData[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i ^ 0x55), std::uint8_t(0xA0 | i)};
  xmg.AssignPalette(2);
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& entry = xmg.LogPal[2]->palPalEntry[i];
    ASSERT_EQ(entry.peRed, i);
    ASSERT_EQ(entry.peGreen, 255 - i);
    ASSERT_EQ(entry.peBlue, i ^ 0x55);
    ASSERT_EQ(entry.peFlags, 0) << i;
  }
  // The bitmap shows through the new palette.
  xmg.SetWidth(8);
  xmg.SetHeight(2);
  xmg.ResizeBmp(2, 8, 2);
  // With two rows, table row 1 is the top one, so this pixel shows at (0, 0). Index 200 has red
  // 200, green 55 and blue 200 ^ 0x55 = 157.
  xmg.Rows[2][1][0] = 200;
  xmg.Canvas()->Draw(0, 0, xmg.Bmp[2]);
  EXPECT_EQ(xmg.Picture()->PixelRGB(0, 0), 200u << 16 | 55u << 8 | (200u ^ 0x55));
}

TEST(XImage3, NoPaletteOrFontOutlivesItsUse) {
  // Other objects may hold palettes or fonts already, so the test compares against these counts
  // instead of zero.
  const int palettes = LivePaletteCount();
  const int fonts = LiveFontCount();
  {
    TXImage3 xmg(nullptr);
    EXPECT_EQ(LivePaletteCount(), palettes + 3);
    // Each call must release the palette it replaces; otherwise the count would grow by up to
    // 1000.
    for (int i = 0; i < 1000; ++i) xmg.AssignPalette(i % 3);
    EXPECT_EQ(LivePaletteCount(), palettes + 3);
    xmg.SetWidth(50);
    xmg.SetHeight(50);
    for (int angle : {900, 0, 450}) xmg.SetFontAngle(xmg.Canvas(), angle);
    xmg.Canvas()->TextOut(0, 0, "x");
  }
  EXPECT_EQ(LivePaletteCount(), palettes);
  EXPECT_EQ(LiveFontCount(), fonts);
}

struct Ink {
  int width, height;
};

// Finds the smallest box around the pure black pixels. The limits start inverted, so right stays
// -1 when there are none and the result is 0 x 0. Black at x 10 to 14 and y 20 to 21 gives 5 x 2.
Ink InkOf(const TPicture& picture) {
  int left = picture.Width(), top = picture.Height(), right = -1, bottom = -1;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (picture.PixelRGB(x, y) == 0x000000) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return right < 0 ? Ink{0, 0} : Ink{right - left + 1, bottom - top + 1};
}

TEST(XImage3, SetFontAngleTurnsTheCanvasText) {
  struct Case {
    int angle;
    bool upright;
  };
  for (const Case& c : {Case{900, true}, Case{0, false}}) {
    TXImage3 xmg(nullptr);
    xmg.SetWidth(200);
    xmg.SetHeight(200);
    TCanvas* canvas = xmg.Canvas();
    canvas->Font()->SetName("Courier New");
    canvas->Font()->SetHeight(-12);
    // Turning to 900 first makes the 0 case prove that the text can be turned back. Angles are in
    // tenths of a degree, so 900 is a quarter turn.
    xmg.SetFontAngle(canvas, 900);
    xmg.SetFontAngle(canvas, c.angle);
    canvas->TextOut(100, 150, "Readback trace");
    const Ink ink = InkOf(*xmg.Picture());
    // Without ink both sizes are 0, and the comparison below would pass for level text that was
    // never drawn.
    ASSERT_GT(ink.width, 0);
    EXPECT_EQ(ink.height > ink.width, c.upright) << c.angle << ": " << ink.width << " x " << ink.height;

    LOGFONTA record{};
    // Reads back the font in use, to show that the angle changed while the height and face name
    // set above were kept.
    GetObjectA(canvas->Font()->Handle(), sizeof record, &record);
    EXPECT_EQ(record.lfEscapement, c.angle);
    EXPECT_EQ(record.lfOrientation, c.angle);
    EXPECT_EQ(record.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(record.lfHeight, -12);
    EXPECT_STREQ(record.lfFaceName, "Courier New");
  }
}

TEST(XImage3, RegisterPutsItOnTheSamplesPage) {
  Ximage3::Register();
  const auto names = ComponentsOnPage("Samples");
  // Looks for the one name, since the page may list other components too.
  EXPECT_NE(std::find(names.begin(), names.end(), "TXImage3"), names.end());
}

}  // namespace
