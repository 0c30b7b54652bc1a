/*
 * Keeps the points of a density sweep in a grid of targets by densities and paints them as curves
 * with intervals, a band of verdicts and a density marker. The chart is filled from outside
 * through start() and then add(); the view only reads it, together with the lab settings of its
 * current frame. Geometry is not stored: the plot area, band and offsets are worked out on demand
 * from the widget's size, font and chart. The texts for the readout and the marker come from the
 * same match between marker and swept densities.
 */
#include "labwindow/density_ber_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

#include "labengine/detect/theory.h"
#include "labengine/model/snr.h"
#include "labengine/pictures/density_explorer.h"
#include "labwindow/explorer_view.h"
#include "labwindow/plot_frame.h"

namespace vorlund::labwindow {
namespace {

// The BER axis ends at 1e-7 as long as there is no point to draw. The second value is the limit
// handed to DecadeBelow once there are points.
constexpr double kDefaultFloor = 1e-7;
constexpr double kLowestFloor = 1e-12;

// A slot can be empty, or hold a point that stopped before any bits were counted; neither has a
// rate to show.
bool Drawn(const std::optional<lab::PointResult>& point) {
  return point && point->bits > 0;
}

// The lowest value a point reaches down the axis: its interval's lower end, its BER, or its bound.
double LowestOf(const lab::PointResult& point) {
  const lab::Interval ci = point.confidence();
  // Without errors the upper end of the interval is the only value drawn, so it alone decides how
  // far down the axis must reach.
  if (point.bit_errors == 0) return ci.upper;
  // A lower end of zero has no place on an axis of decades. An interval from 2e-6 gives 2e-6; one
  // from 0 with a BER of 4e-6 gives 4e-6.
  return ci.lower > 0.0 ? ci.lower : point.ber();
}

// Three names read "A, B and C" and two read "A and B". One name is returned as it is and no names
// give an empty string, so takeLast() never meets an empty list.
QString TargetList(const lab::DensityBerParameters& parameters, const std::vector<std::size_t>& targets) {
  QStringList names;
  for (const std::size_t t : targets) names << ExplorerView::TargetName(parameters.targets[t]);
  if (names.size() < 2) return names.join(QString());
  const QString last = names.takeLast();
  return QObject::tr("%1 and %2").arg(names.join(QStringLiteral(", ")), last);
}

}  // namespace

// Makes one empty slot for each target at each density, so three targets at nine densities give
// 27. The other methods index `points` by target and then by density and rely on these sizes
// agreeing with `parameters`.
void DensityBerChart::start(const lab::DensityBerParameters& asked) {
  parameters = asked;
  points.assign(asked.targets.size(),
                std::vector<std::optional<lab::PointResult>>(asked.user_densities.size()));
  running = true;
  cut_short = false;
}

void DensityBerChart::add(std::size_t target, const lab::PointResult& point) {
  if (!parameters || target >= points.size()) return;
  const std::vector<double>& densities = parameters->user_densities;
  // Densities are compared exactly, so a point must carry the very value that was asked for. A
  // point with another density or an unknown target is dropped; a second one for the same slot
  // replaces the first.
  const auto at = std::find(densities.begin(), densities.end(), point.user_density);
  if (at != densities.end()) points[target][static_cast<std::size_t>(at - densities.begin())] = point;
}

void DensityBerChart::add(std::size_t target, const lab::SweepResult& result) {
  for (const lab::PointResult& point : result.points) add(target, point);
}

DensityBerView::DensityBerView(LabFrame frame, const DensityBerChart& chart, QWidget* parent)
    : PictureView(std::move(frame), parent), chart_(chart) {
  setAccessibleName(tr("BER against density"));
  setAccessibleDescription(
      tr("Simulated bit error rate against user density for each target, with 95 % intervals and the best "
         "target at each density"));
}

// Finds the bottom of the BER axis from everything drawn so far, so the axis can reach further
// down while a sweep is running. The search starts from 1.0, the top of the axis.
double DensityBerView::floor() const {
  double lowest = 1.0;
  bool any = false;
  for (const auto& curve : chart_.points)
    for (const auto& point : curve)
      if (Drawn(point)) {
        const double low = LowestOf(*point);
        if (low > 0.0) lowest = std::min(lowest, low);
        any = true;
      }
  if (!any) return kDefaultFloor;
  return DecadeBelow(lowest, kLowestFloor);
}

// Measures the notes with the same width and wrapping that paintEvent draws them with; if the two
// differed, the text could be cut off or run into the plot. At a line height of 20 and a width of
// 600 the text wraps at 584, and 8 pixels are added as margin. The lower limit of 1.0 keeps the
// width positive in a very narrow widget.
double DensityBerView::notesHeight() const {
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  return metrics
             .boundingRect(QRectF(0, 0, std::max(1.0, width() - line * 0.8), 1e6), Qt::TextWordWrap, notes())
             .height() +
         line * 0.4;
}

// Built anew on each call, so painting, band() and pointAt() agree as long as neither widget nor
// chart changes in between. It depends on floor() and notesHeight(), both of which can change as
// points arrive.
PlotFrame DensityBerView::plotFrame() const {
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  // Title and legend, then the band of verdicts above the plot; the notes under it.
  return PlotFrame(
      QRectF(rect()).adjusted(0, line * 4.4, 0, -notesHeight()), metrics,
      Axis{lab::kLabMinDensity, lab::kLabMaxDensity, false, tr("user density Du = PW50 / T (rate 1)")},
      Axis{floor(), 1.0, true, tr("bit error rate")});
}

QRectF DensityBerView::band() const {
  const QRectF plot = plotFrame().plot();
  const double line = QFontMetricsF(font()).height();
  // With a line height of 20 the band starts 30 pixels above the plot and is 24 high, which leaves
  // a gap of 6.
  return {plot.left(), plot.top() - line * 1.5, plot.width(), line * 1.2};
}

// Targets side by side at a density, so overlapping bars stay readable.
double DensityBerView::dodge(std::size_t t) const {
  // Offsets are centred on the density: at a line height of 20 the spacing is 5 pixels, so three
  // targets sit at -5, 0 and 5, and two at -2.5 and 2.5.
  const double targets = static_cast<double>(chart_.points.size());
  const double spacing = std::max(2.0, QFontMetricsF(font()).height() * 0.25);
  return (static_cast<double>(t) - (targets - 1.0) / 2.0) * spacing;
}

// Gives the place where drawPoints puts the point's dot, with the upper end of the interval when
// there are no errors. The two must be changed together. The offset is added after mapping because
// it is in pixels, not in density.
std::optional<QPointF> DensityBerView::pointAt(std::size_t t, std::size_t i) const {
  if (t >= chart_.points.size() || i >= chart_.points[t].size() || !Drawn(chart_.points[t][i]))
    return std::nullopt;
  const lab::PointResult& point = *chart_.points[t][i];
  const PlotFrame frame = plotFrame();
  const double ber = point.bit_errors == 0 ? point.confidence().upper : point.ber();
  return frame.map(chart_.parameters->user_densities[i], ber) + QPointF(dodge(t), 0.0);
}

// The swept density the marker stands on, within half a step; none outside the densities swept.
std::optional<std::size_t> DensityBerView::markedDensity() const {
  if (!chart_.parameters) return std::nullopt;
  const std::vector<double>& densities = chart_.parameters->user_densities;
  const double marked = pictures().settings.density;
  std::optional<std::size_t> nearest;
  // The strict comparison lets the lower density win when the marker is exactly midway between
  // two.
  for (std::size_t i = 0; i < densities.size(); ++i)
    if (!nearest || std::abs(densities[i] - marked) < std::abs(densities[*nearest] - marked)) nearest = i;
  // The first gap stands for all of them, so the grid is taken to be even; a single density gets a
  // step of 0.1. With 1.5 to 3.5 in steps of 0.25, a marker at 2.1 is 0.1 from 2.0 and within the
  // 0.125 allowed, while one at 3.7 is 0.2 from 3.5 and matches nothing. The 1e-9 absorbs rounding
  // at the limit.
  const double step = densities.size() > 1 ? densities[1] - densities[0] : 0.1;
  if (!nearest || std::abs(densities[*nearest] - marked) > step / 2.0 + 1e-9) return std::nullopt;
  return nearest;
}

// Goes from the least known to the most: no sweep yet, marker outside the grid, then the verdict
// at the matched density. From there on the text names the swept density, so a marker at 2.1 can
// read "Du = 2.00".
QString DensityBerView::describeMarked() const {
  const double marked = pictures().settings.density;
  if (!chart_.parameters)
    return tr("Du = %1: run a sweep to compare the targets' BER").arg(marked, 0, 'f', 2);
  const std::optional<std::size_t> i = markedDensity();
  if (!i) return tr("Du = %1: outside the densities swept").arg(marked, 0, 'f', 2);
  const lab::DensityBerParameters& parameters = *chart_.parameters;
  const QString at = tr("Du = %1").arg(parameters.user_densities[*i], 0, 'f', 2);
  const lab::BerVerdict verdict = chart_.verdicts()[*i];
  if (verdict.decided()) {
    const std::size_t best = verdict.contenders.front();
    const lab::PointResult& point = *chart_.points[best][*i];
    // With no errors there is only a bound, so the text says the BER is below the interval's upper
    // end.
    const QString ber = point.bit_errors == 0 ? tr("BER < %1").arg(point.confidence().upper, 0, 'e', 1)
                                              : tr("BER %1").arg(point.ber(), 0, 'e', 1);
    return tr("%1: best %2, %3").arg(at, ExplorerView::TargetName(parameters.targets[best]), ber);
  }
  if (verdict.undecided())
    return tr("%1: undecided between %2, whose intervals overlap")
        .arg(at, TargetList(parameters, verdict.contenders));
  // Neither decided nor undecided means the targets cannot be compared here yet; whether that may
  // still change depends on the sweep running.
  return chart_.running ? tr("%1: waiting for every target").arg(at)
                        : tr("%1: not every target was measured").arg(at);
}

// Short form of describeMarked for the plot. It keeps the marker's own density, and adds nothing
// when no swept density matches or there is no verdict.
QString DensityBerView::markerLabel() const {
  QString label = tr("Du = %1").arg(pictures().settings.density, 0, 'f', 2);
  if (const std::optional<std::size_t> i = markedDensity()) {
    const lab::BerVerdict verdict = chart_.verdicts()[*i];
    if (verdict.decided())
      label +=
          tr(": %1").arg(ExplorerView::TargetName(chart_.parameters->targets[verdict.contenders.front()]));
    else if (verdict.undecided())
      label += tr(": undecided");
  }
  return label;
}

QString DensityBerView::notes() const {
  QString sigma = tr("σ per sample");
  // Starting from infinity and minus infinity makes `high >= low` true only after a point has been
  // seen, so no range is printed for an empty chart.
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const auto& curve : chart_.points)
    for (const auto& point : curve)
      if (Drawn(point)) {
        low = std::min(low, point->sigma);
        high = std::max(high, point->sigma);
      }
  if (high >= low) sigma = tr("σ per sample from %1 to %2").arg(low, 0, 'g', 3).arg(high, 0, 'g', 3);
  QString text = tr("Head SNR = %1, %2 at the densities swept. Bars: 95 % Clopper-Pearson intervals on "
                    "effective counts, "
                    "errors weighted by the sizes of their events (%3); arrows: no errors, the interval's "
                    "upper end; hollow: "
                    "cut short.")
                     .arg(QString::fromUtf8(lab::kHeadSnrFormula), sigma,
                          QString::fromLatin1(lab::kEventIntervalMethod));
  // The stopping rule is that of the sweep on show, not of the controls, which may have been
  // edited since.
  if (const auto& shown = chart_.parameters)
    text += tr(" A point stops at %1 bit errors and %2 error events, or at %3 bits.")
                .arg(shown->min_errors)
                .arg(shown->min_events)
                .arg(static_cast<double>(shown->max_bits), 0, 'g', 3);
  return text;
}

