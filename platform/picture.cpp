/*
 * Holds the image and delays its white fill. While whitePending_ is set the pixel memory is
 * uninitialised, so access must go through Pixels or PixelsToOverwrite.
 */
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
  // Answers for the pending fill without performing it.
  if (whitePending_) return 0xFFFFFF;
  return image_->pixel(x, y) & 0xFFFFFF;
}

void TPicture::MakeWhite(int width, int height) {
  *image_ = QImage(width, height, QImage::Format_RGB32);
  whitePending_ = !image_->isNull();
}

QImage& TPicture::Pixels() {
  if (whitePending_) {
    image_->fill(Qt::white);
    whitePending_ = false;
  }
  return *image_;
}

QImage& TPicture::PixelsToOverwrite(const QRect& area) {
  // Only full coverage skips the fill: on a 100x50 image, a 99x50 area still whitens everything
  // first.
  if (area.contains(image_->rect())) whitePending_ = false;
  return Pixels();
}
