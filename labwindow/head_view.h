#pragma once

#include "labwindow/picture_view.h"

namespace vorlund::labwindow {

class PlotFrame;

// The head and its equalizer: the Lorentzian transition response and the dibit with PW50 marked, the
// sampled symbol response through the designed equalizer beside the designed target, the equalizer's taps,
// the equalized noise's and residual interference's power densities, an LMS learning curve against the
// MMSE, and the design's mean squared error and where it comes from. Six panels, in three columns where
// the view is wide and two where it is not.
class HeadView : public PictureView {
  Q_OBJECT

 public:
  explicit HeadView(LabFrame frame, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {720, 420}; }
  QSize minimumSizeHint() const override { return {300, 300}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool showsChange(const LabPictures& before, const LabPictures& after) const override {
    return before.head_pending != after.head_pending || HeadChanged(before.settings, after.settings);
  }

 private:
  void drawPulses(QPainter& painter, const QRectF& area) const;
  void drawResponse(QPainter& painter, const QRectF& area) const;
  void drawTaps(QPainter& painter, const QRectF& area) const;
  void drawNoise(QPainter& painter, const QRectF& area) const;
  void drawLearning(QPainter& painter, const QRectF& area) const;
  void drawSummary(QPainter& painter, const QRectF& area) const;
};

}  // namespace vorlund::labwindow
