#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <memory>
#include <vector>

// A paint device that keeps every piece of text painted on it, with the rectangle its glyphs take (advance
// by ascent plus descent, in the painter's device coordinates), and draws nothing else. A view's cached
// layers draw themselves here rather than as an image (see LayerCache), so their text is kept as well.
class TextRecorder : public QPaintDevice {
 public:
  struct Text {
    QString text;
    QRectF rect;
  };

  explicit TextRecorder(QSize size) : size_(size), engine_(std::make_unique<Engine>()) {}
  ~TextRecorder() override {
    // A painter still open on the device would reach a deleted engine.
    if (engine_->isActive()) engine_->end();
  }

  // The texts `widget` paints at its present size.
  static std::vector<Text> Painted(QWidget& widget) {
    TextRecorder recorder(widget.size());
    widget.render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return recorder.engine_->texts;
  }

  QPaintEngine* paintEngine() const override { return engine_.get(); }
  // What a painter opened on the recorder itself has painted.
  const std::vector<Text>& texts() const { return engine_->texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmWidthMM:
        return size_.width() * 254 / 960;
      case PdmHeightMM:
        return size_.height() * 254 / 960;
      default:
        return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    Engine() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & DirtyTransform) transform_ = state.transform();
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
      const QRectF glyphs(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
      texts.push_back({item.text(), transform_.mapRect(glyphs)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    Type type() const override { return User; }

    std::vector<Text> texts;

   private:
    QTransform transform_;
  };

  QSize size_;
  std::unique_ptr<Engine> engine_;
};
