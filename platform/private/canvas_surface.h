#pragma once

#include <QImage>
#include <QRect>

// What a canvas draws on: an image that lives as long as the canvas, and who to tell about changes.
class CanvasSurface {
 public:
  virtual ~CanvasSurface() = default;
  virtual QImage& Image() = 0;
  // For a drawing that writes every pixel of area: what those pixels held before need not be there.
  virtual QImage& ImageToOverwrite(const QRect&) { return Image(); }
  virtual void Changed(const QRect& area) = 0;
};
