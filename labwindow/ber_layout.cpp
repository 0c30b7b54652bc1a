#include "labwindow/ber_layout.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QObject>

#include <algorithm>
#include <cmath>

namespace vorlund::labwindow {
namespace {

constexpr double kDefaultFloor = 1e-9;
constexpr double kLowestFloor = 1e-15;

// The lowest decade the picture needs: one below the lowest measured point, interval end or bound.
double BerFloor(const BerChart& chart) {
  double lowest = 1.0;
  bool any = false;
  for (const BerSeries& series : chart.series) {
    for (const lab::PointResult& point : series.points) {
      const lab::Interval ci = point.confidence();
      const double low = point.bit_errors > 0 ? (ci.lower > 0.0 ? ci.lower : point.ber()) : ci.upper;
      if (low > 0.0) lowest = std::min(lowest, low);
      any = true;
    }
  }
  if (!any) return kDefaultFloor;
  return DecadeBelow(lowest, kLowestFloor);
}

std::vector<BerLayout::LegendEntry> LegendEntries(const BerChart& chart) {
  using Entry = BerLayout::LegendEntry;
  std::vector<Entry> entries;
  for (std::size_t t = 0; t < chart.targets.size(); ++t)
    entries.push_back({Entry::Sample::kColour, QString::fromStdString(chart.targets[t].name), SeriesColour(t),
                       0, Qt::SolidLine});
  std::vector<lab::Variant> variants;
  bool bound = false;
  for (const BerSeries& series : chart.series) {
    if (std::find(variants.begin(), variants.end(), series.variant) == variants.end()) {
      variants.push_back(series.variant);
      entries.push_back({Entry::Sample::kMarker,
                         VariantLabel(series.variant),
                         {},
                         MarkerShape(series.variant),
                         Qt::SolidLine});
    }
    for (const lab::PointResult& point : series.points) bound = bound || point.bit_errors == 0;
  }
  QStringList kinds;
  for (const BerLine& line : chart.lines) {
    if (kinds.contains(line.kind)) continue;
    kinds << line.kind;
    entries.push_back({Entry::Sample::kLine, line.kind, {}, 0, line.style});
  }
  if (bound)
    entries.push_back(
        {Entry::Sample::kBound, QObject::tr("no errors: 95 % upper bound"), {}, 0, Qt::SolidLine});
  return entries;
}

}  // namespace

// A little room past the range's ends, so the first and last points and their arrows are not cut in half.
Axis SnrAxis(const BerChart& chart) {
  const double pad = 0.03 * std::max(chart.snr_max - chart.snr_min, 0.1);
  return Axis{chart.snr_min - pad, chart.snr_max + pad, false,
              QObject::tr("SNR (dB), %1: %2, σ per sample")
                  .arg(QString::fromUtf8(lab::SnrDefinitionName(chart.snr_definition)),
                       QString::fromUtf8(lab::SnrDefinitionFormula(chart.snr_definition)))};
}

Axis BerAxis(double floor) {
  return Axis{floor, 1.0, true, QObject::tr("bit error rate")};
}

namespace {

// Everything a mark draws: its marker, and its interval's bar or its bound's arrow.
QRectF MarkExtent(const BerLayout::Mark& mark, double size) {
  const double reach = size * 1.3 + 1.0;  // the diamond's, the widest marker, and the pen
  QRectF extent(mark.at - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
  if (mark.bound) return extent.united(QRectF(mark.at.x() - reach, mark.at.y(), 2 * reach, size * 2.0 + 7.0));
  return extent.united(QRectF(mark.at.x() - size - 1.0, mark.bar_top - 1.0, 2 * size + 2.0,
                              mark.bar_bottom - mark.bar_top + 2.0));
}

bool SegmentMeetsBox(const QLineF& segment, const QRectF& box) {
  if (box.contains(segment.p1()) || box.contains(segment.p2())) return true;
  const QLineF edges[] = {{box.topLeft(), box.topRight()},
                          {box.topRight(), box.bottomRight()},
                          {box.bottomRight(), box.bottomLeft()},
                          {box.bottomLeft(), box.topLeft()}};
  for (const QLineF& edge : edges)
    if (segment.intersects(edge, nullptr) == QLineF::BoundedIntersection) return true;
  return false;
}

// How many drawn samples (marks and line segments) `box` would cover: a legend inside the plot goes where
// this is nothing.
int Covered(const BerLayout& layout, const QRectF& box) {
  int covered = 0;
  for (const BerLayout::Mark& mark : layout.marks)
    covered += MarkExtent(mark, layout.marker_size).intersects(box) ? 4 : 0;
  for (const BerLayout::Curve& curve : layout.curves)
    for (qsizetype i = 1; i < curve.points.size(); ++i)
      covered += SegmentMeetsBox(QLineF(curve.points[i - 1], curve.points[i]), box) ? 1 : 0;
  return covered;
}

// The plot, its marks and its lines in `frame_area`.
void PlaceFrame(BerLayout& layout, const QRectF& frame_area, const BerChart& chart,
                const QFontMetricsF& metrics) {
  const PlotFrame frame(frame_area, metrics, SnrAxis(chart), BerAxis(layout.ber_floor));
  layout.frame_area = frame_area;
  layout.plot = frame.plot();
  layout.tick_labels = frame.labelBoxes(metrics);

  // Markers shrink where points crowd, as at 0.1 dB steps, but stay visible.
  const double span_db = std::max(chart.snr_max - chart.snr_min, 0.1);
  double step_db = span_db;
  for (const BerSeries& series : chart.series)
    for (std::size_t i = 1; i < series.points.size(); ++i)
      step_db =
          std::min(step_db, std::max(std::abs(series.points[i].snr_db - series.points[i - 1].snr_db), 0.01));
  layout.marker_size =
      std::clamp(0.3 * layout.plot.width() * step_db / span_db, 2.0, std::max(2.0, metrics.height() * 0.3));
  layout.marks.clear();
  for (const BerSeries& series : chart.series) {
    for (const lab::PointResult& point : series.points) {
      const lab::Interval ci = point.confidence();
      BerLayout::Mark mark;
      mark.series = &series;
      mark.point = &point;
      mark.bound = point.bit_errors == 0;
      mark.at = frame.map(point.snr_db, mark.bound ? ci.upper : point.ber());
      mark.bar_top = frame.mapY(ci.upper);
      mark.bar_bottom = frame.mapY(std::max(ci.lower, layout.ber_floor));
      layout.marks.push_back(mark);
    }
  }
  // A line is broken where it falls far below the floor, and clipped to the plot where it is drawn.
  layout.curves.clear();
  for (const BerLine& line : chart.lines) {
    BerLayout::Curve curve{&line, {}};
    for (const QPointF& v : line.values) {
      if (!(v.y() > layout.ber_floor * 1e-2)) {
        if (!curve.points.isEmpty()) layout.curves.push_back(std::move(curve));
        curve = BerLayout::Curve{&line, {}};
        continue;
      }
      curve.points << frame.map(v.x(), std::min(v.y(), 1.0));
    }
    if (!curve.points.isEmpty()) layout.curves.push_back(std::move(curve));
  }
}

constexpr double kNarrowestPlotShare = 0.5;     // of the width, for a legend beside the plot
constexpr double kLowestFrameLines = 10.0;      // a frame's height with a legend under it
constexpr double kNarrowestLegendLines = 11.0;  // the width a wrapped legend's text keeps, in lines

double NotesHeight(const QString& notes, double width, const QFontMetricsF& metrics) {
  const double line = metrics.height();
  return metrics.boundingRect(QRectF(0, 0, width - line * kNotesIndentLines, 1e6), Qt::TextWordWrap, notes)
             .height() +
         line * 0.4;
}

}  // namespace

namespace {

// The legend's places around the plot, each laying the chart out anew in `layout`: beside it, under it,
// in a corner of it, and for a cramped picture whichever of them leaves the plot largest.
class LegendPlaces {
 public:
  LegendPlaces(BerLayout& layout, const QRectF& area, const BerChart& chart, const QFontMetricsF& metrics)
      : layout_(layout),
        area_(area),
        chart_(chart),
        metrics_(metrics),
        line_(metrics.height()),
        notes_(chart.notes.join(QLatin1Char('\n'))) {
    const double notes_height = notes_.isEmpty() ? 0.0 : NotesHeight(notes_, area.width(), metrics);
    layout_.notes = QRectF(area.left(), area.bottom() - notes_height, area.width(), notes_height);
    above_notes_ = area.adjusted(0, 0, 0, -notes_height);
    for (const BerLayout::LegendEntry& entry : layout_.legend_entries)
      legend_width_ = std::max(legend_width_, metrics.horizontalAdvance(entry.text));
    legend_width_ = std::min(legend_width_ + sample_width_, area.width());
    entries_ = static_cast<int>(layout_.legend_entries.size());
    legend_height_ = line_ * (entries_ + 0.6);
    for (BerLayout::LegendEntry& entry : layout_.legend_entries) entry.height = line_;
    if (legend_width_ > 0.0)
      columns_ = static_cast<int>(
          std::clamp(above_notes_.width() / legend_width_, 1.0, static_cast<double>(std::max(entries_, 1))));
    const int rows = (entries_ + columns_ - 1) / columns_;
    below_height_ = line_ * (rows + 0.6);
    narrow_ = std::min(legend_width_, area.width() * (1.0 - kNarrowestPlotShare) - gap_);
  }

