/*
 * Draws the read-out of one head and equalizer design as six panels in a grid. Sizes come from the
 * font's line height: a width gives the number of columns, the columns give the rows, and the rows
 * give the height the widget asks for. On a paint, paintEvent takes the cells from panelAreas and
 * hands each to its own draw method, which reads the shared pictures() and changes no state. A
 * plot panel lays out its title first, since the title's height sets where the plot begins, then
 * draws grid, clipped curves and title in that order.
 */
#include "labwindow/head_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

#include "labengine/physical/lms.h"
#include "labwindow/plot_frame.h"
#include "labwindow/title_lines.h"

namespace vorlund::labwindow {
namespace {

// A value that is not a number leaves a gap: the curve starts again after it.
QPainterPath Curve(const PlotFrame& frame, const std::vector<double>& x, const std::vector<double>& y) {
  // Needs y to be at least as long as x. Values 1, 2, NaN, 4, 5 give two pieces, one through the
  // first two points and one through the last two; a lone value between two gaps adds no segment.
  QPainterPath path;
  bool broken = true;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isnan(y[i])) {
      broken = true;
      continue;
    }
    if (broken)
      path.moveTo(frame.map(x[i], y[i]));
    else
      path.lineTo(frame.map(x[i], y[i]));
    broken = false;
  }
  return path;
}

// Stems from zero with a dot at each value, values[i] at x = first + i.
void Stems(QPainter& painter, const PlotFrame& frame, int first, const std::vector<double>& values,
           const QColor& colour, double dot) {
  // The pen draws the stem and the dot's outline, the brush fills the dot. Both stay set on the
  // painter afterwards, so a caller that draws open shapes next must reset the brush.
  painter.setPen(QPen(colour, 1.5));
  painter.setBrush(colour);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // With first = 4, values[2] stands at x = 6.
    const double x = first + static_cast<double>(i);
    painter.drawLine(frame.map(x, 0.0), frame.map(x, values[i]));
    painter.drawEllipse(frame.map(x, values[i]), dot, dot);
  }
}

// A quarter's title, wrapped at its phrases where the quarter is narrow.
TitleLines Title(const QString& text, const QFontMetricsF& metrics, const QRectF& area) {
  // The same separator splits the text and is handed on with the phrases, so the two must be
  // changed together, and a translated title must keep "; " between its phrases to be wrapped
  // there.
  return TitleLines(text.split(QStringLiteral("; ")), QStringLiteral("; "), metrics, area.width());
}

// Serves drawNoise twice: as the height of its axis and as the step its top is rounded to.
constexpr double kDensityRangeDb = 50.0;
// The grid, the height and the table of draw methods all count on this number. A table with fewer
// entries would end in null method pointers.
constexpr int kPanels = 6;
// The clip around a plot: a curve or dot on the frame's edge, where a tick covering the data may fall, is
// drawn whole.
QRectF Clip(const PlotFrame& frame, double reach = 3.0) {
  // Negative offsets on the left and top and positive ones on the right and bottom grow the
  // rectangle by reach pixels on each side.
  return frame.plot().adjusted(-reach, -reach, reach, reach);
}

// An empty list counts as 0, since there is no element to dereference.
double Lowest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double Highest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// The largest magnitude: -0.5 and 0.2 give 0.5, an empty list gives 0. A NaN is passed over,
// because std::max keeps its first argument when the comparison is false.
double Extent(const std::vector<double>& values) {
  double most = 0.0;
  for (double v : values) most = std::max(most, std::abs(v));
  return most;
}

}  // namespace

