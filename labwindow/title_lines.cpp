#include "labwindow/title_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

namespace vorlund::labwindow {

TitleLines::TitleLines(const QStringList& phrases, const QString& separator, const QFontMetricsF& metrics,
                       double width)
    : font_height_(metrics.height()) {
  QString line;
  for (const QString& phrase : phrases) {
    const QString longer = line.isEmpty() ? phrase : line + separator + phrase;
    if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
      line = longer;
      continue;
    }
    lines_ << metrics.elidedText(line, Qt::ElideRight, width);
    line = phrase;
  }
  if (!line.isEmpty()) lines_ << metrics.elidedText(line, Qt::ElideRight, width);
}

double TitleLines::height() const {
  return font_height_ * (kLineHeight * static_cast<double>(lines_.size()) + 0.2);
}

void TitleLines::paint(QPainter& painter, const QRectF& area, Qt::Alignment horizontal) const {
  double top = area.top();
  for (const QString& line : lines_) {
    painter.drawText(QRectF(area.left(), top, area.width(), font_height_ * kLineHeight),
                     static_cast<int>(horizontal | Qt::AlignVCenter), line);
    top += font_height_ * kLineHeight;
  }
}

}  // namespace vorlund::labwindow
