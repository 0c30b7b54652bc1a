#pragma once

#include <cstdint>
#include <memory>

class QImage;
class QRect;

// The image a TImage shows; empty until the control's canvas is first used.
class TPicture {
 public:
  TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;
  ~TPicture();

  bool Empty() const;
  int Width() const;
  int Height() const;
  // 0xRRGGBB of one pixel, for checks of what is shown.
  std::uint32_t PixelRGB(int x, int y) const;

 private:
  friend class TImage;

  // A new picture is white. The fill waits for the first reader or partial drawing, so a drawing over the
  // whole picture, the usual first one, spares it.
  void MakeWhite(int width, int height);
  QImage& Pixels();
  QImage& PixelsToOverwrite(const QRect& area);

  std::unique_ptr<QImage> image_;
  bool whitePending_ = false;
};