void DensityBerView::frameChanged() {
  // The panel puts the first signal's text in its readout; the second may make it restart a
  // running sweep.
  emit describedChanged(describeMarked());
  emit settingsChanged();
}

// Covers the marker's density and the head settings that the title compares with the sweep. New
// points do not come in with a frame; the panel calls update() for those.
bool DensityBerView::showsChange(const lab::LabPictures& before, const lab::LabPictures& after) const {
  const lab::LabSettings& a = before.settings;
  const lab::LabSettings& b = after.settings;
  return a.density != b.density || a.jitter != b.jitter || a.equalizer_taps != b.equalizer_taps ||
         a.seed != b.seed;
}

// Paints from back to front: the grid and texts, then the band and the points, and the density
// marker last so that it lies on top.
void DensityBerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QColor text = palette().color(QPalette::Text);
  const PlotFrame frame = plotFrame();
  frame.drawGrid(painter, palette().color(QPalette::Mid), text);

  painter.setPen(text);
  const lab::DensityExplorerParameters head = lab::ExplorerParameters(pictures().settings);
  // The title describes the head the curves were swept with and falls back to the lab's present
  // head when nothing has been swept. After a sweep at jitter 0.1, changing the lab to 0.2 keeps
  // 0.1 in the title and adds the request to run again. A cut short sweep is marked as such first,
  // and then the head note is left out.
  const auto& shown = chart_.parameters;
  QString title = tr("BER, Viterbi; head SNR %1 dB, σj = %2 T, %3 taps")
                      .arg(shown ? shown->head_snr_db : head.head_snr_db, 0, 'g', 3)
                      .arg(shown ? shown->jitter : head.jitter, 0, 'g', 3)
                      .arg(shown ? shown->equalizer_taps : head.equalizer_taps);
  if (shown && chart_.cut_short)
    title += tr(" (cut short)");
  else if (shown && (shown->jitter != head.jitter || shown->equalizer_taps != head.equalizer_taps ||
                     shown->head_snr_db != head.head_snr_db || shown->seed != pictures().settings.seed))
    title += tr(" (head changed: run again)");
  painter.drawText(QRectF(0, 0, width(), line * 1.2), Qt::AlignCenter, title);
  const double notes_height = notesHeight();
  painter.drawText(QRectF(line * 0.4, height() - notes_height + line * 0.2, width() - line * 0.8,
                          notes_height - line * 0.2),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, notes());
  // Everything below reads chart_.parameters without checking it, so the view stops here when
  // there has been no sweep.
  if (!chart_.parameters) {
    painter.drawText(frame.plot(), Qt::AlignCenter | Qt::TextWordWrap, describeMarked());
    return;
  }

  ExplorerView::DrawTargetKey(painter, *this, line * 1.8, chart_.parameters->targets);

  drawBand(painter, frame);
  drawPoints(painter, frame);
  ExplorerView::DrawDensityMarker(painter, *this, frame, pictures().settings.density, markerLabel(),
                                  ExplorerView::Edge::kBottom);
}

