#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/detect/theory.h"
#include "labwindow/ber_chart.h"

namespace vorlund::labwindow {
namespace {

// A PR4 chart from 6 to 18 dB: the threshold detector at every `step_db`, errors falling with SNR until
// none are seen above 15 dB.
BerChart Pr4Chart(double step_db) {
  BerChart chart;
  chart.snr_min = 6.0;
  chart.snr_max = 18.0;
  const std::vector<lab::Variant> variants{{lab::DetectorKind::kThreshold, true},
                                           {lab::DetectorKind::kViterbi, true}};
  for (const lab::Variant& variant : variants) {
    BerSeries series{lab::Pr4(), 0, variant, {}};
    for (double snr = 6.0; snr <= 18.0 + 1e-9; snr += step_db) {
      lab::PointResult point;
      point.snr_db = snr;
      point.variant = variant;
      point.bits = 1'000'000;
      point.bit_errors =
          snr > 15.0 ? 0 : static_cast<std::uint64_t>(1e6 * lab::ThresholdBerExact(lab::Pr4(), snr));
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
      {"a tab on a laptop", QRectF(0, 0, 520, 330), false},
      {"a tile with every view at once", QRectF(0, 0, 600, 300), false},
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
