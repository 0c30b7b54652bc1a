#pragma once

#include <QRectF>

#include <vector>

#include "labwindow/picture_view.h"

namespace vorlund::labwindow {

class PlotFrame;

// The head and its equalizer: the Lorentzian transition response and the dibit with PW50 marked, the
// sampled symbol response through the designed equalizer beside the designed target, the equalizer's taps,
// the equalized noise's and residual interference's power densities, an LMS learning curve against the
// MMSE, and the design's mean squared error and where it comes from. Six panels of a readable least size, in
// as many columns (up to three) as the width holds; the view asks for the height their rows need, so in a
// narrow place it stands in a scroll area.
class HeadView : public PictureView {
  Q_OBJECT

 public:
  explicit HeadView(LabFrame frame, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {720, 420}; }
  // One panel.
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;
  // Where each panel stands: pulses, response, taps, densities, learning curve, summary.
  std::vector<QRectF> panelAreas() const;

  static constexpr double kPanelWidthLines = 14.0;  // a panel's least size, in text lines
  static constexpr double kPanelHeightLines = 11.5;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool showsChange(const lab::LabPictures& before, const lab::LabPictures& after) const override {
    return before.head_pending != after.head_pending || lab::HeadChanged(before.settings, after.settings);
  }

 private:
  int columnsFor(int width) const;
  void drawPulses(QPainter& painter, const QRectF& area) const;
  void drawResponse(QPainter& painter, const QRectF& area) const;
  void drawTaps(QPainter& painter, const QRectF& area) const;
  void drawNoise(QPainter& painter, const QRectF& area) const;
  void drawLearning(QPainter& painter, const QRectF& area) const;
  void drawSummary(QPainter& painter, const QRectF& area) const;
};

}  // namespace vorlund::labwindow
