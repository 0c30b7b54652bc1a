#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

#include "labengine/model/snr.h"
#include "labengine/model/target.h"
#include "labengine/sweep/sweep.h"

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

}  // namespace vorlund::labwindow
