/*
 * Manages the off-screen bitmaps of an image control through three parallel arrays, Bmp, LogPal
 * and Rows, in which one index means the same bitmap. The constructor fills all three and the
 * destructor frees them by NumBmp, so that count must not change in between. ResizeBmp gives a
 * bitmap its size and a usable row table, and AssignPalette carries PalData into its palette; a
 * change to PalData has no effect on a bitmap until then.
 */
#include "imagectl/ximage3.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/component_palette.h"

namespace {

constexpr std::int32_t kDefaultBitmaps = 3;
constexpr int kPlaceholderRows = 8;
constexpr std::uint16_t kPaletteVersion = 0x300;
constexpr std::uint16_t kPaletteEntries = 256;

// Form descriptions find the control by its class name.
[[maybe_unused]] const bool registered = (RegisterClass(TXImage3::Class), true);

}  // namespace

const TComponentClass TXImage3::Class = {"TXImage3",
                                         [](TComponent* owner) -> TControl* { return new TXImage3(owner); }};

TXImage3::TXImage3(TComponent* owner, std::int32_t count) : TImage(owner) {
  PalFile.clear();
  NumBmp = count;
  const auto n = static_cast<std::size_t>(count);
  // Everything is owned here until it is complete, so an allocation that throws partway frees what was
  // made; the members take it over at the end, and from then on the destructor frees it.
  auto bitmaps = std::make_unique<TBitmap*[]>(n);
  auto palettes = std::make_unique<LOGPALETTE*[]>(n);
  auto rows = std::make_unique<std::uint8_t**[]>(n);
  std::vector<std::unique_ptr<TBitmap>> ownedBitmaps;
  std::vector<std::unique_ptr<std::uint8_t*[]>> ownedRows;
  std::vector<std::unique_ptr<LOGPALETTE>> ownedPalettes;
  // With the room reserved, the emplace_back calls below cannot reallocate and throw while a raw
  // pointer from `new` has no owner yet.
  ownedBitmaps.reserve(n);
  ownedRows.reserve(n);
  ownedPalettes.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    ownedBitmaps.push_back(std::make_unique<TBitmap>());
    ownedBitmaps[i]->SetPixelFormat(pf8bit);
    // These row pointers are not set; ResizeBmp must replace the table before anything draws
    // through it.
    ownedRows.emplace_back(new std::uint8_t*[kPlaceholderRows]);
    ownedPalettes.emplace_back(new LOGPALETTE);
    ownedPalettes[i]->palVersion = kPaletteVersion;
    ownedPalettes[i]->palNumEntries = kPaletteEntries;
    ownedBitmaps[i]->SetPalette(CreatePalette(ownedPalettes[i].get()));
  }
  // Nothing from here on can throw, so ownership passes over as a whole.
  for (std::size_t i = 0; i < n; ++i) {
    bitmaps[i] = ownedBitmaps[i].release();
    rows[i] = ownedRows[i].release();
    palettes[i] = ownedPalettes[i].release();
  }
  Bmp = bitmaps.release();
  LogPal = palettes.release();
  Rows = rows.release();
}

TXImage3::TXImage3(TComponent* owner) : TXImage3(owner, kDefaultBitmaps) {}

TXImage3::~TXImage3() {
  for (std::int32_t i = 0; i < NumBmp; ++i) {
    delete Bmp[i];
    Bmp[i] = nullptr;
    delete[] Rows[i];
    Rows[i] = nullptr;
    delete LogPal[i];
    LogPal[i] = nullptr;
  }
  delete[] Bmp;
  Bmp = nullptr;
  delete[] LogPal;
  LogPal = nullptr;
  delete[] Rows;
  Rows = nullptr;
}

void TXImage3::ResizeBmp(std::int32_t index, std::int32_t width, std::int32_t height) {
  TBitmap& bitmap = *Bmp[index];
  // Adding 7 and clearing the low three bits rounds up: 13 becomes 16, and 16 stays 16. Likewise a
  // height of 5 becomes 6.
  bitmap.SetWidth((width + 7) & ~7);
  bitmap.SetHeight((height + 1) & ~1);
  const int rows = bitmap.Height();
  delete[] Rows[index];
  Rows[index] = new std::uint8_t*[rows];
  for (int y = 0; y < rows; ++y) Rows[index][y] = bitmap.ScanLine(rows - 1 - y);
}

void TXImage3::AssignPalette(std::int32_t index) {
  // The block is reused: its version and entry count still stand from the constructor, and only
  // the colours are replaced.
  LOGPALETTE& block = *LogPal[index];
  for (int i = 0; i < kPaletteEntries; ++i) {
    block.palPalEntry[i] = {PalData[i].Red, PalData[i].Green, PalData[i].Blue, 0};
  }
  Bmp[index]->SetPalette(CreatePalette(&block));
}

void TXImage3::SetFontAngle(TCanvas* canvas, std::int32_t angle) {
  LOGFONTA record{};
  GetObjectA(canvas->Font()->Handle(), sizeof record, &record);
  // GDI counts in tenths of a degree, so 900 is a quarter turn. Escapement tilts the line and
  // orientation the characters; both get the same angle.
  record.lfEscapement = angle;
  record.lfOrientation = angle;
  // Restricts the font mapper to TrueType, whose outlines can be rotated, unlike raster fonts.
  record.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  canvas->Font()->SetHandle(CreateFontIndirectA(&record));
}

namespace Ximage3 {

void Register() {
  RegisterComponents("Samples", {&TXImage3::Class});
}

}  // namespace Ximage3