HeadView::HeadView(LabFrame frame, QWidget* parent) : PictureView(std::move(frame), parent) {
  setAccessibleName(tr("Head and equalizer"));
  setAccessibleDescription(tr(
      "Lorentzian transition response and dibit, the equalized symbol response against the designed target, "
      "and the equalizer's taps"));
  // Layouts ask heightForWidth only of a widget whose size policy carries this flag.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int HeadView::columnsFor(int width) const {
  const double line = QFontMetricsF(font()).height();
  // The cast rounds down, so a column is added only when it fits whole. With a line of 16 pixels a
  // panel needs 224: a width of 700 gives 3 columns, 500 gives 2, and 200 gives 0, which the clamp
  // raises to 1.
  return std::clamp(static_cast<int>(width / (line * kPanelWidthLines)), 1, 3);
}

int HeadView::heightForWidth(int width) const {
  const int columns = columnsFor(width);
  // Division rounded up: six panels take 2 rows in 3 columns, 3 rows in 2 columns and 6 in one.
  const int rows = (kPanels + columns - 1) / columns;
  // Two rows at a line of 16 pixels ask for 2 * 16 * 11.5 = 368 pixels.
  return static_cast<int>(std::ceil(rows * QFontMetricsF(font()).height() * kPanelHeightLines));
}

QSize HeadView::minimumSizeHint() const {
  // This covers a single cell. At that width the panels stand in one column, and heightForWidth
  // then asks for about six times this height.
  const double line = QFontMetricsF(font()).height();
  return {static_cast<int>(std::ceil(line * kPanelWidthLines)),
          static_cast<int>(std::ceil(line * kPanelHeightLines))};
}

std::vector<QRectF> HeadView::panelAreas() const {
  const QRectF all = rect();
  // Columns and rows must be worked out as in heightForWidth, or the cells would not match the
  // height that was asked for.
  const int columns = columnsFor(width());
  const int rows = (kPanels + columns - 1) / columns;
  // The cells share out the whole widget, so they grow with it and shrink below the least size
  // when the widget gets less than it asks for.
  const double cell_width = all.width() / columns;
  const double cell_height = all.height() / rows;
  std::vector<QRectF> areas;
  areas.reserve(kPanels);
  for (int i = 0; i < kPanels; ++i) {
    // Filled row by row: with 3 columns, panel 4 stands in row 1, column 1, both counted from 0.
    const int column = i % columns;
    const int row = i / columns;
    areas.emplace_back(all.left() + column * cell_width, all.top() + row * cell_height, cell_width,
                       cell_height);
  }
  return areas;
}

void HeadView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (pictures().head_pending) {
    // The worker designs the first picture after the window opens: no panel is drawn from nothing.
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, tr("Computing the head and equalizer"));
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing);
  using Draw = void (HeadView::*)(QPainter&, const QRectF&) const;
  // The order here decides which cell a panel gets, and it has to agree with the order panelAreas
  // promises its callers.
  const Draw kDraw[kPanels] = {&HeadView::drawPulses, &HeadView::drawResponse, &HeadView::drawTaps,
                               &HeadView::drawNoise,  &HeadView::drawLearning, &HeadView::drawSummary};
  const std::vector<QRectF> areas = panelAreas();
  for (int i = 0; i < kPanels; ++i) (this->*kDraw[i])(painter, areas[static_cast<std::size_t>(i)]);
}

