#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi.h"
#include "platform/graphics.h"

// An off-screen bitmap. Rows are kept bottom-up (scan line 0, the top row on screen, lies last in memory)
// and padded to a multiple of 4 bytes. A new palette, width, height or pixel format gives it new pixel
// memory at a new address; being given the value it already has changes nothing. It owns its palette
// handle: a new one releases the old, and destruction releases the last.
class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  ~TBitmap();

  TPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat format);
  int Width() const { return width_; }
  void SetWidth(int width);
  int Height() const { return height_; }
  void SetHeight(int height);
  HPALETTE Palette() const { return palette_; }
  void SetPalette(HPALETTE palette);

  // Raises Exception for a row outside 0 .. Height - 1.
  std::uint8_t* ScanLine(int row) const;
  int Stride() const;
  int BitsPerPixel() const { return pixelFormat_ == pf8bit ? 8 : 32; }

 private:
  struct FreeBlock {
    void operator()(std::uint8_t* block) const;
  };
  using PixelBlock = std::unique_ptr<std::uint8_t[], FreeBlock>;

  void NewPixelMemory(bool keepPixels);

  TPixelFormat pixelFormat_ = pfDevice;
  int width_ = 0;
  int height_ = 0;
  HPALETTE palette_ = nullptr;
  PixelBlock pixels_;
  // Until ScanLine hands out a pointer into them, the pixels are the zeros they were made with.
  mutable bool pixelsAllZero_ = true;
};