void DensityBerView::drawBand(QPainter& painter, const PlotFrame& frame) const {
  const std::vector<double>& densities = chart_.parameters->user_densities;
  const std::vector<lab::BerVerdict> verdicts = chart_.verdicts();
  const QRectF strip = band();
  // Used only beyond the first and last density, which have a neighbour on one side.
  const double half_step = densities.size() > 1 ? (densities[1] - densities[0]) / 2.0 : 0.1;
  // Each density's cell reaches halfway to its neighbours; a stretch with one verdict is named inside it.
  const auto edge = [&](std::size_t i) {
    // There is one more edge than there are cells. Densities 1.5, 1.75 and 2.0 have edges at
    // 1.375, 1.625, 1.875 and 2.125. Clamping keeps the outer ones inside the strip when they pass
    // the end of the axis.
    const double at = i == 0                  ? densities.front() - half_step
                      : i == densities.size() ? densities.back() + half_step
                                              : (densities[i - 1] + densities[i]) / 2.0;
    return std::clamp(frame.mapX(at), strip.left(), strip.right());
  };
  // Tells apart a tie, which gets its own marker value, and a density without a verdict, which
  // gives nothing.
  const auto best = [&](std::size_t i) -> std::optional<std::size_t> {
    if (verdicts[i].decided()) return verdicts[i].contenders.front();
    if (verdicts[i].undecided()) return ExplorerView::kUndecided;
    return std::nullopt;
  };
  ExplorerView::DrawBestBand(painter, *this, strip, densities.size(), edge, best, chart_.parameters->targets);
}

