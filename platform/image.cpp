/*
 * Connects a picture, a canvas and a widget: drawing goes through Surface into the picture's
 * image, Changed schedules a repaint, and paintEvent copies that same image to the screen.
 */
#include "platform/image.h"

#include <QPainter>
#include <QWidget>
#include <functional>

#include "platform/canvas.h"
#include "platform/picture.h"
#include "platform/private/canvas_surface.h"
#include "platform/private/widget_of.h"

namespace {

class ImageWidget : public QWidget {
 public:
  std::function<const QImage&()> image;

 protected:
  void paintEvent(QPaintEvent*) override {
    const QImage& shown = image();
    if (shown.isNull()) return;
    QPainter painter(this);
    // On a high-DPI screen the pixels are enlarged, never blurred.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(0, 0, shown);
  }
};

}  // namespace

class TImage::Surface : public CanvasSurface {
 public:
  Surface(TPicture& picture, QWidget& widget) : picture_(picture), widget_(widget) {}
  QImage& Image() override { return picture_.Pixels(); }
  QImage& ImageToOverwrite(const QRect& area) override { return picture_.PixelsToOverwrite(area); }
  // Only queues a repaint, so several changes can merge into one paint event.
  void Changed(const QRect& area) override { widget_.update(area); }

 private:
  TPicture& picture_;
  QWidget& widget_;
};

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget), picture_(std::make_unique<TPicture>()) {
  static_cast<ImageWidget*>(WidgetOf(*this))->image = [this]() -> const QImage& {
    return picture_->Pixels();
  };
}

TImage::~TImage() = default;

TCanvas* TImage::Canvas() {
  // The size is fixed here; later resizing leaves the picture alone. A zero width or height leaves
  // it empty, so the next call tries again.
  if (picture_->Empty()) picture_->MakeWhite(Width(), Height());
  if (!canvas_) {
    // The canvas refers to the surface, so the surface is made first and, being declared earlier,
    // destroyed last.
    surface_ = std::make_unique<Surface>(*picture_, *WidgetOf(*this));
    canvas_ = std::make_unique<TCanvas>(*surface_);
  }
  return canvas_.get();
}