  BerLayout Place() {
    if (layout_.legend_entries.empty()) {
      PlaceFrame(layout_, above_notes_, chart_, metrics_);
      return layout_;
    }
    // Beside the plot where it stays wide; else in a corner of the plot that holds no data; else beside a
    // narrower plot or under a lower one, as long as the plot stays readable.
    if (above_notes_.width() - legend_width_ >= 0.6 * area_.width()) return Beside(legend_width_);
    if (InFreeCorner()) return layout_;
    // Beside, its entries wrapped where they must, if that leaves half the width and wraps them no
    // narrower than a short phrase.
    const bool narrow_fits =
        narrow_ > sample_width_ + line_ && ColumnHeight(narrow_) <= above_notes_.height() - line_ * 0.6;
    if (narrow_ - sample_width_ >= line_ * kNarrowestLegendLines && narrow_fits) return Beside(narrow_);
    if (above_notes_.height() - below_height_ >= line_ * kLowestFrameLines) return Below();
    return Cramped(narrow_fits);
  }

 private:
  double EntryHeight(const QString& text, double width) const {
    return std::max(
        line_,
        metrics_.boundingRect(QRectF(0, 0, width - sample_width_, 1e6), Qt::TextWordWrap, text).height());
  }

  // The legend's height with its entries wrapped to `width`.
  double ColumnHeight(double width) const {
    double height = line_ * 0.6;
    for (const BerLayout::LegendEntry& entry : layout_.legend_entries)
      height += EntryHeight(entry.text, width);
    return height;
  }

