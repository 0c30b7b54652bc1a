/*
 * Each setter given a new value ends in NewPixelMemory, which swaps in another pixel block: the
 * size and format setters start again from zeros, the palette setter carries the pixels over.
 * ScanLine points straight into the block, so a pointer taken before such a change must not be
 * used after it.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "platform/exception.h"

TBitmap::~TBitmap() {
  if (palette_) DeleteObject(palette_);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pixelFormat_) return;
  pixelFormat_ = format;
  NewPixelMemory(false);
}

void TBitmap::SetWidth(int width) {
  if (width < 0) throw Exception("Invalid bitmap width");
  if (width == width_) return;
  width_ = width;
  NewPixelMemory(false);
}

void TBitmap::SetHeight(int height) {
  if (height < 0) throw Exception("Invalid bitmap height");
  if (height == height_) return;
  height_ = height;
  NewPixelMemory(false);
}

void TBitmap::SetPalette(HPALETTE palette) {
  if (palette == palette_) return;
  if (palette_) DeleteObject(palette_);
  palette_ = palette;
  NewPixelMemory(true);
}

std::uint8_t* TBitmap::ScanLine(int row) const {
  if (row < 0 || row >= height_) throw Exception("Scan line index out of range");
  pixelsAllZero_ = false;
  return pixels_.get() + static_cast<std::ptrdiff_t>(height_ - 1 - row) * Stride();
}

// Rounds a row's bits up to whole 32-bit words: 5 pixels of 8 bits give (40 + 31) / 32 = 2 words,
// or 8 bytes.
int TBitmap::Stride() const {
  return (width_ * BitsPerPixel() + 31) / 32 * 4;
}

void TBitmap::NewPixelMemory(bool keepPixels) {
  const std::size_t size = static_cast<std::size_t>(Stride()) * height_;
  if (size == 0) {
    pixels_.reset();
    return;
  }
  // calloc, as fresh pages from the system come zeroed and need no clearing pass of ours. The new block is
  // taken before the old one is freed, so its address always differs.
  PixelBlock fresh(static_cast<std::uint8_t*>(std::calloc(size, 1)));
  if (!fresh) throw std::bad_alloc();
  // Only SetPalette keeps pixels, and it leaves width, height and format alone, so the old block
  // also holds size bytes.
  if (keepPixels && pixels_ && !pixelsAllZero_) {
    std::copy_n(pixels_.get(), size, fresh.get());
  } else {
    pixelsAllZero_ = true;
  }
  pixels_ = std::move(fresh);
}

void TBitmap::FreeBlock::operator()(std::uint8_t* block) const {
  std::free(block);
}
