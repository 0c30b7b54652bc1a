#include "platform/picture.h"

#include <QImage>

#include "platform/exception.h"

TPicture::TPicture() : image_(std::make_unique<QImage>()) {}

TPicture::~TPicture() = default;

bool TPicture::Empty() const {
  return image_->isNull();
}

int TPicture::Width() const {
  return image_->width();
}

int TPicture::Height() const {
  return image_->height();
}

std::uint32_t TPicture::PixelRGB(int x, int y) const {
  if (!image_->valid(x, y)) throw Exception("Pixel outside the picture");
  return image_->pixel(x, y) & 0xFFFFFF;
}
