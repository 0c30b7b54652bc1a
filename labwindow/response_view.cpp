/*
 * Paints the target's sampled magnitude response as one curve and marks its nulls along the
 * frequency axis. Each paint takes the samples from pictures(), turns them into decibels if the
 * flag is set, and wraps the title before anything is drawn, because the title's height decides
 * where the plot frame begins. The grid comes next, then the curve and the null marks under a
 * clip, and the title last. setDecibels() only changes the flag and asks for a repaint, so no
 * converted values are kept between paints.
 */
#include "labwindow/response_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "labengine/model/target.h"
#include "labengine/pictures/response_nulls.h"
#include "labwindow/plot_frame.h"
#include "labwindow/title_lines.h"

namespace vorlund::labwindow {
namespace {

// Names stop at three, as the rings in paintEvent do; a null of order 4 reads "order 4".
QString OrderName(int order) {
  switch (order) {
    case 1:
      return QObject::tr("single");
    case 2:
      return QObject::tr("double");
    case 3:
      return QObject::tr("triple");
    default:
      return QObject::tr("order %1").arg(order);
  }
}

}  // namespace

ResponseView::ResponseView(LabFrame frame, QWidget* parent) : PictureView(std::move(frame), parent) {
  setAccessibleName(tr("Frequency response"));
  setAccessibleDescription(tr("Magnitude response of the target with its nulls"));
}

void ResponseView::setDecibels(bool on) {
  decibels_ = on;
  update();
}

// Frequencies keep three significant digits, so a null at one third reads "0.333 (single)".
QString ResponseView::nullsText() const {
  QStringList names;
  for (const lab::SpectrumNull& null : pictures().nulls)
    names << tr("%1 (%2)").arg(QString::number(null.frequency, 'g', 3), OrderName(null.order));
  return names.isEmpty() ? tr("none") : names.join(QStringLiteral(", "));
}

void ResponseView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const lab::LabPictures& p = pictures();
  const std::vector<double> values = decibels_ ? lab::MagnitudeDb(p.response, kFloorDb) : p.response;
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QColor text = palette().color(QPalette::Text);
  // The response must hold at least two samples: the largest is dereferenced here, and the curve
  // below divides by the last index.
  const double peak = *std::max_element(values.begin(), values.end());
  const TitleLines title(
      {tr("%1 = [%2]")
           .arg(QString::fromStdString(p.target().name),
                p.head_channel() ? CoefficientsText(p.target().coefficients)
                                 : QString::fromStdString(lab::FormatCoefficients(p.target()))),
       tr("nulls at f·T = %1").arg(nullsText()), tr("rings: one per order")},
      QStringLiteral("; "), metrics, width());
  // The top of the axis never goes below 0 dB or 1, so a weak response looks weak: a linear peak
  // of 0.7 is still drawn against 1, while a peak of 2 raises the top to 2.
  const PlotFrame frame = decibels_ ? FrameCovering(QRectF(rect()).adjusted(0, title.height(), 0, 0), metrics,
                                                    Axis{0.0, 0.5, false, tr("frequency (1/T)")}, kFloorDb,
                                                    std::max(peak, 0.0), tr("|H(f)| (dB)"))
                                    : FrameCovering(QRectF(rect()).adjusted(0, title.height(), 0, 0), metrics,
                                                    Axis{0.0, 0.5, false, tr("frequency (1/T)")}, 0.0,
                                                    std::max(peak, 1.0), tr("|H(f)|"));
  frame.drawGrid(painter, palette().color(QPalette::Mid), text);

  QPainterPath path;
  const std::size_t last = values.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    // Samples are evenly spaced with both ends included: of 257, number 128 lands at 0.5 * 128 /
    // 256 = 0.25.
    const QPointF at = frame.map(0.5 * static_cast<double>(i) / static_cast<double>(last), values[i]);
    if (i == 0)
      path.moveTo(at);
    else
      path.lineTo(at);
  }
  painter.save();
  // The clip is one text line wider than the plot, since the rings are centred on its bottom edge
  // and the largest has a radius of 0.74 lines.
  painter.setClipRect(frame.plot().adjusted(-line, -line, line, line));
  painter.setPen(QPen(colours::kBlue, 2.0));
  painter.drawPath(path);

  // One ring per order: a double null wears two.
  for (const lab::SpectrumNull& null : p.nulls) {
    const QPointF at(frame.mapX(null.frequency), frame.plot().bottom());
    painter.setPen(QPen(colours::kVermillion, 1.5, Qt::DashLine));
    painter.drawLine(at, QPointF(at.x(), frame.plot().top()));
    painter.setPen(QPen(colours::kVermillion, 2.0));
    painter.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < std::min(null.order, 3); ++ring)
      painter.drawEllipse(at, line * (0.3 + 0.22 * ring), line * (0.3 + 0.22 * ring));
  }
  // Drops the clip, which would otherwise cut the title above the plot.
  painter.restore();

  painter.setPen(text);
  title.paint(painter, QRectF(0, 0, width(), title.height()), Qt::AlignHCenter);
}

}  // namespace vorlund::labwindow
