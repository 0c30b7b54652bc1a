#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "labwindow/picture_view.h"

namespace vorlund::labwindow {

class PlotFrame;

// FoM against user density for the head's targets: one curve per target, broken where a design fails, a
// band along the top coloured by the target that wins at each density, and the head view's density marked
// with the best target there.
class ExplorerView : public PictureView {
  Q_OBJECT

 public:
  explicit ExplorerView(LabFrame frame, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {640, 400}; }
  QSize minimumSizeHint() const override { return {360, 240}; }

  // The colour of target t's curve and of its stretches of the band.
  static QColor TargetColour(std::size_t t);
  static QString TargetName(const lab::TargetChoice& target);  // "GPR 4"
  // The band over a density plot that names the best target of each stretch of densities: density i's
  // cell runs from edge(i) to edge(i + 1); best(i) is an index into `targets`, kUndecided (hatched,
  // "undecided") or nothing (left blank). Stretches with one verdict are one cell, named where it fits.
  static constexpr std::size_t kUndecided = static_cast<std::size_t>(-1);
  static void DrawBestBand(QPainter& painter, const QWidget& view, const QRectF& band, std::size_t densities,
                           const std::function<double(std::size_t)>& edge,
                           const std::function<std::optional<std::size_t>(std::size_t)>& best,
                           const std::vector<lab::TargetChoice>& targets);
  // One line of keys centred at `y`: a short stroke in each target's colour and style before its name.
  static void DrawTargetKey(QPainter& painter, const QWidget& view, double y,
                            const std::vector<lab::TargetChoice>& targets);
  // The head view's density marked on `frame` by a dashed line, with `text` in a box beside it near the
  // plot's top or bottom.
  enum class Edge { kTop, kBottom };
  static void DrawDensityMarker(QPainter& painter, const QWidget& view, const PlotFrame& frame,
                                double density, const QString& text, Edge edge);
  // Where the band and the plot lie now, and the x of a density: what painting uses.
  QRectF band() const;
  double densityX(double density) const;
  // "Du = 2.00: best EPR4, FoM 18.18 dB", or why there is nothing to say.
  QString describeMarked() const;

 signals:
  void describedChanged(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void frameChanged() override;

 private:
  PlotFrame plotFrame() const;
  std::optional<std::size_t> nearestDensity() const;
  void drawBand(QPainter& painter, const PlotFrame& frame) const;
  void drawCurves(QPainter& painter, const PlotFrame& frame) const;
};

}  // namespace vorlund::labwindow