  BerLayout Beside(double width, bool from_top = false) {
    double height = line_ * 0.6;
    for (BerLayout::LegendEntry& entry : layout_.legend_entries) {
      entry.height = EntryHeight(entry.text, width);
      height += entry.height;
    }
    PlaceFrame(layout_, above_notes_.adjusted(0, 0, -width - gap_, 0), chart_, metrics_);
    layout_.legend = QRectF(layout_.frame_area.right() + gap_,
                            from_top ? above_notes_.top() : layout_.plot.top(), width, height);
    layout_.legend_outside = true;
    return layout_;
  }

  // Under the plot in as many columns as the width holds.
  BerLayout Below() {
    for (BerLayout::LegendEntry& entry : layout_.legend_entries) entry.height = line_;
    PlaceFrame(layout_, above_notes_.adjusted(0, 0, 0, -below_height_), chart_, metrics_);
    const double width = columns_ * legend_width_;
    layout_.legend =
        QRectF(layout_.plot.center().x() - width / 2.0, layout_.frame_area.bottom(), width, below_height_);
    layout_.legend.moveLeft(
        std::clamp(layout_.legend.left(), above_notes_.left(), above_notes_.right() - width));
    layout_.legend_outside = true;
    layout_.legend_columns = columns_;
    return layout_;
  }

