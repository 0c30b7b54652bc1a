#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/class_registry.h"
#include "platform/gdi.h"
#include "platform/image.h"

// One colour of PalData, in the byte order of a palette entry.
struct TPalEntry {
  std::uint8_t Red;
  std::uint8_t Green;
  std::uint8_t Blue;
  std::uint8_t Spare;
};
static_assert(sizeof(TPalEntry) == 4);

// An image control that also holds NumBmp off-screen 8-bit bitmaps, each with its own logical palette
// block and a row table through which the raster routines write colour indices. Row table entry y is
// bitmap row Height - 1 - y, so entry 0 is the bottom row on screen and the start of the pixel memory.
// All palettes are built from the one PalData. A row table holds until its bitmap gets new pixel memory:
// after AssignPalette(i), call ResizeBmp(i, ...) before drawing through Rows[i].
class TXImage3 : public TImage {
 public:
  TXImage3(TComponent* owner, std::int32_t count);
  // The one form descriptions use: three bitmaps.
  explicit TXImage3(TComponent* owner);
  ~TXImage3() override;

  // Width rounded up to a multiple of 8, height up to even; the row table is rebuilt every time.
  void ResizeBmp(std::int32_t index, std::int32_t width, std::int32_t height);
  // A new palette for bitmap index from the red, green and blue of PalData.
  void AssignPalette(std::int32_t index);
  // Turns the canvas's text by angle tenths of a degree counter-clockwise.
  void SetFontAngle(TCanvas* canvas, std::int32_t angle);
  // Reads PalData from a palette file the user picks.
  void LoadPalette();

  static const TComponentClass Class;

  std::int32_t NumBmp;
  std::string PalFile;
  TBitmap** Bmp;
  LOGPALETTE** LogPal;
  std::uint8_t*** Rows;
  TPalEntry PalData[256] = {};
};
static_assert(sizeof(TXImage3::PalData) == 1024);

namespace Ximage3 {
// Offers TXImage3 on the design environment's "Samples" page.
void Register();
}  // namespace Ximage3
