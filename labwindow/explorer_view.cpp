/*
 * Paints figure of merit against user density, with one curve per target under a band of winners
 * and a marker at the head view's density. Painting and the geometry queries go through
 * plotFrame(), which works the layout out afresh from the widget's size, font and current
 * pictures, so they agree without stored state. The band, key and marker are drawn by static
 * functions that get their data as arguments and don't read this view's pictures. A new set of
 * pictures arrives through frameChanged(), which sends out the text that the marker also shows.
 */
#include "labwindow/explorer_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

#include "labwindow/plot_frame.h"

namespace vorlund::labwindow {

// Upper-casing comes first because the replacement is case sensitive: "gpr4" becomes "GPR4" and
// then "GPR 4", while "epr4" ends as "EPR4".
QString ExplorerView::TargetName(const lab::TargetChoice& target) {
  return QString::fromStdString(target.name).toUpper().replace(QStringLiteral("GPR"), QStringLiteral("GPR "));
}

ExplorerView::ExplorerView(LabFrame frame, QWidget* parent) : PictureView(std::move(frame), parent) {
  setAccessibleName(tr("Density explorer"));
  setAccessibleDescription(
      tr("Figure of merit against user density for each target, with the best target at each density"));
}

// The colour depends on the index alone, so a target keeps its colour as long as its place in the
// target list stays the same. Six colours are cycled: index 6 is blue again, like index 0.
QColor ExplorerView::TargetColour(std::size_t t) {
  const QColor kColours[] = {colours::kBlue,       colours::kOrange, colours::kGreen,
                             colours::kVermillion, colours::kPurple, colours::kSky};
  return kColours[t % std::size(kColours)];
}

// Fits the vertical axis to the designs that succeeded, while the density axis is fixed. The
// limits start inverted, so with no value at all they stay inverted and the fallback range below
// applies.
PlotFrame ExplorerView::plotFrame() const {
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  if (const auto& explorer = pictures().explorer)
    for (const auto& curve : explorer->fom_db)
      for (const auto& fom : curve)
        if (fom) {
          low = std::min(low, *fom);
          high = std::max(high, *fom);
        }
  if (!(high >= low)) {
    low = 0.0;
    high = 20.0;
  }
  // The padding is 5 % of the span but at least 0.5 dB, which keeps the axis from collapsing when
  // the values are equal. Values from 10 to 18 dB give a pad of 0.5, and rounding outwards makes
  // the axis 9 to 19.
  const double pad = std::max(0.5, (high - low) * 0.05);
  // Title and legend, then the band of winners above the plot.
  return PlotFrame(
      QRectF(rect()).adjusted(0, line * 4.4, 0, 0), metrics,
      Axis{lab::kLabMinDensity, lab::kLabMaxDensity, false, tr("user density Du = PW50 / T (rate 1)")},
      Axis{std::floor(low - pad), std::ceil(high + pad), false, tr("FoM (dB)")});
}

// The strip is 1.2 lines high and starts 1.5 lines above the plot, leaving a gap of 0.3 lines. It
// lies within the 4.4 lines that plotFrame() reserves at the top, so changing one means checking
// the other.
QRectF ExplorerView::band() const {
  const QRectF plot = plotFrame().plot();
  const double line = QFontMetricsF(font()).height();
  return {plot.left(), plot.top() - line * 1.5, plot.width(), line * 1.2};
}

double ExplorerView::densityX(double density) const {
  return plotFrame().mapX(density);
}

std::optional<std::size_t> ExplorerView::nearestDensity() const {
  const auto& explorer = pictures().explorer;
  if (!explorer) return std::nullopt;
  const std::vector<double>& densities = explorer->parameters.user_densities;
  const double marked = pictures().settings.density;
  std::optional<std::size_t> nearest;
  for (std::size_t i = 0; i < densities.size(); ++i)
    if (!nearest || std::abs(densities[i] - marked) < std::abs(densities[*nearest] - marked)) nearest = i;
  return nearest;
}

QString ExplorerView::describeMarked() const {
  const auto& explorer = pictures().explorer;
  const double marked = pictures().settings.density;
  if (!explorer) return tr("Du = %1: designing every density and target").arg(marked, 0, 'f', 2);
  // From here the text names the designed density and not the marked one. With designs at 2.00 and
  // 2.50 and the marker at 2.10, it reads "Du = 2.00", the density the winner belongs to. The
  // explorer must hold at least one density.
  const std::size_t i = *nearestDensity();
  const std::optional<std::size_t> winner = explorer->winner[i];
  if (!winner)
    return tr("Du = %1: no design succeeds").arg(explorer->parameters.user_densities[i], 0, 'f', 2);
  // A winner's index selects both its target and its row of fom_db, and its value at that density
  // has to be present.
  return tr("Du = %1: best %2, FoM %3 dB")
      .arg(explorer->parameters.user_densities[i], 0, 'f', 2)
      .arg(TargetName(explorer->parameters.targets[*winner]))
      .arg(*explorer->fom_db[*winner][i], 0, 'f', 2);
}

void ExplorerView::frameChanged() {
  emit describedChanged(describeMarked());
}

void ExplorerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const lab::LabPictures& p = pictures();
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QColor text = palette().color(QPalette::Text);
  const PlotFrame frame = plotFrame();
  frame.drawGrid(painter, palette().color(QPalette::Mid), text);

