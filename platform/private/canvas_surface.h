#pragma once

#include <QImage>
#include <QRect>

// What a canvas draws on: an image that lives as long as the canvas, and who to tell about changes.
class CanvasSurface {
 public:
  virtual ~CanvasSurface() = default;
  virtual QImage& Image() = 0;
  virtual void Changed(const QRect& area) = 0;
};
