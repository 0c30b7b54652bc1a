#include "platform/image.h"

#include <QPainter>
#include <QWidget>

#include "platform/canvas.h"
#include "platform/picture.h"
#include "platform/private/canvas_surface.h"
#include "platform/private/widget_of.h"

namespace {

class ImageWidget : public QWidget {
 public:
  const QImage* image = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!image || image->isNull()) return;
    QPainter painter(this);
    // On a high-DPI screen the pixels are enlarged, never blurred.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(0, 0, *image);
  }
};

}  // namespace

class TImage::Surface : public CanvasSurface {
 public:
  Surface(QImage& image, QWidget& widget) : image_(image), widget_(widget) {}
  QImage& Image() override { return image_; }
  void Changed(const QRect& area) override { widget_.update(area); }

 private:
  QImage& image_;
  QWidget& widget_;
};

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget), picture_(std::make_unique<TPicture>()) {
  static_cast<ImageWidget*>(WidgetOf(*this))->image = picture_->image_.get();
}

TImage::~TImage() = default;

TCanvas* TImage::Canvas() {
  if (picture_->Empty()) {
    QImage picture(Width(), Height(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    *picture_->image_ = std::move(picture);
  }
  if (!canvas_) {
    surface_ = std::make_unique<Surface>(*picture_->image_, *WidgetOf(*this));
    canvas_ = std::make_unique<TCanvas>(*surface_);
  }
  return canvas_.get();
}