  bool InFreeCorner() {
    PlaceFrame(layout_, above_notes_, chart_, metrics_);
    const QRectF inset = layout_.plot.adjusted(line_ * 0.4, line_ * 0.4, -line_ * 0.4, -line_ * 0.4);
    const double w = legend_width_;
    const double h = legend_height_;
    const QRectF corners[] = {
        QRectF(inset.right() - w, inset.top(), w, h),         // upper right
        QRectF(inset.left(), inset.bottom() - h, w, h),       // lower left
        QRectF(inset.right() - w, inset.bottom() - h, w, h),  // lower right
        QRectF(inset.left(), inset.top(), w, h),              // upper left
    };
    for (const QRectF& corner : corners) {
      if (layout_.plot.contains(corner) && Covered(layout_, corner) == 0) {
        layout_.legend = corner;
        return true;
      }
    }
    return false;
  }

  // The plot's own area, as a frame's margins take much of a small one.
  double Room(const QRectF& frame_area) const {
    const QRectF plot = PlotFrame(frame_area, metrics_, SnrAxis(chart_), BerAxis(layout_.ber_floor)).plot();
    return plot.width() * plot.height();
  }

  // The frame's area left of a legend column `width` wide down the whole height, the notes wrapped there.
  QRectF LeftOf(double width) const {
    const double left_width = area_.width() - width - gap_;
    return area_.adjusted(0, 0, -width - gap_,
                          notes_.isEmpty() ? 0.0 : -NotesHeight(notes_, left_width, metrics_));
  }

  // Cramped everywhere: the legend still hides no data, and takes the place that leaves the plot largest.
  BerLayout Cramped(bool narrow_fits) {
    double most = Room(above_notes_.adjusted(0, 0, 0, -below_height_));
    double aside = 0.0;  // beside at this width, or under where no width leaves more room
    if (narrow_fits && Room(above_notes_.adjusted(0, 0, -narrow_ - gap_, 0)) > most) {
      most = Room(above_notes_.adjusted(0, 0, -narrow_ - gap_, 0));
      aside = narrow_;
    }
    // Unwrapped, it may start at the top of the area rather than the plot's.
    if (legend_height_ <= above_notes_.height() &&
        Room(above_notes_.adjusted(0, 0, -legend_width_ - gap_, 0)) > most)
      return Beside(legend_width_, true);
    // Else a column down the whole height, beside the notes too, which wrap in the width left of it.
    double column = 0.0;
    for (const double width : {narrow_, legend_width_}) {
      if (width <= sample_width_ + line_ || ColumnHeight(width) > area_.height() ||
          Room(LeftOf(width)) <= most)
        continue;
      most = Room(LeftOf(width));
      column = width;
    }
    if (column > 0.0) {
      Beside(column);  // the entries' heights and the legend's size
      const QRectF left = LeftOf(column);
      PlaceFrame(layout_, left, chart_, metrics_);
      layout_.notes = QRectF(area_.left(), left.bottom(), left.width(), area_.bottom() - left.bottom());
      layout_.legend.moveTopLeft(QPointF(left.right() + gap_, area_.top()));
      return layout_;
    }
    return aside > 0.0 ? Beside(aside) : Below();
  }

  BerLayout& layout_;
  const QRectF area_;
  const BerChart& chart_;
  const QFontMetricsF& metrics_;
  const double line_;
  const QString notes_;
  const double sample_width_ = line_ * 3.2;
  const double gap_ = line_ * 0.5;
  QRectF above_notes_;
  double legend_width_ = 0.0;
  double legend_height_ = 0.0;
  int entries_ = 0;
  int columns_ = 1;
  double below_height_ = 0.0;
  double narrow_ = 0.0;
};

}  // namespace

BerLayout LayOutBerChart(const QRectF& area, const BerChart& chart, const QFontMetricsF& metrics) {
  BerLayout layout;
  layout.area = area;
  layout.ber_floor = BerFloor(chart);
  layout.legend_entries = LegendEntries(chart);
  return LegendPlaces(layout, area, chart, metrics).Place();
}

}  // namespace vorlund::labwindow