void HeadView::drawPulses(QPainter& painter, const QRectF& area) const {
  const lab::HeadPicture& head = pictures().head;
  const QFontMetricsF metrics(font());
  const QColor text = palette().color(QPalette::Text);
  const TitleLines title =
      Title(tr("blue: transition h(t); orange: dibit; red: PW50 = %1 T").arg(head.density, 0, 'g', 3),
            metrics, area);
  // One range for both curves puts them on a common scale.
  const double low = std::min(Lowest(head.transition), Lowest(head.dibit));
  const double high = std::max(Highest(head.transition), Highest(head.dibit));
  const PlotFrame frame = FrameCovering(
      area.adjusted(0, title.height(), 0, 0), metrics,
      Axis{lab::kHeadPictureFrom, lab::kHeadPictureTo, false, tr("t (bit periods)")}, low, high);
  frame.drawGrid(painter, palette().color(QPalette::Mid), text);
  // Saved before the clip is set: the restore below lifts it again, and the title, which lies
  // above the plot, is not cut away.
  painter.save();
  painter.setClipRect(Clip(frame));
  painter.setPen(QPen(colours::kBlue, 2.0));
  painter.drawPath(Curve(frame, head.time, head.transition));
  painter.setPen(QPen(colours::kOrange, 2.0, Qt::DashLine));
  painter.drawPath(Curve(frame, head.time, head.dibit));
  // PW50: the transition response's width at half its peak.
  painter.setPen(QPen(colours::kVermillion, 2.0));
  // The density is PW50 in bit periods, so 2.5 draws the bar from -1.25 to 1.25. Its height of 0.5
  // takes the peak of the transition response as 1; the short strokes from 0.42 to 0.58 mark its
  // ends.
  const double half = head.density / 2.0;
  painter.drawLine(frame.map(-half, 0.5), frame.map(half, 0.5));
  painter.drawLine(frame.map(-half, 0.42), frame.map(-half, 0.58));
  painter.drawLine(frame.map(half, 0.42), frame.map(half, 0.58));
  painter.restore();
  painter.setPen(text);
  title.paint(painter, area, Qt::AlignHCenter);
}

void HeadView::drawResponse(QPainter& painter, const QRectF& area) const {
  const lab::HeadPicture& head = pictures().head;
  const lab::Design& design = head.design;
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QColor text = palette().color(QPalette::Text);
  // Three offsets are shown on either side of the target. With a delay of 5 and three
  // coefficients, at 5, 6 and 7, the range is 2 to 10.
  const int from = design.delay - 3;
  const int to = design.delay + static_cast<int>(design.target.size()) + 2;
  // The axis is symmetric about zero. The 1.0 keeps it from collapsing when the values are tiny or
  // the lists are empty. The symbol response counts towards the scale although only the equalized
  // one is drawn.
  const double extent =
      std::max({Extent(design.target), Extent(head.symbol_response), Extent(head.equalized), 1.0});
  const TitleLines title = Title(tr("blue: equalized symbol response; red rings: target"), metrics, area);
  const PlotFrame frame =
      FrameCovering(area.adjusted(0, title.height(), 0, 0), metrics,
                    Axis{from - 0.5, to + 0.5, false, tr("symbol offset m")}, -extent, extent);
  frame.drawGrid(painter, palette().color(QPalette::Mid), text);
  // A line of 16 pixels gives dots of radius 3.2 and rings of about 7; in small fonts the dot
  // stops shrinking at 2.5.
  const double dot = std::max(2.5, line * 0.2);
  painter.save();
  // A ring on the frame's edge stays whole.
  painter.setClipRect(Clip(frame, dot * 2.2 + 1.5));
  // Cuts the offsets from..to out of a list whose element 0 stands at offset first, with zeros
  // where the list has nothing. With first = -2, offset 2 reads element 4.
  const auto window = [&](const std::vector<double>& values, int first) {
    std::vector<double> shown;
    for (int m = from; m <= to; ++m) {
      const int i = m - first;
      // The sign is tested before the cast, as a negative index would turn into a huge unsigned
      // one.
      shown.push_back(i >= 0 && i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)]
                                                                    : 0.0);
    }
    return shown;
  };
  Stems(painter, frame, from, window(head.equalized, head.first_symbol), colours::kBlue, dot);
  // The target: rings where the equalized response should land.
  painter.setPen(QPen(colours::kVermillion, 2.0));
  // Stems left a solid brush behind, which would fill the rings and hide the dots inside them.
  painter.setBrush(Qt::NoBrush);
  // Coefficient j belongs at offset delay + j, so a well equalized response puts its dot in the
  // middle of each ring.
  for (std::size_t j = 0; j < design.target.size(); ++j)
    painter.drawEllipse(frame.map(design.delay + static_cast<double>(j), design.target[j]), dot * 2.2,
                        dot * 2.2);
  painter.restore();
  painter.setPen(text);
  title.paint(painter, area, Qt::AlignHCenter);
}

