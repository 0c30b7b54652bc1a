#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;
class QFontMetricsF;

namespace vorlund::labwindow {

// Colours shared by the views: the Okabe-Ito set, distinguishable by colour-blind readers.
namespace colours {
inline const QColor kBlue{0x00, 0x72, 0xB2};
inline const QColor kOrange{0xE6, 0x9F, 0x00};
inline const QColor kGreen{0x00, 0x9E, 0x73};
inline const QColor kVermillion{0xD5, 0x5E, 0x00};
inline const QColor kPurple{0xCC, 0x79, 0xA7};
inline const QColor kSky{0x56, 0xB4, 0xE9};
inline const QColor kYellow{0xF0, 0xE4, 0x42};
inline const QColor kWrong{0xD0, 0x10, 0x10};
}  // namespace colours

// One axis of a plot: its range, whether it is logarithmic, and its caption.
struct Axis {
  double min = 0.0;
  double max = 1.0;
  bool log10 = false;
  QString caption;
  double step = 0.0;  // a linear axis's tick step where chosen with its range, else one fitting the room
};

// A linear axis over at least [low, high] that starts and ends on ticks 1, 2 or 5 times a power of ten
// apart: at most max_ticks of them, and at least three where max_ticks allows, so a short panel still
// labels its range.
Axis NiceAxis(double low, double high, int max_ticks, QString caption);

// The lower end of a log BER axis: the decade one below `lowest`, no lower than `lowest_floor` and no
// higher than 1e-3.
double DecadeBelow(double lowest, double lowest_floor);

// Values at which an axis gets a labelled tick: 1-2-5 steps on a linear axis, decades on a log one.
std::vector<double> TickValues(const Axis& axis, int max_ticks);
QString TickLabel(const Axis& axis, double value);

// Maps data coordinates into a rectangle of the widget, leaving margins for the tick labels, and draws
// the frame, grid and labels. Everything is drawn in logical coordinates, so it stays sharp at any
// device pixel ratio.
class PlotFrame {
 public:
  // Leaves at least min_left at the left for captions of rows drawn beside the plot, and room at the right
  // for half the last tick label, which is centred on the plot's edge.
  PlotFrame(const QRectF& area, const QFontMetricsF& metrics, Axis x, Axis y, double min_left = 0.0);

  const QRectF& plot() const { return plot_; }
  // The span the x caption may take: centred under the plot, it moves aside rather than leave this span. The
  // area's width unless told otherwise.
  void setCaptionSpan(double left, double right) {
    caption_left_ = left;
    caption_right_ = right;
  }
  const Axis& xAxis() const { return x_; }
  const Axis& yAxis() const { return y_; }
  double mapX(double x) const;
  double mapY(double y) const;
  QPointF map(double x, double y) const { return {mapX(x), mapY(y)}; }
  // The data value under a widget position: the inverse of mapX.
  double valueAtX(double widget_x) const;

  void drawGrid(QPainter& painter, const QColor& grid, const QColor& text) const;
  // The two halves of drawGrid: the lines and frame inside the plot, the labels and captions around it.
  void drawGridLines(QPainter& painter, const QColor& grid, const QColor& frame) const;
  void drawLabels(QPainter& painter, const QColor& text) const;
  // The values the y axis labels, as drawLabels spaces them for the font's line.
  std::vector<double> yTicks(const QFontMetricsF& metrics) const;
  // Where drawLabels puts each tick label, so a layout can check they all fit.
  std::vector<QRectF> labelBoxes(const QFontMetricsF& metrics) const;

 private:
  struct TickText {
    QString label;
    QPointF baseline;
  };
  std::vector<TickText> tickTexts(const QFontMetricsF& metrics) const;

  double fraction(const Axis& axis, double value) const;

  Axis x_;
  Axis y_;
  QRectF plot_;
  double caption_left_ = 0.0;
  double caption_right_ = 0.0;
};

// A frame whose linear y axis covers [low, high] with as many labelled ticks as its height holds, and a
// little room beyond the data where that costs neither a coarser step nor much of the height.
PlotFrame FrameCovering(const QRectF& area, const QFontMetricsF& metrics, const Axis& x, double low,
                        double high, const QString& caption = QString());

}  // namespace vorlund::labwindow
