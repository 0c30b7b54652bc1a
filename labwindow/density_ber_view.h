#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

#include "labengine/pictures/density_ber.h"
#include "labwindow/picture_view.h"

namespace vorlund::labwindow {

class PlotFrame;

// What the BER against density picture shows: the sweep asked for and the points it has measured so far.
struct DensityBerChart {
  std::optional<lab::DensityBerParameters> parameters;               // unset before the first sweep
  std::vector<std::vector<std::optional<lab::PointResult>>> points;  // [target][density]
  bool running = false;
  bool cut_short = false;  // cancelled: some points are missing or stopped early

  void start(const lab::DensityBerParameters& asked);
  // A point finished, or a sweep's whole result (its stopped points too); both placed by their density.
  void add(std::size_t target, const lab::PointResult& point);
  void add(std::size_t target, const lab::SweepResult& result);
  std::vector<lab::BerVerdict> verdicts() const { return lab::JudgeDensities(points); }
};

// Log BER against user density, one colour per target as the FoM picture has them, 95 % bars, points without
// errors as upper bounds, a band along the top naming the best target at each density (or "undecided"
// where the intervals overlap) and the head view's density marked.
class DensityBerView : public PictureView {
  Q_OBJECT

 public:
  DensityBerView(LabFrame frame, const DensityBerChart& chart, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {640, 400}; }
  QSize minimumSizeHint() const override { return {360, 240}; }
  const lab::LabSettings& settings() const { return pictures().settings; }

  // What painting uses: the band, and where target t's point at density i is drawn (its BER, or for a
  // point without errors its bound's upper end).
  QRectF band() const;
  std::optional<QPointF> pointAt(std::size_t t, std::size_t i) const;
  // "Du = 2.50: best EPR4, BER 1.2e-04", "Du = 2.50: undecided between EPR4 and GPR 4", or why not.
  QString describeMarked() const;

 signals:
  void describedChanged(const QString& text);
  // The lab's settings moved: a sweep in progress may be for settings no longer wanted.
  void settingsChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void frameChanged() override;
  bool showsChange(const lab::LabPictures& before, const lab::LabPictures& after) const override;

 private:
  PlotFrame plotFrame() const;
  double floor() const;
  double dodge(std::size_t t) const;
  std::optional<std::size_t> markedDensity() const;
  void drawBand(QPainter& painter, const PlotFrame& frame) const;
  void drawPoints(QPainter& painter, const PlotFrame& frame) const;
  QString notes() const;
  double notesHeight() const;
  QString markerLabel() const;  // the short form of describeMarked, beside the marker

  const DensityBerChart& chart_;
};

}  // namespace vorlund::labwindow