void HeadView::drawTaps(QPainter& painter, const QRectF& area) const {
  const std::vector<double>& taps = pictures().head.design.equalizer;
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QColor text = palette().color(QPalette::Text);
  const TitleLines title = Title(tr("equalizer taps f (%1)").arg(taps.size()), metrics, area);
  // Stems start at zero, which the axis shows however the taps lie.
  const double low = std::min(Lowest(taps), 0.0);
  const double high = std::max(Highest(taps), 0.0);
  // Half a step of margin at both ends: taps 0 to 10 get an axis from -0.5 to 10.5, and the outer
  // stems stand clear of the frame.
  const PlotFrame frame =
      FrameCovering(area.adjusted(0, title.height(), 0, 0), metrics,
                    Axis{-0.5, static_cast<double>(taps.size()) - 0.5, false, tr("tap i")}, low, high);
  frame.drawGrid(painter, palette().color(QPalette::Mid), text);
  painter.save();
  painter.setClipRect(Clip(frame));
  Stems(painter, frame, 0, taps, colours::kGreen, std::max(2.0, line * 0.16));
  painter.restore();
  painter.setPen(text);
  title.paint(painter, area, Qt::AlignHCenter);
}

void HeadView::drawNoise(QPainter& painter, const QRectF& area) const {
  const lab::HeadPicture& head = pictures().head;
  const QFontMetricsF metrics(font());
  const QColor text = palette().color(QPalette::Text);
  // These are powers, hence 10 log10: 0.001 becomes -30 dB. The result keeps the length of its
  // input, so index i still belongs to head.frequency[i].
  const auto decibels = [](const std::vector<double>& values) {
    std::vector<double> db;
    db.reserve(values.size());
    // A density of zero has no level in dB: a gap in the curve, not a point far below the axis.
    for (const double v : values)
      db.push_back(v > 0.0 ? 10.0 * std::log10(v) : std::numeric_limits<double>::quiet_NaN());
    return db;
  };
  const std::vector<double> noise = decibels(head.noise_density);
  const std::vector<double> interference = decibels(head.interference_density);
  // Minus infinity gives way to the first real level. If it is still there after the loop, neither
  // curve has a level and the axis falls back to a top of 0 dB.
  double top = -std::numeric_limits<double>::infinity();
  for (const std::vector<double>* curve : {&noise, &interference})
    for (const double v : *curve)
      if (!std::isnan(v)) top = std::max(top, v);
  // Rounded up to a multiple of 50: a highest level of -63 dB gives a top of -50 and an axis from
  // -100 to -50. Small changes of the settings therefore mostly leave the axis where it is.
  top = std::isfinite(top) ? std::ceil(top / kDensityRangeDb) * kDensityRangeDb : 0.0;
  const TitleLines title = Title(pictures().settings.jitter > 0.0
                                     ? tr("blue: noise σ²|F|²; orange: residual ISI; (without jitter)")
                                     : tr("blue: noise σ²|F|²; orange: residual ISI"),
                                 metrics, area);
  const PlotFrame frame = FrameCovering(area.adjusted(0, title.height(), 0, 0), metrics,
                                        Axis{0.0, 0.5, false, tr("frequency (1/T)")}, top - kDensityRangeDb,
                                        top, tr("dB, two-sided"));
  frame.drawGrid(painter, palette().color(QPalette::Mid), text);
  painter.save();
  // The axis has a fixed height, so parts of a curve more than 50 dB under the top fall below the
  // frame and are cut here.
  painter.setClipRect(Clip(frame));
  painter.setPen(QPen(colours::kBlue, 2.0));
  painter.drawPath(Curve(frame, head.frequency, noise));
  painter.setPen(QPen(colours::kOrange, 2.0, Qt::DashLine));
  painter.drawPath(Curve(frame, head.frequency, interference));
  painter.restore();
  painter.setPen(text);
  title.paint(painter, area, Qt::AlignHCenter);
}

