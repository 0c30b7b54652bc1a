#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <vector>

#include "labwindow/ber_chart.h"
#include "labwindow/plot_frame.h"

class QFontMetricsF;

namespace vorlund::labwindow {

// Where each part of a BER picture goes in an area, worked out before anything is painted.
struct BerLayout {
  struct Mark {
    const BerSeries* series = nullptr;
    const lab::PointResult* point = nullptr;
    QPointF at;  // the marker: the measured BER, or the interval's upper end for a point without errors
    double bar_top = 0;  // the 95 % interval, in widget y
    double bar_bottom = 0;
    bool bound = false;  // no errors seen: an upper bound, an arrow down from `at`
  };
  struct LegendEntry {
    enum class Sample { kColour, kMarker, kLine, kBound } sample = Sample::kColour;
    QString text;
    QColor colour;
    int shape = 0;
    Qt::PenStyle style = Qt::SolidLine;
    double height = 0.0;  // a line's, or more where a legend beside a narrow plot wraps the text
  };
  QRectF area;
  QRectF frame_area;  // the plot with its tick labels and captions
  QRectF plot;
  double ber_floor = 1e-9;  // the lowest decade shown
  QRectF legend;
  bool legend_outside = false;  // beside or below the plot
  int legend_columns = 1;
  std::vector<LegendEntry> legend_entries;
  struct Curve {
    const BerLine* line = nullptr;
    QPolygonF points;  // in widget coordinates, one unbroken run of the line
  };
  std::vector<Curve> curves;
  QRectF notes;
  std::vector<QRectF> tick_labels;
  std::vector<Mark> marks;
  double marker_size = 3.0;
};
BerLayout LayOutBerChart(const QRectF& area, const BerChart& chart, const QFontMetricsF& metrics);

// The picture's axes: SNR over the chart's range with a little room past its ends, BER from `floor` to 1.
Axis SnrAxis(const BerChart& chart);
Axis BerAxis(double floor);

inline constexpr double kNotesIndentLines = 0.4;  // the notes' indent, which their wrapping is measured with

}  // namespace vorlund::labwindow
