/*
 * Draws a BER chart with QPainter from a layout worked out beforehand. PaintBerChart has
 * LayOutBerChart place the parts, then paints back to front: background, grid, closed-form lines,
 * measured points, legend, notes. The drawing helpers change the painter's pen and brush without
 * putting them back, so each sets what it needs and the outer save and restore shields the caller.
 * The layout and the legend both measure with the painter's font, so the font must not change
 * between the two.
 */
#include "labwindow/ber_painting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "labwindow/ber_layout.h"

namespace vorlund::labwindow {

namespace {

// Uses the pen and brush in force, so a caller gets a hollow marker by clearing the brush. `size`
// is a half extent: at 3 the square is 6 across. An index outside 0 to 4 falls through to the
// plus, so no shape number leaves a point undrawn.
void DrawMarker(QPainter& painter, QPointF at, int shape, double size) {
  switch (shape) {
    case 0:
      painter.drawEllipse(at, size, size);
      break;
    case 1:
      painter.drawRect(QRectF(at.x() - size, at.y() - size, 2 * size, 2 * size));
      break;
    case 2: {
      const QPointF triangle[] = {
          {at.x(), at.y() - size * 1.2}, {at.x() - size, at.y() + size}, {at.x() + size, at.y() + size}};
      painter.drawPolygon(triangle, 3);
      break;
    }
    case 3: {
      const QPointF diamond[] = {{at.x(), at.y() - size * 1.3},
                                 {at.x() + size * 1.3, at.y()},
                                 {at.x(), at.y() + size * 1.3},
                                 {at.x() - size * 1.3, at.y()}};
      painter.drawPolygon(diamond, 4);
      break;
    }
    case 4: {
      const QPointF triangle[] = {
          {at.x(), at.y() + size * 1.2}, {at.x() - size, at.y() - size}, {at.x() + size, at.y() - size}};
      painter.drawPolygon(triangle, 3);
      break;
    }
    default: {
      // At size 10 the arms reach 12 from the centre and are 9 wide. The twelve corners go round
      // the outline in order, which lets the plus be filled or left hollow like the other shapes.
      const double arm = size * 1.2;
      const double half = size * 0.45;
      const QPointF plus[] = {
          {at.x() - half, at.y() - arm}, {at.x() + half, at.y() - arm}, {at.x() + half, at.y() - half},
          {at.x() + arm, at.y() - half}, {at.x() + arm, at.y() + half}, {at.x() + half, at.y() + half},
          {at.x() + half, at.y() + arm}, {at.x() - half, at.y() + arm}, {at.x() - half, at.y() + half},
          {at.x() - arm, at.y() + half}, {at.x() - arm, at.y() - half}, {at.x() - half, at.y() - half}};
      painter.drawPolygon(plus, 12);
    }
  }
}

// Widget y grows downwards, so adding `length` moves down. The head lies back from the tip and
// adds nothing to the length: with a head of 2 its rear corners are 3.2 above the tip. It is
// filled with the caller's brush.
void DrawArrowDown(QPainter& painter, QPointF from, double length, double head) {
  const QPointF tip = from + QPointF(0.0, length);
  painter.drawLine(from, tip);
  const QPointF arrow[] = {tip, tip + QPointF(-head, -head * 1.6), tip + QPointF(head, -head * 1.6)};
  painter.drawPolygon(arrow, 3);
}

void DrawLines(QPainter& painter, const BerLayout& layout) {
  painter.setBrush(Qt::NoBrush);
  // A curve is one unbroken run, so a line with gaps comes as several curves that share its colour
  // and style.
  for (const BerLayout::Curve& curve : layout.curves) {
    painter.setPen(QPen(curve.line->colour, 1.5, curve.line->style));
    painter.drawPolyline(curve.points);
  }
}

void DrawMarks(QPainter& painter, const BerLayout& layout) {
  const double size = layout.marker_size;
  for (const BerLayout::Mark& mark : layout.marks) {
    const QColor colour = SeriesColour(mark.series->target_index);
    const double x = mark.at.x();
    painter.setPen(QPen(colour, 1.2));
    if (mark.bound) {
      // Nothing seen: the BER lies below the interval's upper end, so an arrow points down from it.
      painter.setBrush(colour);
      // With the default marker size of 3 the arrow is 12 long and its head 2.1.
      DrawArrowDown(painter, mark.at, size * 2.0 + 6.0, std::max(2.0, size * 0.7));
      // Cleared again after the arrowhead, so the marker of a bound is hollow whether or not its
      // point was cut short.
      painter.setBrush(Qt::NoBrush);
    } else {
      painter.drawLine(QPointF(x, mark.bar_top), QPointF(x, mark.bar_bottom));
      painter.drawLine(QPointF(x - size, mark.bar_top), QPointF(x + size, mark.bar_top));
      painter.drawLine(QPointF(x - size, mark.bar_bottom), QPointF(x + size, mark.bar_bottom));
      // Cut short: the marker stays hollow.
      painter.setBrush(mark.point->partial() ? QBrush(Qt::NoBrush) : QBrush(colour));
    }
    DrawMarker(painter, mark.at, MarkerShape(mark.series->variant), size);
  }
}

void DrawLegend(QPainter& painter, const BerLayout& layout, const QPalette& palette) {
  if (layout.legend_entries.empty()) return;
  const QFontMetricsF metrics(painter.font());
  const double line = metrics.height();
  const QColor text = palette.color(QPalette::Text);
  QColor backing = palette.color(QPalette::Base);
  // Inside the plot the backing is slightly see-through, 225 of 255, so curves under the legend
  // still show faintly.
  backing.setAlpha(layout.legend_outside ? 255 : 225);
  painter.fillRect(layout.legend, backing);
  const double size = std::max(3.0, line * 0.28);
  const int count = static_cast<int>(layout.legend_entries.size());
  // Rounded up, and filled column by column: 5 entries in 2 columns make 3 rows, entries 0 to 2 on
  // the left and 3 and 4 on the right. `legend_columns` must be at least 1.
  const int rows = (count + layout.legend_columns - 1) / layout.legend_columns;
  const double column_width = layout.legend.width() / layout.legend_columns;
  double top = layout.legend.top();
  for (int i = 0; i < count; ++i) {
    const BerLayout::LegendEntry& entry = layout.legend_entries[static_cast<std::size_t>(i)];
    // Wrapped entries differ in height, so `top` is summed down a column and reset at its first
    // entry instead of being worked out from the row number.
    if (i % rows == 0) top = layout.legend.top();
    const int column = i / rows;
    const double left = layout.legend.left() + column_width * column;
    const double y = top + line * 0.8;
    const QPointF sample(left + line * 1.2, y - metrics.ascent() / 3.0);
    switch (entry.sample) {
      case BerLayout::LegendEntry::Sample::kColour:
        painter.fillRect(QRectF(sample - QPointF(line * 0.8, line * 0.25), QSizeF(line * 1.6, line * 0.5)),
                         entry.colour);
        break;
      case BerLayout::LegendEntry::Sample::kMarker:
        painter.setPen(QPen(text, 1.2));
        painter.setBrush(text);
        DrawMarker(painter, sample, entry.shape, size);
        break;
      case BerLayout::LegendEntry::Sample::kLine:
        painter.setPen(QPen(text, 1.5, entry.style));
        painter.drawLine(sample - QPointF(line * 0.8, 0), sample + QPointF(line * 0.8, 0));
        break;
      case BerLayout::LegendEntry::Sample::kBound:
        painter.setPen(QPen(text, 1.2));
        painter.setBrush(text);
        DrawArrowDown(painter, sample - QPointF(0.0, line * 0.35), line * 0.7, 3.0);
        break;
    }
    painter.setPen(text);
    // The samples end 2 line heights in at most, so text starting at 2.6 stays clear of them. The
    // box's top puts the first baseline at `y`, which the sample is centred on too.
    const QRectF room(left + line * 2.6, top + line * 0.8 - metrics.ascent(), column_width - line * 2.6 - 1.0,
                      entry.height + 1.0);
    painter.drawText(room, Qt::TextWordWrap, entry.text);
    top += entry.height;
  }
}

}  // namespace

void PaintBerChart(QPainter& painter, const QRectF& area, const BerChart& chart, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetricsF metrics(painter.font());
  const BerLayout layout = LayOutBerChart(area, chart, metrics);
  const QColor text = palette.color(QPalette::Text);
  painter.fillRect(area, palette.color(QPalette::Base));
  // The frame the layout measured: its plot is layout.plot.
  // A legend beside the plot ends above the caption, which may then run under it; else the caption is cut
  // short to the frame's width rather than run into the legend.
  Axis snr = SnrAxis(chart);
  // With the plot's bottom at 300 and a line height of 15, a legend ending at 315 leaves the
  // caption free and one ending at 316 has it cut short.
  const bool under_legend =
      layout.legend_outside && layout.legend.bottom() <= layout.plot.bottom() + metrics.height();
  if (!under_legend) snr.caption = metrics.elidedText(snr.caption, Qt::ElideRight, layout.frame_area.width());
  PlotFrame frame(layout.frame_area, metrics, snr, BerAxis(layout.ber_floor));
  if (under_legend) frame.setCaptionSpan(area.left(), area.right());
  frame.drawGrid(painter, palette.color(QPalette::Mid), text);
  // The clip keeps bars and arrows that run past the lowest decade off the tick labels. It is
  // lifted before the legend and notes, which may lie outside the plot.
  painter.save();
  painter.setClipRect(frame.plot());
  DrawLines(painter, layout);
  DrawMarks(painter, layout);
  painter.restore();
  DrawLegend(painter, layout, palette);
  painter.setPen(text);
  painter.drawText(layout.notes.adjusted(metrics.height() * kNotesIndentLines, metrics.height() * 0.2, 0, 0),
                   Qt::TextWordWrap, chart.notes.join(QLatin1Char('\n')));
  painter.restore();
}

}  // namespace vorlund::labwindow