void HeadView::drawLearning(QPainter& painter, const QRectF& area) const {
  const lab::HeadPicture& head = pictures().head;
  const double floor = head.design.mse;
  const QFontMetricsF metrics(font());
  const QColor text = palette().color(QPalette::Text);
  // Both ends start at the floor, which keeps the MMSE line in range and gives a usable axis even
  // when no error was recorded.
  double low = floor;
  double high = floor;
  for (const double e : head.lms_error) {
    low = std::min(low, e);
    high = std::max(high, e);
  }
  // A diverging run stops where its error passed this; the axis reaches it and an arrow points past it.
  double limit = 0.0;
  // The limit is the factor times the target's energy: for the coefficients 1, 2, 1 it is 6 times
  // the factor.
  for (const double g : head.design.target) limit += lab::kLmsDivergedFactor * g * g;
  if (head.lms_diverged) high = std::max(high, limit);
  // Symbols on a log scale: the fast first descent and the slow approach to the floor both show.
  const auto window = static_cast<double>(head.lms_window);
  // A diverged run gets one window more than it has recorded errors; the arrow is drawn there.
  const auto windows = static_cast<double>(head.lms_error.size() + (head.lms_diverged ? 1 : 0));
  // At least ten windows, so the log axis spans a full decade: 4 errors at 100 symbols each still
  // give an axis from 100 to 1000.
  const double symbols = std::max(windows * window, 10.0 * window);
  const double bound = head.design.lms_step_bound;
  const TitleLines title = Title(tr("LMS from zero taps; μ = %1 (bound %2); MSE per %3 symbols; red: MMSE")
                                     .arg(head.lms_step, 0, 'g', 3)
                                     .arg(bound, 0, 'g', 3)
                                     .arg(head.lms_window),
                                 metrics, area);
  // The error axis runs between whole powers of ten. A low of 0.03 becomes 0.024 and starts it at
  // 0.01; a high of 2 becomes 2.4 and ends it at 10. The factors 0.8 and 1.2 keep a value that is
  // itself a power of ten off the edge. The low must be above zero for its logarithm to be finite.
  const PlotFrame frame(area.adjusted(0, title.height(), 0, 0), metrics,
                        Axis{window, symbols, true, tr("symbols")},
                        Axis{std::pow(10.0, std::floor(std::log10(low * 0.8))),
                             std::pow(10.0, std::ceil(std::log10(high * 1.2))), true,
                             head.lms_diverged ? tr("MSE → ∞") : tr("MSE")});
  frame.drawGrid(painter, palette().color(QPalette::Mid), text);
  painter.save();
  painter.setClipRect(Clip(frame));
  std::vector<double> at;
  at.reserve(head.lms_error.size());
  // An error is plotted at the end of its window. The first point thus falls on the left end of
  // the axis, and none falls at zero, which a log scale cannot show.
  for (std::size_t i = 0; i < head.lms_error.size(); ++i)
    at.push_back(static_cast<double>((i + 1) * head.lms_window));
  painter.setPen(QPen(colours::kGreen, 2.0));
  painter.drawPath(Curve(frame, at, head.lms_error));
  painter.setPen(QPen(colours::kVermillion, 2.0, Qt::DashLine));
  painter.drawLine(frame.map(window, floor), frame.map(symbols, floor));
  const QRectF plot = frame.plot();
  const double pad = metrics.height() * 0.3;
  QString status;
  if (head.lms_diverged) {
    // With 4 errors at 100 symbols each, the curve ends at 400 and the arrow stands at 500.
    const double last = windows * window;
    const QPointF from = frame.map(last, head.lms_error.empty() ? floor : head.lms_error.back());
    // Sharing the x of its start makes the arrow vertical; it ends just inside the top of the
    // frame.
    const QPointF tip(from.x(), plot.top() + pad);
    painter.setPen(QPen(colours::kWrong, 2.0));
    painter.drawLine(from, tip);
    // Pixel y grows downwards, so the positive offsets put both barbs below the tip.
    painter.drawLine(tip, tip + QPointF(-pad, pad * 1.6));
    painter.drawLine(tip, tip + QPointF(pad, pad * 1.6));
    status = tr("diverges after %1 symbols").arg(static_cast<qulonglong>(last));
  } else {
    painter.setPen(text);
    // Passing the bound does not by itself set lms_diverged, so a run that held out above it gets
    // wording of its own.
    status = head.lms_step > bound ? tr("converges above the bound") : tr("converges");
  }
  // The status takes the pen its branch left: the warning colour after a divergence, the text
  // colour otherwise.
  painter.drawText(plot.adjusted(pad, pad, -pad, -pad), Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap,
                   status);
  painter.restore();
  painter.setPen(text);
  title.paint(painter, area, Qt::AlignHCenter);
}

