#pragma once

#include <memory>
#include <string_view>

#include "platform/brush.h"
#include "platform/font.h"

class TBitmap;
class CanvasSurface;

// Draws onto the surface of a window or a picture. Text is single-byte Windows-1252.
class TCanvas {
 public:
  explicit TCanvas(CanvasSurface& surface);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas();

  TBrush* Brush() const { return brush_.get(); }
  TFont* Font() const { return font_.get(); }

  // The top-left of the text cell lands on (x, y); a font with an escapement turns the text about that
  // point. With a solid brush the text extent is filled with the brush colour first.
  void TextOut(int x, int y, std::string_view text);
  // The extent TextOut fills, in pixels.
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;
  // Copies the whole bitmap with its top-left corner at (x, y), an 8-bit one through its palette.
  void Draw(int x, int y, const TBitmap* bitmap);

 private:
  CanvasSurface& surface_;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TFont> font_;
};