  painter.setPen(text);
  const auto& explorer = p.explorer;
  const lab::DensityExplorerParameters wanted = lab::ExplorerParameters(p.settings);
  // The title describes the design on screen, which may lag behind the settings. Before the first
  // design there is nothing to lag, so the wanted parameters stand in and no "updating" note is
  // added.
  const lab::DensityExplorerParameters& shown = explorer ? explorer->parameters : wanted;
  QString title = tr("FoM = 10 log10(d²min / 4 MSE); head SNR %1 dB, jitter σj = %2 T, %3 taps")
                      .arg(shown.head_snr_db, 0, 'g', 3)
                      .arg(shown.jitter, 0, 'g', 3)
                      .arg(shown.equalizer_taps);
  if (explorer && !(shown == wanted)) title += tr(" (updating…)");
  painter.drawText(QRectF(0, 0, width(), line * 1.2), Qt::AlignCenter,
                   metrics.elidedText(title, Qt::ElideRight, width()));
  // The key, band and curves below dereference the explorer, so painting has to stop here without
  // one.
  if (!explorer) {
    painter.drawText(frame.plot(), Qt::AlignCenter | Qt::TextWordWrap, describeMarked());
    return;
  }

  DrawTargetKey(painter, *this, line * 1.8, explorer->parameters.targets);

  drawBand(painter, frame);
  drawCurves(painter, frame);
  // The marker comes last because its text box is filled with the background colour and must cover
  // the curves beneath it.
  DrawDensityMarker(painter, *this, frame, pictures().settings.density, describeMarked(), Edge::kTop);
}

void ExplorerView::DrawTargetKey(QPainter& painter, const QWidget& view, double y,
                                 const std::vector<lab::TargetChoice>& targets) {
  const QFontMetricsF metrics(view.font());
  const double line = metrics.height();
  // The width of a key here must equal the step of x in the loop below, or the row is no longer
  // centred. With a line of 16 and a name 40 wide, a key takes 32 + 40 + 16 = 88, so three of them
  // start at 188 in a view 640 wide. A row wider than the view starts at the left edge and runs
  // off the right.
  double key_width = 0.0;
  for (const lab::TargetChoice& target : targets)
    key_width += line * 2.0 + metrics.horizontalAdvance(TargetName(target)) + line;
  double x = std::max(0.0, (view.width() - key_width) / 2.0);
  const QColor text = view.palette().color(QPalette::Text);
  for (std::size_t t = 0; t < targets.size(); ++t) {
    painter.setPen(QPen(TargetColour(t), 2.5, targets[t].generalized() ? Qt::DashLine : Qt::SolidLine));
    painter.drawLine(QPointF(x, y), QPointF(x + line * 1.6, y));
    painter.setPen(text);
    const QString name = TargetName(targets[t]);
    painter.drawText(QPointF(x + line * 2.0, y + metrics.ascent() / 2.5), name);
    x += line * 2.0 + metrics.horizontalAdvance(name) + line;
  }
}

void ExplorerView::drawBand(QPainter& painter, const PlotFrame& frame) const {
  const lab::DensityExplorer& explorer = *pictures().explorer;
  const std::vector<double>& densities = explorer.parameters.user_densities;
  const QRectF strip = band();
  // Each density's cell reaches halfway to its neighbours; a stretch with one winner is named inside it.
  const auto edge = [&](std::size_t i) {
    // The outer cells reach the ends of the strip, since they lack a neighbour on that side. Inner
    // edges are midpoints, so 2.00 and 2.50 meet at 2.25. The index densities.size() is valid
    // here: it closes the last cell.
    if (i == 0) return strip.left();
    if (i == densities.size()) return strip.right();
    return frame.mapX((densities[i - 1] + densities[i]) / 2.0);
  };
  DrawBestBand(
      painter, *this, strip, densities.size(), edge, [&](std::size_t i) { return explorer.winner[i]; },
      explorer.parameters.targets);
}