void HeadView::drawSummary(QPainter& painter, const QRectF& area) const {
  const lab::LabPictures& p = pictures();
  const lab::Design& design = p.head.design;
  QStringList target;
  for (double g : design.target) target << QString::number(g, 'f', 3);
  // Each figure with its definition, and the figures alone for a tile too small for both.
  const QString definitions[] = {tr(" = 10 log10(Et/N0)"), tr(" = 10 log10(Σg² / MSE)"),
                                 tr(" = 10 log10(d²min / 4 MSE)")};
  const auto summary = [&](bool defined) {
    // Returns an empty string rather than skipping the argument: a marker such as %4 that received
    // nothing would stay visible in the text.
    const auto definition = [&](int i) { return defined ? definitions[i] : QString(); };
    QStringList lines;
    // Chained arg calls fill the lowest marker still open, so their order has to follow the
    // numbers in the text.
    lines << tr("Lorentzian channel, PW50 = %1 T, jitter σj = %2 T, head SNR %3 dB%4")
                 .arg(p.settings.density, 0, 'g', 3)
                 .arg(p.settings.jitter, 0, 'g', 3)
                 .arg(lab::HeadChannel(p.settings).head_snr_db, 0, 'g', 3)
                 .arg(definition(0));
    lines << tr("target %1 = [%2], delay %3")
                 .arg(QString::fromStdString(p.settings.head_target), target.join(", "))
                 .arg(design.delay);
    lines << tr("MSE %1 = interference %2 + jitter %3 + noise %4")
                 .arg(design.mse, 0, 'g', 3)
                 .arg(design.interference_mse, 0, 'g', 3)
                 .arg(design.jitter_mse, 0, 'g', 3)
                 .arg(design.noise_mse, 0, 'g', 3);
    lines << tr("detector SNR %1 dB%2").arg(design.detector_snr_db, 0, 'f', 2).arg(definition(1));
    // The line is left out when the design has no such figure. The squared distance is read under
    // the same test, so it must be set whenever fom_db is.
    if (design.fom_db)
      lines << tr("FoM %1 dB%2, d²min = %3")
                   .arg(*design.fom_db, 0, 'f', 2)
                   .arg(definition(2))
                   .arg(*design.squared_distance, 0, 'g', 4);
    return lines.join(QLatin1Char('\n'));
  };
  painter.setPen(palette().color(QPalette::Text));
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QRectF box = area.adjusted(line, line * 0.3, -line * 0.5, 0);
  // The text keeps the lab's size and wraps; a panel too low for the definitions drops them, not lines.
  QString text = summary(true);
  // Measured with the same box and wrapping as the drawing below, or the choice would not match
  // what is painted. The shorter text is not measured again.
  if (metrics.boundingRect(box, Qt::TextWordWrap, text).height() > box.height()) text = summary(false);
  painter.drawText(box, Qt::TextWordWrap, text);
}

}  // namespace vorlund::labwindow
