/*
 * Turns data ranges into ticks, fits a plot rectangle into a widget area, and maps and draws
 * between the two. NiceAxis and FrameCovering can round a range to tick multiples first; the
 * constructor then fixes the rectangle from font and captions, and mapping and drawing only read
 * it. Grid lines and labels each work out the ticks again from the plot's size and the font's line
 * height, so they line up only when both use the same font.
 */
#include "labwindow/plot_frame.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorlund::labwindow {

// An empty, reversed or NaN range gives no ticks, and neither does room for fewer than two. A log
// axis must have a positive min.
std::vector<double> TickValues(const Axis& axis, int max_ticks) {
  std::vector<double> ticks;
  if (!(axis.max > axis.min) || max_ticks < 2) return ticks;
  if (axis.log10) {
    // The 1e-9 slack keeps an end decade whose logarithm rounds to just inside the range.
    const int first = static_cast<int>(std::ceil(std::log10(axis.min) - 1e-9));
    const int last = static_cast<int>(std::floor(std::log10(axis.max) + 1e-9));
    // Division rounded up, so the count stays within max_ticks: 7 decades with 4 ticks give 7 / 3
    // + 1 = 3, hence ticks at 0, 3 and 6 decades from the first.
    const int stride =
        std::max(1, (last - first) / (max_ticks - 1) + ((last - first) % (max_ticks - 1) != 0));
    for (int e = first; e <= last; e += stride) ticks.push_back(std::pow(10.0, e));
    return ticks;
  }
  // The smallest 1-2-5 step no finer than the even spacing: 0 to 7 with 5 ticks gives rough 1.75,
  // so step 2 and ticks 0, 2, 4, 6. Above 5 decades' worth the preset ten applies.
  const double rough = (axis.max - axis.min) / (max_ticks - 1);
  const double decade = std::pow(10.0, std::floor(std::log10(rough)));
  double step = decade * 10.0;
  for (double multiple : {1.0, 2.0, 5.0}) {
    if (decade * multiple >= rough) {
      step = decade * multiple;
      break;
    }
  }
  // A step chosen with the range overrides the one above, and max_ticks then no longer limits the
  // count.
  if (axis.step > 0.0) step = axis.step;
  // Whole multiples of the step, so no rounding accumulates from tick to tick.
  const auto first = static_cast<long>(std::ceil(axis.min / step - 1e-9));
  const auto last = static_cast<long>(std::floor(axis.max / step + 1e-9));
  for (long i = first; i <= last; ++i) ticks.push_back(static_cast<double>(i) * step);
  return ticks;
}

// For 3e-5 the logarithm floors to -5, giving 1e-6. The clamp needs lowest_floor to be at most
// 1e-3.
double DecadeBelow(double lowest, double lowest_floor) {
  return std::clamp(std::pow(10.0, std::floor(std::log10(lowest)) - 1.0), lowest_floor, 1e-3);
}

Axis NiceAxis(double low, double high, int max_ticks, QString caption) {
  if (!(high > low)) {
    const double pad = std::max(std::abs(low) * 0.1, 1e-9);
    low -= pad;
    high += pad;
  }
  const int most = std::max(max_ticks, 2);
  // The smallest step that keeps to `most` ticks; smaller steps give more of them.
  double step = std::pow(10.0, std::floor(std::log10((high - low) / most)) - 1.0);
  for (int tries = 0; tries < 64; ++tries) {
    const double first = std::floor(low / step + 1e-9);
    const double last = std::ceil(high / step - 1e-9);
    if (last - first + 1.0 <= most) return Axis{first * step, last * step, false, std::move(caption), step};
    // Leading digit 1 goes to 2, 2 to 5 and 5 to 10; the loose thresholds and the slack absorb
    // rounding in the repeated products.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    step *= mantissa < 1.5 ? 2.0 : mantissa < 3.0 ? 2.5 : 2.0;
  }
  return Axis{low, high, false, std::move(caption)};
}

namespace {

constexpr double kTickSpacingLines = 1.5;  // between the y axis's labels, at the least
constexpr double kMargin = 0.04;           // of the data's range, above and below it where it is free
constexpr double kMostRoom = 1.3;          // the axis's span with that room, against the span without

}  // namespace

