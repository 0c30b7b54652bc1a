/*
 * Paints the eye diagram as a stack: labels and colour scale at the bottom, the density image over
 * them, then the grid, levels and thresholds, and finally the title. The first and third parts go
 * through layer caches keyed by the values they show, while the density image and title are drawn
 * at each paint. The marks have to follow the density image, which fills the whole plot area and
 * would hide them.
 */
#include "labwindow/eye_view.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <vector>

#include "labengine/lab/lab_model.h"
#include "labengine/pictures/eye_density.h"
#include "labwindow/eye_image.h"
#include "labwindow/plot_frame.h"
#include "labwindow/title_lines.h"

namespace vorlund::labwindow {

EyeView::EyeView(LabFrame frame, QWidget* parent) : PictureView(std::move(frame), parent) {
  setAccessibleName(tr("Eye diagram"));
  setAccessibleDescription(tr("Density of the noisy readback folded over two bit periods"));
}

void EyeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const lab::LabPictures& p = pictures();
  const lab::EyeDensity& eye = p.eye;
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QColor text = palette().color(QPalette::Text);
  const double scale_width = metrics.horizontalAdvance(QStringLiteral("100000")) + line * 1.6;
  const TitleLines title(
      {tr("%1 traces").arg(eye.traces()), tr("σ = %1").arg(p.block.sigma, 0, 'f', 3),
       p.head_channel() ? tr("noise and jitter through the equalizer") : tr("band-limited noise"),
       tr("white dashes: noiseless levels"),
       p.thresholds.empty() ? tr("no threshold detector here") : tr("red: thresholds")},
      QStringLiteral("; "), metrics, width());
  // The title is laid out first because its height, which grows when it wraps, decides where the
  // plot begins. That is why the plot's top is part of the key below.
  const PlotFrame frame(QRectF(rect()).adjusted(0, title.height(), -scale_width, 0), metrics,
                        Axis{-1.0, 1.0, false, tr("time from the sampling instant (bit periods)")},
                        Axis{eye.bottom(), eye.top(), false, tr("value")});
  // Whatever the cached layers draw from the pictures must be represented in this key, or a change
  // to it could leave an old layer on screen.
  const StillKey still{p.levels, p.thresholds, eye.top(), eye.bottom(), eye.maxHits(), frame.plot().top()};
  painter.drawImage(QPointF(0.0, 0.0), under_.layer(*this, painter, still, true, [&](QPainter& layer) {
    frame.drawLabels(layer, text);
    drawScale(
        layer,
        QRectF(frame.plot().right() + line * 0.6, frame.plot().top(), line * 0.8, frame.plot().height()),
        eye.maxHits());
  }));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The image is stretched over the plot whatever its size in cells. The qualified call is needed
  // because the local plot frame hides the inherited frame().
  painter.drawImage(frame.plot(), PictureView::frame().eye_image);
  StillKey marks = still;
  marks.most = 0;  // the marks do not change with the density's counts
  painter.drawImage(QPointF(0.0, 0.0), over_.layer(*this, painter, marks, false,
                                                   [&](QPainter& layer) { drawMarks(layer, frame); }));

  painter.setPen(text);
  title.paint(painter, QRectF(0, 0, width(), title.height()), Qt::AlignHCenter);
}

// The colour ramp on the same log scale as the cells, from one hit at the bottom to the most at the top.
void EyeView::drawScale(QPainter& painter, const QRectF& bar, std::uint32_t most) const {
  static const QVector<QRgb> table = EyeColourTable();
  QImage ramp(1, 255, QImage::Format_RGB32);
  // Row 0 is the top of an image, so it takes index 255 and the last row takes index 1. Index 0 is
  // left out, as it stands for no hits.
  for (int i = 0; i < 255; ++i) ramp.setPixel(0, i, table[255 - i]);
  painter.drawImage(bar, ramp);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawRect(bar);
  const QFontMetricsF metrics(painter.font());
  const double x = bar.right() + metrics.height() * 0.3;
  // An eye without hits is labelled 1 here, since a log scale starting at one hit can't end at 0.
  painter.drawText(QPointF(x, bar.top() + metrics.ascent()),
                   QString::number(std::max<std::uint32_t>(most, 1)));
  painter.drawText(QPointF(x, bar.bottom()), QStringLiteral("1"));
  painter.save();
  // After the quarter turn the text runs downwards, so starting half its length above the bar's
  // centre puts it in the middle.
  painter.translate(x + metrics.ascent() * 0.2,
                    bar.center().y() - metrics.horizontalAdvance(tr("hits (log)")) / 2.0);
  painter.rotate(90.0);
  painter.drawText(QPointF(0.0, 0.0), tr("hits (log)"));
  painter.restore();
}

void EyeView::drawMarks(QPainter& painter, const PlotFrame& frame) const {
  const lab::LabPictures& p = pictures();
  const QColor text = palette().color(QPalette::Text);
  // The grid is mostly transparent so that the density shows through it.
  frame.drawGridLines(painter, QColor(255, 255, 255, 40), text);
  painter.setRenderHint(QPainter::Antialiasing);
  // Clipping cuts off levels and thresholds outside the value axis, which would otherwise be drawn
  // across the labels or title.
  painter.setClipRect(frame.plot());
  painter.setPen(QPen(QColor(255, 255, 255, 200), 1.0, Qt::DashLine));
  for (double level : p.levels) painter.drawLine(frame.map(-1.0, level), frame.map(1.0, level));
  painter.setPen(QPen(colours::kVermillion, 2.0, Qt::DashDotLine));
  for (double threshold : p.thresholds)
    painter.drawLine(frame.map(-1.0, threshold), frame.map(1.0, threshold));
}

}  // namespace vorlund::labwindow
