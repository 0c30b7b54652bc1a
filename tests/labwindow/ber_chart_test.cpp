#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/detect/theory.h"
#include "labwindow/ber_chart.h"
#include "labwindow/ber_layout.h"
#include "labwindow/ber_painting.h"
#include "tests/labwindow/text_recorder.h"

namespace vorlund::labwindow {
namespace {

// A PR4 chart from 6 to 18 dB: the threshold detector at every `step_db`, errors falling with SNR until
// none are seen above 15 dB.
BerChart Pr4Chart(double step_db) {
  BerChart chart;
  chart.snr_min = 6.0;
  chart.snr_max = 18.0;
  const std::vector<lab::Variant> variants{{lab::DetectorKind::kThreshold, lab::Precoder::kTarget},
                                           {lab::DetectorKind::kViterbi, lab::Precoder::kTarget}};
  for (const lab::Variant& variant : variants) {
    BerSeries series{lab::Pr4(), 0, variant, {}};
    for (double snr = 6.0; snr <= 18.0 + 1e-9; snr += step_db) {
      lab::PointResult point;
      point.snr_db = snr;
      point.variant = variant;
      point.bits = 1'000'000;
      point.bit_errors = snr > 15.0 ? 0
                                    : static_cast<std::uint64_t>(
                                          1e6 * lab::ThresholdBerExact(lab::Pr4(), lab::SigmaFromSnrDb(snr)));
      point.event_error_squares = point.bit_errors;  // single-bit events
      point.histogram.events = point.bit_errors;
      point.end = lab::PointEnd::kBitLimit;
      series.points.push_back(point);
    }
    chart.series.push_back(series);
  }
  AddTheory(chart, {lab::Pr4()}, variants);
  return chart;
}

QFont TextFont() {
  QFont font;
  font.setPixelSize(14);
  return font;
}

struct AreaCase {
  const char* what;
  QRectF area;
  bool legend_outside;
};

// Wide or narrow, nothing of the picture leaves its area and the legend covers no point.
TEST(BerChartLayout, EverythingInsideTheAreaAndTheLegendOffThePoints) {
  const AreaCase cases[] = {
      {"an export", QRectF(24, 24, 1152, 752), true},
      {"a tab on a laptop", QRectF(0, 0, 520, 330), true},
      {"a tile with every view at once", QRectF(0, 0, 600, 300), true},
  };
  const BerChart chart = Pr4Chart(1.0);
  const QFontMetricsF metrics(TextFont());
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.what);
    const BerLayout layout = LayOutBerChart(c.area, chart, metrics);
    EXPECT_EQ(layout.legend_outside, c.legend_outside);
    EXPECT_TRUE(c.area.contains(layout.plot));
    EXPECT_TRUE(c.area.contains(layout.legend));
    EXPECT_TRUE(c.area.contains(layout.notes));
    for (const QRectF& label : layout.tick_labels)
      EXPECT_TRUE(c.area.contains(label)) << label.x() << "," << label.y();
    for (const BerLayout::Mark& mark : layout.marks) {
      EXPECT_TRUE(layout.plot.contains(mark.at)) << mark.point->snr_db;
      EXPECT_FALSE(layout.legend.contains(mark.at))
          << "legend over the point at " << mark.point->snr_db << " dB";
    }
    if (c.legend_outside) {
      EXPECT_FALSE(layout.legend.intersects(layout.plot));
    }
  }
}