PlotFrame FrameCovering(const QRectF& area, const QFontMetricsF& metrics, const Axis& x, double low,
                        double high, const QString& caption) {
  // Only the height is wanted here: it does not depend on the y range, so the final frame gets the
  // same plot rectangle.
  const PlotFrame rough(area, metrics, x, Axis{low, high, false, caption});
  const int ticks = static_cast<int>(rough.plot().height() / (metrics.height() * kTickSpacingLines)) + 1;
  const Axis tight = NiceAxis(low, high, ticks, caption);
  const double margin = kMargin * (high - low);
  const Axis roomy = NiceAxis(low - margin, high + margin, ticks, caption);
  // For 0 to 10, 11 ticks keep the tight axis, since the margin would force step 2; 13 ticks allow
  // -1 to 11 at step 1, a span 1.2 times as long.
  const bool cheap =
      roomy.step <= tight.step * (1.0 + 1e-9) && roomy.max - roomy.min <= kMostRoom * (tight.max - tight.min);
  return {area, metrics, x, cheap ? roomy : tight};
}

// A log label keeps only the rounded exponent, so it is exact for whole decades alone.
QString TickLabel(const Axis& axis, double value) {
  if (axis.log10) return QStringLiteral("1e%1").arg(static_cast<int>(std::lround(std::log10(value))));
  return QString::number(value, 'g', 4);
}

PlotFrame::PlotFrame(const QRectF& area, const QFontMetricsF& metrics, Axis x, Axis y, double min_left)
    : x_(std::move(x)), y_(std::move(y)), caption_left_(area.left()), caption_right_(area.right()) {
  // The parameters have been moved from, so the body reads x_ and y_. The label column is sized
  // for a fixed wide text, which keeps the plot's left edge still when the y values change.
  const double line = metrics.height();
  const double label_width = metrics.horizontalAdvance(QStringLiteral("-1e-10")) + line * 0.5;
  const double left = std::max(min_left, label_width + (y_.caption.isEmpty() ? 0.0 : line * 1.2));
  const double bottom = line * (x_.caption.isEmpty() ? 1.4 : 2.6);
  const double right =
      std::max(line * 0.8, metrics.horizontalAdvance(TickLabel(x_, x_.max)) / 2.0 + line * 0.3);
  plot_ = area.adjusted(left, line * 0.6, -right, -bottom);
  // At least one unit each way, so valueAtX never divides by zero in a tiny area.
  if (plot_.width() < 1.0) plot_.setWidth(1.0);
  if (plot_.height() < 1.0) plot_.setHeight(1.0);
}

double PlotFrame::fraction(const Axis& axis, double value) const {
  // Zero has no logarithm, so values are held at a thousandth of min: on 1e-6 to 1, zero maps to
  // -0.5, finite but below the plot. Results outside 0 to 1 are not clamped, so curves need a
  // clip.
  if (axis.log10) {
    const double low = std::log10(axis.min);
    const double high = std::log10(axis.max);
    return (std::log10(std::max(value, axis.min * 1e-3)) - low) / (high - low);
  }
  return (value - axis.min) / (axis.max - axis.min);
}

double PlotFrame::mapX(double x) const {
  return plot_.left() + fraction(x_, x) * plot_.width();
}

double PlotFrame::mapY(double y) const {
  return plot_.bottom() - fraction(y_, y) * plot_.height();
}

double PlotFrame::valueAtX(double widget_x) const {
  const double f = (widget_x - plot_.left()) / plot_.width();
  if (x_.log10) return std::pow(10.0, std::log10(x_.min) + f * (std::log10(x_.max) - std::log10(x_.min)));
  return x_.min + f * (x_.max - x_.min);
}

void PlotFrame::drawGrid(QPainter& painter, const QColor& grid, const QColor& text) const {
  drawGridLines(painter, grid, text);
  drawLabels(painter, text);
}

