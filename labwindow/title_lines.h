#pragma once

#include <QStringList>

#include <span>

class QFontMetricsF;
class QPainter;
class QRectF;

namespace vorlund::labwindow {

// A picture's title: its phrases packed onto as few lines as the width allows, so a narrow view wraps
// its title instead of cutting it. A phrase wider than the whole width breaks at its spaces; only a word
// wider than that is elided, the last resort.
class TitleLines {
 public:
  TitleLines(const QStringList& phrases, const QString& separator, const QFontMetricsF& metrics,
             double width);

  const QStringList& lines() const { return lines_; }
  // The height the lines take, a little room under the last included, in multiples of the line spacing
  // the views use for their titles.
  double height() const;
  // Paints the lines from the top of `area`, each aligned as `horizontal` says.
  void paint(QPainter& painter, const QRectF& area, Qt::Alignment horizontal) const;

  static constexpr double kLineHeight = 1.1;  // in font heights

 private:
  QStringList lines_;
  double font_height_;
};

// A designed target's coefficients for a title: whole numbers as they are, others to three decimals, where
// the exact ones run to seventeen digits each.
QString CoefficientsText(std::span<const double> coefficients);

}  // namespace vorlund::labwindow