// Four variants of PR4 from 6 to 18 dB whose points fill every corner of the plot: the threshold and
// Viterbi detectors falling with SNR (bounds above 15 dB), a mismatched precoder stuck near 0.25, and a
// long run stuck near 5e-8.
BerChart CrowdedChart() {
  BerChart chart = Pr4Chart(1.0);
  const struct {
    lab::Variant variant;
    std::uint64_t bits;
    std::uint64_t errors;
  } flats[] = {{{lab::DetectorKind::kThreshold, lab::Precoder::kNrzi}, 1'000'000, 250'000},
               {{lab::DetectorKind::kViterbi, lab::Precoder::kNrzi}, 100'000'000, 5}};
  std::vector<lab::Variant> variants;
  for (const BerSeries& series : chart.series) variants.push_back(series.variant);
  for (const auto& flat : flats) {
    BerSeries series{lab::Pr4(), 0, flat.variant, {}};
    for (double snr = 6.0; snr <= 18.0 + 1e-9; snr += 1.0) {
      lab::PointResult point;
      point.snr_db = snr;
      point.variant = flat.variant;
      point.bits = flat.bits;
      point.bit_errors = flat.errors;
      point.event_error_squares = flat.errors;
      point.histogram.events = flat.errors;
      point.end = lab::PointEnd::kBitLimit;
      series.points.push_back(point);
    }
    chart.series.push_back(series);
    variants.push_back(flat.variant);
  }
  chart.lines.clear();
  chart.notes.clear();
  AddTheory(chart, {lab::Pr4()}, variants);
  return chart;
}

// Whether anything drawn for a mark (its marker, its interval's bar, its bound's arrow) reaches into `box`.
bool MarkMeets(const BerLayout::Mark& mark, double size, const QRectF& box) {
  const double reach = size * 1.3;
  if (box.intersects(QRectF(mark.at - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)))) return true;
  const QRectF stroke =
      mark.bound ? QRectF(mark.at.x() - reach, mark.at.y(), 2 * reach, 2 * size + 6)
                 : QRectF(mark.at.x() - size, mark.bar_top, 2 * size, mark.bar_bottom - mark.bar_top);
  return box.intersects(stroke.adjusted(-0.5, -0.5, 0.5, 0.5));
}

// Whether a drawn line passes through `box`, walked a quarter pixel at a time.
bool LineMeets(const QPolygonF& line, const QRectF& box) {
  for (qsizetype i = 1; i < line.size(); ++i) {
    const QLineF segment(line[i - 1], line[i]);
    const int steps = std::max(1, static_cast<int>(segment.length() * 4.0));
    for (int s = 0; s <= steps; ++s)
      if (box.contains(segment.pointAt(static_cast<double>(s) / steps))) return true;
  }
  return false;
}

struct CrowdedCase {
  const char* what;
  QRectF area;
  int pixels;               // the font's size
  QSizeF least_plot_lines;  // the plot's size it keeps at the least, in lines
};

// Where every corner of the plot holds data, the legend leaves the plot rather than hide any of it, and
// stays inside the picture with the plot as large as the room allows.
TEST(BerChartLayout, LegendCoversNoDataWhenEveryCornerHoldsSome) {
  const CrowdedCase cases[] = {
      {"the tile of every view at once at 1280 x 800", QRectF(0, 0, 505, 282), 12, {8, 5}},
      {"a tab on a laptop", QRectF(0, 0, 520, 330), 14, {8, 5}},
      // Too low for the legend under the plot or beside it: it stands beside the notes too, and the plot
      // shrinks.
      {"the tab at 800 x 600", QRectF(0, 0, 622, 180), 12, {8, 4}},
      {"the tab at 800 x 600 with a taller row of settings", QRectF(0, 0, 457, 200), 12, {8, 4}},
      {"an export", QRectF(24, 24, 1152, 752), 14, {8, 5}},
  };
  const BerChart chart = CrowdedChart();
  for (const CrowdedCase& c : cases) {
    SCOPED_TRACE(c.what);
    QFont font;
    font.setPixelSize(c.pixels);
    const QFontMetricsF metrics(font);
    const BerLayout layout = LayOutBerChart(c.area, chart, metrics);
    ASSERT_FALSE(layout.legend_entries.empty());
    ASSERT_FALSE(layout.curves.empty());
    EXPECT_TRUE(c.area.contains(layout.legend));
    EXPECT_TRUE(c.area.contains(layout.plot));
    EXPECT_FALSE(layout.legend.intersects(layout.notes));
    for (const QRectF& label : layout.tick_labels) EXPECT_FALSE(layout.legend.intersects(label));
    for (const BerLayout::Mark& mark : layout.marks)
      EXPECT_FALSE(MarkMeets(mark, layout.marker_size, layout.legend))
          << "legend over the point at " << mark.point->snr_db << " dB, BER " << mark.point->ber();
    for (const BerLayout::Curve& curve : layout.curves)
      EXPECT_FALSE(LineMeets(curve.points, layout.legend.intersected(layout.plot)))
          << "legend over the line " << curve.line->label.toStdString();
    EXPECT_GE(layout.plot.height(), metrics.height() * c.least_plot_lines.height());
    EXPECT_GE(layout.plot.width(), metrics.height() * c.least_plot_lines.width());

    // Painted, every text stays whole inside the area and clear of every other.
    TextRecorder recorder(QSize(static_cast<int>(c.area.right()) + 1, static_cast<int>(c.area.bottom()) + 1));
    QPainter painter(&recorder);
    painter.setFont(font);
    PaintBerChart(painter, c.area, chart, QPalette());
    painter.end();
    const std::vector<TextRecorder::Text> texts = recorder.texts();
    ASSERT_FALSE(texts.empty());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_TRUE(c.area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(texts[i].rect))
          << "\"" << texts[i].text.toStdString() << "\" leaves the picture";
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        const QRectF both = texts[i].rect.intersected(texts[j].rect);
        EXPECT_FALSE(both.width() > 0.5 && both.height() > 0.5)
            << "\"" << texts[i].text.toStdString() << "\" runs into \"" << texts[j].text.toStdString()
            << "\"";
      }
    }
  }
}

