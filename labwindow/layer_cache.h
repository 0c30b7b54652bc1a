#pragma once

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <utility>

namespace vorlund::labwindow {

// A layer of a view painted once and blitted on every paint until what it shows changes: the parts of a plot
// that an SNR step leaves alone. `Key` holds everything the layer depends on besides the widget's size, pixel
// ratio, font and palette, which are checked here.
template <class Key>
class LayerCache {
 public:
  // The layer at the widget's size for `key`, painted by draw(QPainter&) in widget coordinates when stale,
  // with the pixels of the device `onto` paints on (a screen, or an image the widget is rendered into). An
  // opaque layer starts from the widget's background, a transparent one from nothing. A device that keeps
  // drawing commands rather than pixels (a picture, SVG, PDF, a test's recorder) gets the layer's drawing
  // itself, so its text stays text, and a null image to draw.
  template <class Draw>
  const QImage& layer(const QWidget& widget, QPainter& onto, const Key& key, bool opaque, Draw&& draw) {
    if (KeepsCommands(onto.paintEngine()->type())) {
      onto.save();
      if (opaque) onto.fillRect(widget.rect(), widget.palette().color(widget.backgroundRole()));
      onto.setRenderHints(onto.renderHints(), false);
      onto.setPen(QPen());
      onto.setBrush(Qt::NoBrush);
      onto.setFont(widget.font());
      std::forward<Draw>(draw)(onto);
      onto.restore();
      static const QImage kNothing;
      return kNothing;
    }
    const qreal ratio = onto.paintEngine()->paintDevice()->devicePixelRatioF();
    const QSize pixels = widget.size() * ratio;
    const qint64 palette = widget.palette().cacheKey();
    if (image_.isNull() || image_.size() != pixels || image_.devicePixelRatio() != ratio ||
        palette_ != palette || font_ != widget.font() || !(key_ == key)) {
      image_ = QImage(pixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
      image_.setDevicePixelRatio(ratio);
      image_.fill(opaque ? widget.palette().color(widget.backgroundRole()) : QColor(Qt::transparent));
      QPainter painter(&image_);
      painter.setFont(widget.font());
      std::forward<Draw>(draw)(painter);
      key_ = key;
      palette_ = palette;
      font_ = widget.font();
    }
    return image_;
  }

 private:
  static bool KeepsCommands(QPaintEngine::Type type) {
    return type == QPaintEngine::Picture || type == QPaintEngine::SVG || type == QPaintEngine::Pdf ||
           type >= QPaintEngine::User;
  }

  QImage image_;
  Key key_{};
  qint64 palette_ = 0;
  QFont font_;
};

}  // namespace vorlund::labwindow
