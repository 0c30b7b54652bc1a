/*
 * Gives the BER picture its colours, marker numbers and labels, and fills it with closed-form
 * curves. The target's index picks a colour and the variant a marker, so a measured series and the
 * theory lines of one target match. AddTheory samples the curves over the chart's own SNR range
 * and definition, so those must be set before it is called. It replaces the chart's targets but
 * appends to its lines and notes, so a second call on the same chart would repeat them.
 */
#include "labwindow/ber_chart.h"

#include <QObject>

#include "labengine/detect/theory.h"
#include "labengine/pictures/ber_curves.h"
#include "labwindow/plot_frame.h"

namespace vorlund::labwindow {
namespace {

constexpr int kTheorySteps = 120;

}  // namespace

QColor SeriesColour(std::size_t index) {
  static const QColor kCycle[] = {colours::kBlue,   colours::kVermillion, colours::kGreen,
                                  colours::kPurple, colours::kOrange,     colours::kSky};
  // The colours repeat after six targets: index 6 is blue again, like index 0.
  return kCycle[index % std::size(kCycle)];
}

// The two detector cases and three precoders give six different numbers, 0 to 5. kNrzi leaves the
// switch for the last return, so every path ends in a value.
int MarkerShape(const lab::Variant& variant) {
  const bool viterbi = variant.detector == lab::DetectorKind::kViterbi;
  switch (variant.precoder) {
    case lab::Precoder::kTarget:
      return viterbi ? 2 : 0;  // triangle, circle
    case lab::Precoder::kOff:
      return viterbi ? 3 : 1;  // diamond, square
    case lab::Precoder::kNrzi:
      break;
  }
  return viterbi ? 5 : 4;  // plus, triangle pointing down
}

QString PrecoderLabel(lab::Precoder precoder) {
  switch (precoder) {
    case lab::Precoder::kOff:
      return QObject::tr("no precoder");
    case lab::Precoder::kNrzi:
      return QObject::tr("NRZI precoder");
    case lab::Precoder::kTarget:
      break;
  }
  return QObject::tr("precoder");
}

QString VariantLabel(const lab::Variant& variant) {
  const QString detector =
      variant.detector == lab::DetectorKind::kThreshold ? QObject::tr("threshold") : QObject::tr("Viterbi");
  return QObject::tr("%1, %2").arg(detector, PrecoderLabel(variant.precoder));
}

QString SeriesLabel(const BerSeries& series) {
  return QStringLiteral("%1 %2").arg(QString::fromStdString(series.target.name),
                                     VariantLabel(series.variant));
}

void AddTheory(BerChart& chart, const std::vector<lab::Target>& targets,
               const std::vector<lab::Variant>& variants) {
  chart.targets = targets;
  for (const lab::TheoryCurve& curve : lab::TheoryCurves(targets, variants, chart.snr_min, chart.snr_max,
                                                         kTheorySteps, chart.snr_definition)) {
    // target_index counts within the targets passed in, so it finds both the name here and the
    // colour below.
    const QString name = QString::fromStdString(targets[curve.target_index].name);
    // The line starts solid, which the exact threshold curve keeps; the other kinds set their own
    // style.
    BerLine line{{}, {}, SeriesColour(curve.target_index), Qt::SolidLine, {}};
    for (const lab::CurvePoint& point : curve.points) line.values.emplace_back(point.snr_db, point.ber);
    switch (curve.kind) {
      case lab::CurveKind::kDominantEvents: {
        // Read without a check: this relies on TheoryCurves setting distance on its dominant-event
        // curves.
        const lab::DistanceResult& distance = *curve.distance;
        line.kind = QObject::tr("Viterbi, %1: dominant events").arg(PrecoderLabel(curve.precoder));
        // Curves of one target share a colour, so the dash pattern alone tells its precoders
        // apart.
        line.style = curve.precoder == lab::Precoder::kOff    ? Qt::DashDotLine
                     : curve.precoder == lab::Precoder::kNrzi ? Qt::DashDotDotLine
                                                              : Qt::DashLine;
        // The first arg fills %1 and %2, and each later one the lowest number left, so the calls
        // must stay in the order of the placeholders.
        chart.notes << QObject::tr("%1 (%2): d²min = %3 (events up to %4 bits), Σh² = %5, multiplicity %6")
                           .arg(name, PrecoderLabel(curve.precoder))
                           .arg(distance.squared_minimum, 0, 'g', 6)
                           .arg(distance.searched_length)
                           .arg(distance.matched_filter_bound, 0, 'g', 6)
                           .arg(distance.Cost(curve.precoder).multiplicity, 0, 'g', 4);
        break;
      }
      case lab::CurveKind::kThresholdExact:
        line.kind = QObject::tr("threshold, precoder: exact");
        break;
      case lab::CurveKind::kMatchedFilterBound:
        line.kind = QObject::tr("matched-filter bound");
        line.style = Qt::DotLine;
        break;
    }
    line.label = QStringLiteral("%1 %2").arg(name, line.kind);
    chart.lines.push_back(std::move(line));
  }
}

}  // namespace vorlund::labwindow