// In a narrow picture where a corner of the plot is free, the legend stands there rather than narrow the
// plot.
TEST(BerChartLayout, LegendInAFreeCorner) {
  BerChart chart = Pr4Chart(1.0);
  for (BerSeries& series : chart.series)
    series.points.erase(std::remove_if(series.points.begin(), series.points.end(),
                                       [](const lab::PointResult& point) { return point.snr_db > 9.5; }),
                        series.points.end());
  chart.lines.clear();
  const BerLayout layout = LayOutBerChart(QRectF(0, 0, 300, 434), chart, QFontMetricsF(TextFont()));
  EXPECT_FALSE(layout.legend_outside);
  EXPECT_TRUE(layout.plot.contains(layout.legend));
  for (const BerLayout::Mark& mark : layout.marks)
    EXPECT_FALSE(MarkMeets(mark, layout.marker_size, layout.legend)) << mark.point->snr_db;
}

// A point without errors is an upper bound: its marker sits at the interval's upper end, inside the plot,
// not on a floor; points with errors sit at their BER.
TEST(BerChartLayout, ZeroErrorPointIsDrawnAsAnUpperBound) {
  const BerChart chart = Pr4Chart(1.0);
  const BerLayout layout = LayOutBerChart(QRectF(0, 0, 900, 500), chart, QFontMetricsF(TextFont()));
  int bounds = 0;
  for (const BerLayout::Mark& mark : layout.marks) {
    EXPECT_EQ(mark.bound, mark.point->bit_errors == 0);
    if (!mark.bound) continue;
    ++bounds;
    EXPECT_DOUBLE_EQ(mark.at.y(), mark.bar_top);
    EXPECT_LT(mark.at.y(), layout.plot.bottom() - 10.0) << "the bound sits on the plot's floor";
  }
  EXPECT_GT(bounds, 0);
  EXPECT_LT(layout.ber_floor, 3.7e-6);  // below every bound (3 / 10^6 bits, roughly)
}

// At 0.1 dB steps neighbouring markers of a series do not run into one another.
TEST(BerChartLayout, MarkersShrinkToTheirSpacing) {
  const BerChart chart = Pr4Chart(0.1);
  const BerLayout layout = LayOutBerChart(QRectF(0, 0, 900, 500), chart, QFontMetricsF(TextFont()));
  const double spacing = layout.plot.width() * 0.1 / 12.0;
  EXPECT_LE(2.0 * layout.marker_size, spacing);
  EXPECT_GE(layout.marker_size, 2.0);
}

}  // namespace
}  // namespace vorlund::labwindow
