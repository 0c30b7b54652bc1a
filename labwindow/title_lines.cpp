/*
 * Breaks a title into lines that fit a given width, then measures and paints them. The constructor
 * does all the wrapping with the caller's font metrics and keeps only the lines and the font
 * height, so the painter must use the same font for the text to fit. height() and paint() share
 * the same line pitch, which lets a view reserve the room first and paint into it later.
 */
#include "labwindow/title_lines.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

namespace vorlund::labwindow {

TitleLines::TitleLines(const QStringList& phrases, const QString& separator, const QFontMetricsF& metrics,
                       double width)
    : font_height_(metrics.height()) {
  QString line;
  const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
  for (const QString& phrase : phrases) {
    if (fits(line.isEmpty() ? phrase : line + separator + phrase)) {
      line = line.isEmpty() ? phrase : line + separator + phrase;
      continue;
    }
    if (!line.isEmpty()) lines_ << line;
    // The finished line is stored, so the phrase starts afresh and the separator between the two
    // is dropped.
    line.clear();
    if (fits(phrase)) {
      line = phrase;
      continue;
    }
    // A phrase wider than the whole width goes on at its spaces.
    for (const QString& word : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (fits(line.isEmpty() ? word : line + QLatin1Char(' ') + word)) {
        line = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        continue;
      }
      if (!line.isEmpty()) lines_ << line;
      // The last piece stays open, so a following word or phrase can still join it if there is
      // room.
      line = metrics.elidedText(word, Qt::ElideRight, width);
    }
  }
  if (!line.isEmpty()) lines_ << line;
}

double TitleLines::height() const {
  // Two lines take 1.1 * 2 + 0.2 = 2.4 font heights.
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

QString CoefficientsText(std::span<const double> coefficients) {
  QStringList texts;
  // 2.0 gives "2" and 0.5 gives "0.500".
  for (const double c : coefficients) texts << QString::number(c, 'f', c == std::round(c) ? 0 : 3);
  return texts.join(QStringLiteral(", "));
}

}  // namespace vorlund::labwindow
