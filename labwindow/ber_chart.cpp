#include "labwindow/ber_chart.h"

#include <QFontMetricsF>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "labengine/detect/theory.h"
#include "labengine/pictures/ber_curves.h"
#include "labwindow/plot_frame.h"

namespace vorlund::labwindow {
namespace {

constexpr double kBerFloor = 1e-9;
constexpr int kTheorySteps = 120;

void DrawMarker(QPainter& painter, QPointF at, int shape, double size) {
  switch (shape) {
    case 0:
      painter.drawEllipse(at, size, size);
      break;
    case 1:
      painter.drawRect(QRectF(at.x() - size, at.y() - size, 2 * size, 2 * size));
      break;
    case 2: {
      const QPointF triangle[] = {
          {at.x(), at.y() - size * 1.2}, {at.x() - size, at.y() + size}, {at.x() + size, at.y() + size}};
      painter.drawPolygon(triangle, 3);
      break;
    }
    default: {
      const QPointF diamond[] = {{at.x(), at.y() - size * 1.3},
                                 {at.x() + size * 1.3, at.y()},
                                 {at.x(), at.y() + size * 1.3},
                                 {at.x() - size * 1.3, at.y()}};
      painter.drawPolygon(diamond, 4);
    }
  }
}

}  // namespace

QColor SeriesColour(std::size_t index) {
  static const QColor kCycle[] = {colours::kBlue,   colours::kVermillion, colours::kGreen,
                                  colours::kPurple, colours::kOrange,     colours::kSky};
  return kCycle[index % std::size(kCycle)];
}

int MarkerShape(const lab::Variant& variant) {
  return (variant.detector == lab::DetectorKind::kViterbi ? 2 : 0) + (variant.precoder ? 0 : 1);
}

QString VariantLabel(const lab::Variant& variant) {
  const QString detector =
      variant.detector == lab::DetectorKind::kThreshold ? QObject::tr("threshold") : QObject::tr("Viterbi");
  return variant.precoder ? QObject::tr("%1, precoder").arg(detector)
                          : QObject::tr("%1, no precoder").arg(detector);
}

QString SeriesLabel(const BerSeries& series) {
  return QStringLiteral("%1 %2").arg(QString::fromStdString(series.target.name),
                                     VariantLabel(series.variant));
}

void AddTheory(BerChart& chart, const std::vector<lab::Target>& targets,
               const std::vector<lab::Variant>& variants) {
  for (const lab::TheoryCurve& curve :
       lab::TheoryCurves(targets, variants, chart.snr_min, chart.snr_max, kTheorySteps)) {
    const QString name = QString::fromStdString(targets[curve.target_index].name);
    BerLine line{{}, SeriesColour(curve.target_index), Qt::SolidLine, {}};
    for (const lab::CurvePoint& point : curve.points) line.values.emplace_back(point.snr_db, point.ber);
    switch (curve.kind) {
      case lab::CurveKind::kDominantEvents: {
        const lab::DistanceResult& distance = *curve.distance;
        line.label = QObject::tr("%1 Viterbi%2: dominant events")
                         .arg(name, curve.precoder ? QObject::tr(", precoder") : QString());
        line.style = curve.precoder ? Qt::DashLine : Qt::DashDotLine;
        chart.notes << QObject::tr("%1%2: d²min = %3, matched-filter bound Σh² = %4, multiplicity %5")
                           .arg(name,
                                curve.precoder ? QObject::tr(" (precoder)") : QObject::tr(" (no precoder)"))
                           .arg(distance.squared_minimum)
                           .arg(distance.matched_filter_bound)
                           .arg(distance.multiplicity, 0, 'g', 4);
        break;
      }
      case lab::CurveKind::kThresholdExact:
        line.label = QObject::tr("%1 threshold, precoder: exact").arg(name);
        break;
      case lab::CurveKind::kMatchedFilterBound:
        line.label = QObject::tr("%1 matched-filter bound").arg(name);
        line.style = Qt::DotLine;
        break;
    }
    chart.lines.push_back(std::move(line));
  }
}

void PaintBerChart(QPainter& painter, const QRectF& area, const BerChart& chart, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetricsF metrics(painter.font());
  const double line = metrics.height();
  const QColor text = palette.color(QPalette::Text);
  const double notes_height = line * (static_cast<double>(chart.notes.size()) + 0.4);
  const PlotFrame frame(area.adjusted(0, 0, 0, -notes_height), metrics,
                        Axis{chart.snr_min, chart.snr_max, false, QObject::tr("SNR (dB) = 10 log10(1/σ²)")},
                        Axis{kBerFloor, 1.0, true, QObject::tr("bit error rate")});
  painter.fillRect(area, palette.color(QPalette::Base));
  frame.drawGrid(painter, palette.color(QPalette::Mid), text);

  painter.save();
  painter.setClipRect(frame.plot());
  for (const BerLine& curve : chart.lines) {
    QPainterPath path;
    bool open = false;
    for (const QPointF& v : curve.values) {
      if (!(v.y() > kBerFloor * 1e-3)) {
        open = false;
        continue;
      }
      const QPointF p = frame.map(v.x(), std::min(v.y(), 1.0));
      if (open) {
        path.lineTo(p);
      } else {
        path.moveTo(p);
        open = true;
      }
    }
    painter.setPen(QPen(curve.colour, 1.5, curve.style));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  }
  const double size = std::max(3.0, line * 0.28);
  for (const BerSeries& series : chart.series) {
    const QColor colour = SeriesColour(series.target_index);
    for (const lab::PointResult& point : series.points) {
      const lab::Interval ci = point.confidence();
      const double x = frame.mapX(point.snr_db);
      painter.setPen(QPen(colour, 1.2));
      painter.drawLine(QPointF(x, frame.mapY(std::max(ci.lower, kBerFloor * 1e-3))),
                       QPointF(x, frame.mapY(ci.upper)));
      painter.drawLine(QPointF(x - size, frame.mapY(ci.upper)), QPointF(x + size, frame.mapY(ci.upper)));
      if (ci.lower > 0.0)
        painter.drawLine(QPointF(x - size, frame.mapY(ci.lower)), QPointF(x + size, frame.mapY(ci.lower)));
      // No errors seen, or cut short: the marker stays hollow; with no errors only the bar's top says much.
      painter.setBrush(point.bit_errors > 0 && !point.partial() ? QBrush(colour) : QBrush(Qt::NoBrush));
      DrawMarker(painter, frame.map(point.snr_db, std::max(point.ber(), kBerFloor)),
                 MarkerShape(series.variant), size);
    }
  }
  painter.restore();

  // Legend: measured series first, then the lines, in the plot's lower left corner.
  QStringList entries;
  for (const BerSeries& series : chart.series) entries << SeriesLabel(series);
  for (const BerLine& curve : chart.lines) entries << curve.label;
  const auto measured = static_cast<int>(chart.series.size());
  double width = 0.0;
  for (const QString& e : entries) width = std::max(width, metrics.horizontalAdvance(e));
  const QRectF legend(frame.plot().left() + line * 0.4,
                      frame.plot().bottom() - line * (static_cast<double>(entries.size()) + 0.6) - line * 0.4,
                      width + line * 3.0, line * (static_cast<double>(entries.size()) + 0.6));
  if (!entries.isEmpty() && legend.top() > frame.plot().top()) {
    QColor backing = palette.color(QPalette::Base);
    backing.setAlpha(220);
    painter.fillRect(legend, backing);
    for (int i = 0; i < entries.size(); ++i) {
      const double y = legend.top() + line * (i + 0.8);
      const QPointF sample(legend.left() + line * 1.1, y - metrics.ascent() / 3.0);
      if (i < measured) {
        const BerSeries& series = chart.series[static_cast<std::size_t>(i)];
        painter.setPen(QPen(SeriesColour(series.target_index), 1.2));
        painter.setBrush(SeriesColour(series.target_index));
        DrawMarker(painter, sample, MarkerShape(series.variant), size);
      } else {
        const BerLine& curve = chart.lines[static_cast<std::size_t>(i - measured)];
        painter.setPen(QPen(curve.colour, 1.5, curve.style));
        painter.drawLine(sample - QPointF(line * 0.8, 0), sample + QPointF(line * 0.8, 0));
      }
      painter.setPen(text);
      painter.drawText(QPointF(legend.left() + line * 2.4, y), entries[i]);
    }
  }

  painter.setPen(text);
  for (int i = 0; i < chart.notes.size(); ++i)
    painter.drawText(QPointF(area.left() + line * 0.4, area.bottom() - notes_height + line * (i + 1)),
                     chart.notes[i]);
  painter.restore();
}

}  // namespace vorlund::labwindow