namespace {

// One tick per three line heights, and never below the two that TickValues requires.
int XTicks(const QRectF& plot, double line) {
  return std::max(2, static_cast<int>(plot.width() / (line * 3.0)));
}

int YTicks(const QRectF& plot, double line) {
  return std::max(2, static_cast<int>(plot.height() / (line * 3.0)));
}

}  // namespace

void PlotFrame::drawGridLines(QPainter& painter, const QColor& grid, const QColor& frame) const {
  painter.save();
  const double line = QFontMetricsF(painter.font()).height();
  painter.setPen(QPen(grid, 0.0));  // cosmetic: one device pixel at any scale
  for (double v : TickValues(x_, XTicks(plot_, line))) {
    const double px = mapX(v);
    painter.drawLine(QPointF(px, plot_.top()), QPointF(px, plot_.bottom()));
  }
  for (double v : TickValues(y_, YTicks(plot_, line))) {
    const double py = mapY(v);
    painter.drawLine(QPointF(plot_.left(), py), QPointF(plot_.right(), py));
  }
  painter.setPen(QPen(frame, 0.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(plot_);
  painter.restore();
}

std::vector<double> PlotFrame::yTicks(const QFontMetricsF& metrics) const {
  return TickValues(y_, YTicks(plot_, metrics.height()));
}

// Shared by drawLabels and labelBoxes, so the boxes describe what is drawn. Points are text
// baselines: y labels end 0.3 of a line left of the plot and sit slightly below their tick to look
// centred.
std::vector<PlotFrame::TickText> PlotFrame::tickTexts(const QFontMetricsF& metrics) const {
  std::vector<TickText> texts;
  const double line = metrics.height();
  for (double v : TickValues(x_, XTicks(plot_, line))) {
    const QString label = TickLabel(x_, v);
    texts.push_back(
        {label, QPointF(mapX(v) - metrics.horizontalAdvance(label) / 2.0, plot_.bottom() + line)});
  }
  for (double v : yTicks(metrics)) {
    const QString label = TickLabel(y_, v);
    texts.push_back({label, QPointF(plot_.left() - metrics.horizontalAdvance(label) - line * 0.3,
                                    mapY(v) + metrics.ascent() / 2.5)});
  }
  return texts;
}

std::vector<QRectF> PlotFrame::labelBoxes(const QFontMetricsF& metrics) const {
  std::vector<QRectF> boxes;
  for (const TickText& text : tickTexts(metrics))
    boxes.emplace_back(text.baseline - QPointF(0.0, metrics.ascent()),
                       QSizeF(metrics.horizontalAdvance(text.label), metrics.height()));
  return boxes;
}

void PlotFrame::drawLabels(QPainter& painter, const QColor& text) const {
  painter.save();
  const QFontMetricsF metrics(painter.font());
  const double line = metrics.height();
  painter.setPen(text);
  for (const TickText& tick : tickTexts(metrics)) painter.drawText(tick.baseline, tick.label);
  if (!x_.caption.isEmpty()) {
    const double w = metrics.horizontalAdvance(x_.caption);
    // The left limit is applied last, so a caption wider than its span starts at the left and
    // overruns on the right.
    const double left = std::max(caption_left_, std::min(plot_.center().x() - w / 2.0, caption_right_ - w));
    painter.drawText(QPointF(left, plot_.bottom() + line * 2.2), x_.caption);
  }
  if (!y_.caption.isEmpty()) {
    // Centred on the plot, it reaches no further than the room above the plot.
    const QString caption = metrics.elidedText(y_.caption, Qt::ElideRight, plot_.height() + line * 1.2);
    // Moves to the text's start before turning: rotated, it runs upwards, so it begins half its
    // length below the centre. The 0.9 line offset must stay within the room the constructor
    // reserves for the caption.
    painter.translate(plot_.left() - metrics.horizontalAdvance(QStringLiteral("-1e-10")) - line * 0.9,
                      plot_.center().y() + metrics.horizontalAdvance(caption) / 2.0);
    painter.rotate(-90.0);
    painter.drawText(QPointF(0.0, 0.0), caption);
  }
  painter.restore();
}

}  // namespace vorlund::labwindow