void ExplorerView::DrawBestBand(QPainter& painter, const QWidget& view, const QRectF& band,
                                std::size_t densities, const std::function<double(std::size_t)>& edge,
                                const std::function<std::optional<std::size_t>(std::size_t)>& best,
                                const std::vector<lab::TargetChoice>& targets) {
  const QFontMetricsF metrics(view.font());
  const QPalette& palette = view.palette();
  painter.save();
  // Without antialiasing, neighbouring cells meet in a hard edge and no blended seam shows between
  // them.
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (std::size_t i = 0; i < densities;) {
    // Joins equal neighbours, including those without a verdict: winners 0, 0, 2 give one cell for
    // densities 0 and 1 and another for density 2.
    std::size_t end = i + 1;
    while (end < densities && best(end) == best(i)) ++end;
    const QRectF cell(QPointF(edge(i), band.top()), QPointF(edge(end), band.bottom()));
    QString name;
    // This test has to precede the plain check for a verdict. kUndecided is a value too and would
    // otherwise be used as an index into the targets.
    if (const std::optional<std::size_t> verdict = best(i); verdict == kUndecided) {
      painter.fillRect(cell, palette.color(QPalette::Mid));
      painter.fillRect(cell, QBrush(palette.color(QPalette::Base), Qt::BDiagPattern));
      name = tr("undecided");
      painter.setPen(palette.color(QPalette::Text));
    } else if (verdict) {
      painter.fillRect(cell, TargetColour(*verdict));
      name = TargetName(targets[*verdict]);
      painter.setPen(Qt::white);
    }
    // A name that doesn't fit with 4 pixels to spare is left out, and the cell keeps its colour.
    if (!name.isEmpty() && metrics.horizontalAdvance(name) + 4.0 < cell.width())
      painter.drawText(cell, Qt::AlignCenter, name);
    i = end;
  }
  painter.setPen(palette.color(QPalette::Mid));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(band);
  painter.restore();
  painter.setPen(palette.color(QPalette::Text));
  painter.drawText(QRectF(0, band.top(), band.left() - 4.0, band.height()), Qt::AlignRight | Qt::AlignVCenter,
                   tr("best"));
}

void ExplorerView::drawCurves(QPainter& painter, const PlotFrame& frame) const {
  const lab::DensityExplorer& explorer = *pictures().explorer;
  const std::vector<double>& densities = explorer.parameters.user_densities;
  const double dot = std::max(2.0, QFontMetricsF(font()).height() * 0.15);
  painter.save();
  painter.setClipRect(frame.plot());
  for (std::size_t t = 0; t < explorer.fom_db.size(); ++t) {
    const std::vector<std::optional<double>>& curve = explorer.fom_db[t];
    const QColor colour = TargetColour(t);
    // A failed design breaks the curve: each stretch of designs is drawn on its own.
    for (const auto& [begin, end] : lab::PresentRuns(curve)) {
      QPainterPath path;
      // A run covers begin up to but not including end, with a value at each index. If the third
      // of five designs fails, the runs are 0 to 2 and 3 to 5. A run of one design has no line to
      // draw and shows as a dot.
      path.moveTo(frame.map(densities[begin], *curve[begin]));
      for (std::size_t i = begin + 1; i < end; ++i) path.lineTo(frame.map(densities[i], *curve[i]));
      painter.setPen(
          QPen(colour, 2.0, explorer.parameters.targets[t].generalized() ? Qt::DashLine : Qt::SolidLine));
      // The brush must be cleared before the path is drawn, because the dots of the previous run
      // leave it set and Qt would fill the area under the curve.
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(path);
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      for (std::size_t i = begin; i < end; ++i)
        painter.drawEllipse(frame.map(densities[i], *curve[i]), dot, dot);
    }
  }
  painter.restore();
}

void ExplorerView::DrawDensityMarker(QPainter& painter, const QWidget& view, const PlotFrame& frame,
                                     double density, const QString& text, Edge edge) {
  const double x = frame.mapX(density);
  const QRectF plot = frame.plot();
  const QPalette& palette = view.palette();
  painter.save();
  painter.setPen(QPen(palette.color(QPalette::Text), 1.5, Qt::DashLine));
  painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  painter.restore();
  const QFontMetricsF metrics(view.font());
  // The extra line height is shared between both sides of the centred text as margin.
  const double width = metrics.horizontalAdvance(text) + metrics.height();
  // Beside the marker, on whichever side has room.
  const double left = x + width + 4.0 <= plot.right() ? x + 4.0 : std::max(plot.left(), x - width - 4.0);
  // The bottom box starts 1.6 lines above the plot's lower edge and is 1.2 lines high, which
  // leaves 0.4 lines free below it.
  const double top = edge == Edge::kTop ? plot.top() + 4.0 : plot.bottom() - metrics.height() * 1.6;
  const QRectF box(left, top, width, metrics.height() * 1.2);
  painter.fillRect(box, palette.color(QPalette::Base));
  painter.setPen(palette.color(QPalette::Text));
  painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace vorlund::labwindow