// Draws each target in two passes, first the joining lines and then the points, so that its
// markers lie over its own line. It needs chart_.parameters to be set.
void DensityBerView::drawPoints(QPainter& painter, const PlotFrame& frame) const {
  const std::vector<double>& densities = chart_.parameters->user_densities;
  const double line = QFontMetricsF(font()).height();
  const double dot = std::max(2.0, line * 0.2);
  const double lowest = frame.yAxis().min;
  painter.save();
  // Keeps lines and bars inside the axes. The clip is undone by restore(), or the density marker
  // painted afterwards would be clipped as well.
  painter.setClipRect(frame.plot());
  for (std::size_t t = 0; t < chart_.points.size(); ++t) {
    const std::vector<std::optional<lab::PointResult>>& curve = chart_.points[t];
    const QColor colour = ExplorerView::TargetColour(t);
    // Lines, bars and markers all go through this mapping, so one target's parts share the same
    // sideways offset.
    const auto at = [&](std::size_t i, double ber) {
      return frame.map(densities[i], ber) + QPointF(dodge(t), 0);
    };
    // Lines join measured BERs only: a bound is no value to draw a curve through.
    std::vector<std::optional<double>> measured(curve.size());
    for (std::size_t i = 0; i < curve.size(); ++i)
      if (Drawn(curve[i]) && curve[i]->bit_errors > 0) measured[i] = curve[i]->ber();
    painter.setPen(
        QPen(colour, 1.5, chart_.parameters->targets[t].generalized() ? Qt::DashLine : Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // Each run is a stretch of neighbouring values with `end` one past its last, so a gap breaks
    // the line. Values at 0, 1 and 3 give the runs 0 to 2 and 3 to 4; the second has a single
    // point and draws no line, only the marker below.
    for (const auto& [begin, end] : lab::PresentRuns(measured)) {
      QPainterPath path;
      path.moveTo(at(begin, *measured[begin]));
      for (std::size_t i = begin + 1; i < end; ++i) path.lineTo(at(i, *measured[i]));
      painter.drawPath(path);
    }
    for (std::size_t i = 0; i < curve.size(); ++i) {
      if (!Drawn(curve[i])) continue;
      const lab::PointResult& point = *curve[i];
      const lab::Interval ci = point.confidence();
      painter.setPen(QPen(colour, 1.2));
      if (point.bit_errors == 0) {
        // Nothing seen: the BER lies below the interval's upper end, so an arrow points down from it.
        const QPointF from = at(i, ci.upper);
        // The arrow's length is fixed in pixels and says nothing about how far below the bound the
        // BER lies: a dot radius of 4 gives 14.
        const QPointF tip = from + QPointF(0.0, dot * 2.0 + 6.0);
        painter.drawLine(from, tip);
        painter.setBrush(colour);
        const QPointF arrow[] = {tip, tip + QPointF(-dot, -dot * 1.6), tip + QPointF(dot, -dot * 1.6)};
        painter.drawPolygon(arrow, 3);
        painter.setBrush(point.partial() ? QBrush(Qt::NoBrush) : QBrush(colour));
        painter.drawEllipse(from, dot, dot);
        // A BER of zero has no place on this axis, so the bar and marker below are for points with
        // errors.
        continue;
      }
      const QPointF top = at(i, ci.upper);
      // A lower end of zero, or one under the axis, is drawn at the bottom of the plot.
      const QPointF bottom = at(i, std::max(ci.lower, lowest));
      painter.drawLine(top, bottom);
      painter.drawLine(top - QPointF(dot, 0), top + QPointF(dot, 0));
      painter.drawLine(bottom - QPointF(dot, 0), bottom + QPointF(dot, 0));
      // Cut short: the marker stays hollow.
      painter.setBrush(point.partial() ? QBrush(palette().color(QPalette::Base)) : QBrush(colour));
      // Drawn after the bar, so that a hollow marker, filled with the background colour, covers
      // the part of the bar behind it.
      painter.drawEllipse(at(i, point.ber()), dot, dot);
    }
  }
  painter.restore();
}

}  // namespace vorlund::labwindow
