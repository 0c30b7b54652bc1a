#pragma once

#include <QRectF>

#include "labwindow/ber_chart.h"

class QPainter;
class QPalette;

namespace vorlund::labwindow {

// Log-scale BER against SNR: points with their 95 % Clopper-Pearson bars, points without errors as upper
// bounds, the closed-form lines, a legend by colour (target), marker (detector) and line style (closed
// form), and the distance notes wrapped under the plot.
void PaintBerChart(QPainter& painter, const QRectF& area, const BerChart& chart, const QPalette& palette);

}  // namespace vorlund::labwindow
