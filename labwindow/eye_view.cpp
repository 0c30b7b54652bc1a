#include "labwindow/eye_view.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <vector>

#include "labengine/model/noise.h"
#include "labwindow/eye_density.h"
#include "labwindow/lab_model.h"
#include "labwindow/plot_frame.h"

namespace vorlund::labwindow {

QVector<QRgb> EyeColourTable() {
  // Anchors of a perceptually even ramp from dark violet through teal to yellow.
  static constexpr std::array<std::array<int, 3>, 5> kAnchors{
      {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
  QVector<QRgb> table(256);
  table[0] = qRgb(12, 12, 20);
  for (int i = 1; i < 256; ++i) {
    const double position = (i - 1) / 254.0 * (kAnchors.size() - 1);
    const auto left = std::min(static_cast<std::size_t>(position), kAnchors.size() - 2);
    const double w = position - static_cast<double>(left);
    int rgb[3];
    for (int c = 0; c < 3; ++c)
      rgb[c] = static_cast<int>(std::lround(kAnchors[left][c] * (1.0 - w) + kAnchors[left + 1][c] * w));
    table[i] = qRgb(rgb[0], rgb[1], rgb[2]);
  }
  return table;
}

namespace {

// log(1 + hits), looked up for the counts most cells hold: an SNR step recolours every cell.
double LogHits(std::uint32_t hits) {
  static const std::vector<double> table = [] {
    std::vector<double> logs(8192);
    for (std::size_t count = 0; count < logs.size(); ++count)
      logs[count] = std::log1p(static_cast<double>(count));
    return logs;
  }();
  return hits < table.size() ? table[hits] : std::log1p(static_cast<double>(hits));
}

}  // namespace

QImage EyeImage(const EyeDensity& density) {
  QImage image(density.columns(), density.rows(), QImage::Format_Indexed8);
  static const QVector<QRgb> table = EyeColourTable();
  image.setColorTable(table);
  const std::uint32_t most = density.maxHits();
  const double scale = most > 0 ? 254.0 / LogHits(most) : 0.0;
  for (int row = 0; row < density.rows(); ++row) {
    uchar* line = image.scanLine(row);
    for (int column = 0; column < density.columns(); ++column) {
      const std::uint32_t hits = density.hits(column, row);
      line[column] = hits == 0 ? 0 : static_cast<uchar>(1 + std::lround(LogHits(hits) * scale));
    }
  }
  return image;
}

EyeView::EyeView(const LabModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setAccessibleName(tr("Eye diagram"));
  setAccessibleDescription(tr("Density of the noisy readback folded over two bit periods"));
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  refresh();
}

void EyeView::refresh() {
  image_ = EyeImage(model_.eye());
  update();
}

void EyeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const EyeDensity& eye = model_.eye();
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QColor text = palette().color(QPalette::Text);
  const PlotFrame frame(QRectF(rect()).adjusted(0, line * 1.4, 0, 0), metrics,
                        Axis{-1.0, 1.0, false, tr("time from the sampling instant (bit periods)")},
                        Axis{eye.bottom(), eye.top(), false, tr("value")});
  const StillKey still{model_.levels(), model_.thresholds(), eye.top(), eye.bottom()};
  painter.drawImage(QPointF(0.0, 0.0), under_.layer(*this, painter, still, true,
                                                    [&](QPainter& layer) { frame.drawLabels(layer, text); }));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(frame.plot(), image_);
  painter.drawImage(QPointF(0.0, 0.0), over_.layer(*this, painter, still, false, [&](QPainter& layer) {
    frame.drawGridLines(layer, QColor(255, 255, 255, 40), text);
    layer.setRenderHint(QPainter::Antialiasing);
    layer.setClipRect(frame.plot());
    layer.setPen(QPen(QColor(255, 255, 255, 200), 1.0, Qt::DashLine));
    for (double level : model_.levels()) layer.drawLine(frame.map(-1.0, level), frame.map(1.0, level));
    layer.setPen(QPen(colours::kVermillion, 2.0, Qt::DashDotLine));
    for (double threshold : model_.thresholds())
      layer.drawLine(frame.map(-1.0, threshold), frame.map(1.0, threshold));
    layer.setPen(QPen(QColor(255, 255, 255, 120), 1.0, Qt::DotLine));
    layer.drawLine(frame.map(0.0, eye.bottom()), frame.map(0.0, eye.top()));
  }));

  painter.setPen(text);
  const QString caption = tr("%1 traces, σ = %2; white dashes: noiseless levels%3")
                              .arg(eye.traces())
                              .arg(model_.sigma(), 0, 'f', 3)
                              .arg(model_.thresholds().empty() ? tr("; no threshold detector for this target")
                                                               : tr("; red: thresholds"));
  painter.drawText(QRectF(0, 0, width(), line * 1.4), Qt::AlignCenter,
                   metrics.elidedText(caption, Qt::ElideRight, width()));
}

}  // namespace vorlund::labwindow
