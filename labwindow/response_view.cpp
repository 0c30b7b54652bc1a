#include "labwindow/response_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "labengine/model/target.h"
#include "labwindow/lab_model.h"
#include "labwindow/plot_frame.h"

namespace vorlund::labwindow {
namespace {
// Below this share of the peak a local minimum counts as a null; the grid is fine enough that a true
// zero between two samples still dips well under it.
constexpr double kNullShare = 0.02;
}  // namespace

std::vector<double> ResponseNulls(const std::vector<double>& magnitude) {
  std::vector<double> nulls;
  if (magnitude.size() < 2) return nulls;
  const double peak = *std::max_element(magnitude.begin(), magnitude.end());
  const std::size_t last = magnitude.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    const bool below_left = i == 0 || magnitude[i] <= magnitude[i - 1];
    const bool below_right = i == last || magnitude[i] < magnitude[i + 1];
    if (below_left && below_right && magnitude[i] <= kNullShare * peak)
      nulls.push_back(0.5 * static_cast<double>(i) / static_cast<double>(last));
  }
  return nulls;
}

ResponseView::ResponseView(const LabModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setAccessibleName(tr("Frequency response"));
  setAccessibleDescription(tr("Magnitude response of the target with its nulls"));
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void ResponseView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const std::vector<double>& magnitude = model_.response();
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QColor text = palette().color(QPalette::Text);
  const double peak = *std::max_element(magnitude.begin(), magnitude.end());
  const PlotFrame frame(QRectF(rect()).adjusted(0, line * 1.4, 0, 0), metrics,
                        Axis{0.0, 0.5, false, tr("frequency (1/T)")},
                        Axis{0.0, std::max(peak, 1.0) * 1.1, false, tr("|H(f)|")});
  frame.drawGrid(painter, palette().color(QPalette::Mid), text);

  QPainterPath path;
  const std::size_t last = magnitude.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    const QPointF p = frame.map(0.5 * static_cast<double>(i) / static_cast<double>(last), magnitude[i]);
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  painter.setPen(QPen(colours::kBlue, 2.0));
  painter.drawPath(path);

  QStringList names;
  for (double f : ResponseNulls(magnitude)) {
    const QPointF at = frame.map(f, 0.0);
    painter.setPen(QPen(colours::kVermillion, 1.5, Qt::DashLine));
    painter.drawLine(at, QPointF(at.x(), frame.plot().top()));
    painter.setPen(QPen(colours::kVermillion, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, line * 0.35, line * 0.35);
    names << QString::number(f, 'g', 3);
  }
  painter.setPen(text);
  const QString caption = tr("%1 = [%2]; nulls at f·T = %3")
                              .arg(QString::fromStdString(model_.settings().target.name),
                                   QString::fromStdString(lab::FormatCoefficients(model_.settings().target)),
                                   names.isEmpty() ? tr("none") : names.join(QStringLiteral(", ")));
  painter.drawText(QRectF(0, 0, width(), line * 1.4), Qt::AlignCenter,
                   metrics.elidedText(caption, Qt::ElideRight, width()));
}

}  // namespace vorlund::labwindow
