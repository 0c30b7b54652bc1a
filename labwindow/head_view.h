#pragma once

#include "labwindow/picture_view.h"

namespace vorlund::labwindow {

class PlotFrame;

// The head and its equalizer: the Lorentzian transition response and the dibit with PW50 marked, the
// sampled symbol response through the designed equalizer beside the designed target, and the equalizer's
// taps, with the design's mean squared error and where it comes from.
class HeadView : public PictureView {
  Q_OBJECT

 public:
  explicit HeadView(LabFrame frame, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {720, 420}; }
  QSize minimumSizeHint() const override { return {420, 300}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawPulses(QPainter& painter, const QRectF& area) const;
  void drawResponse(QPainter& painter, const QRectF& area) const;
  void drawTaps(QPainter& painter, const QRectF& area) const;
  void drawSummary(QPainter& painter, const QRectF& area) const;
};

}  // namespace vorlund::labwindow
