#pragma once

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

#include "labengine/model/snr.h"
#include "labengine/model/target.h"
#include "labengine/sweep/sweep.h"

class QFontMetricsF;
class QPainter;
class QPalette;

namespace vorlund::labwindow {

// One measured curve: a target with a variant, its points in the order they finished.
struct BerSeries {
  lab::Target target;
  std::size_t target_index = 0;  // picks the colour: one per target
  lab::Variant variant;          // picks the marker: one per variant
  std::vector<lab::PointResult> points;
};

// One closed-form curve of BER against SNR in dB: the target's colour, the kind's line style.
struct BerLine {
  QString label;  // target and kind, for readers of the series' data
  QString kind;   // the kind alone, as the legend names its line style
  QColor colour;
  Qt::PenStyle style = Qt::SolidLine;
  std::vector<QPointF> values;
};

// Everything the BER picture shows, so the window and the PNG and SVG exports draw the same thing.
struct BerChart {
  double snr_min = 6.0;
  double snr_max = 18.0;
  lab::SnrDefinition snr_definition = lab::SnrDefinition::kUnit;  // of the axis and the closed forms
  std::vector<BerSeries> series;
  std::vector<BerLine> lines;
  std::vector<lab::Target> targets;  // by target_index
  QStringList notes;                 // d²min and the matched-filter bound of each target
};

// A colour per target and a marker shape per variant, so overlaid curves read apart.
QColor SeriesColour(std::size_t target_index);
int MarkerShape(const lab::Variant& variant);
QString SeriesLabel(const BerSeries& series);
QString VariantLabel(const lab::Variant& variant);

// The closed-form curves and distance notes for the targets and variants of a sweep: the exact
// threshold-detector BER where it exists, the dominant-event approximation of each Viterbi variant, and
// the matched-filter bound.
void AddTheory(BerChart& chart, const std::vector<lab::Target>& targets,
               const std::vector<lab::Variant>& variants);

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

// Log-scale BER against SNR: points with their 95 % Clopper-Pearson bars, points without errors as upper
// bounds, the closed-form lines, a legend by colour (target), marker (detector) and line style (closed
// form), and the distance notes wrapped under the plot.
void PaintBerChart(QPainter& painter, const QRectF& area, const BerChart& chart, const QPalette& palette);

}  // namespace vorlund::labwindow
