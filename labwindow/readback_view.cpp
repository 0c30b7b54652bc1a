#include "labwindow/readback_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <algorithm>
#include <cmath>

#include "labwindow/plot_frame.h"
#include "labwindow/title_lines.h"

namespace vorlund::labwindow {
namespace {

constexpr double kRowHeight = 1.3;          // lines per row of bits
constexpr int kRows = 3;                    // data, threshold, Viterbi
constexpr double kRowsGapLines = 0.4;       // between the x axis's caption and the first row
constexpr double kLabelSpacingLines = 1.2;  // between the y axis's labels, at the least

double RowsHeight(double line) {
  return line * (kRowHeight * kRows + kRowsGapLines);
}

// A y step that labels the noiseless levels where they share a spacing through zero (0 and ±2 for PR4):
// that spacing, doubled until labels stand `least` apart. Zero where the levels share none.
double LevelStep(const std::vector<double>& levels, double least) {
  double spacing = 0.0;
  for (std::size_t i = 1; i < levels.size(); ++i) {
    const double gap = levels[i] - levels[i - 1];
    if (gap > 1e-9 && (spacing == 0.0 || gap < spacing)) spacing = gap;
  }
  if (spacing == 0.0) return 0.0;
  for (const double level : levels)
    if (std::abs(level / spacing - std::round(level / spacing)) > 1e-6) return 0.0;
  double step = spacing;
  while (step < least) step *= 2.0;
  return step;
}

QPainterPath WavePath(const PlotFrame& frame, const std::vector<double>& wave, int points_per_bit) {
  QPainterPath path;
  for (std::size_t j = 0; j < wave.size(); ++j) {
    const QPointF p = frame.map(static_cast<double>(j) / points_per_bit, wave[j]);
    if (j == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  return path;
}

int WrongBits(const std::vector<std::uint8_t>& truth, const std::vector<std::uint8_t>& decided) {
  int wrong = 0;
  for (std::size_t k = 0; k < std::min(truth.size(), decided.size()); ++k) wrong += truth[k] != decided[k];
  return wrong;
}

}  // namespace

ReadbackView::ReadbackView(LabFrame frame, QWidget* parent) : PictureView(std::move(frame), parent) {
  setAccessibleName(tr("Readback"));
  setAccessibleDescription(tr("Noiseless and noisy readback of the block with its data bits and decisions"));
}

PlotFrame ReadbackView::plotFrame() const {
  const lab::LabPictures& p = pictures();
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const double span = static_cast<double>(p.block.data.size()) + p.target().memory();
  // The legend's lines sit above the plot, where no wave runs under them; the rows' captions at the left
  // of their bits.
  QFont bold = font();
  bold.setBold(true);
  const double captions = QFontMetricsF(bold).horizontalAdvance(rowCaption(1)) + line * 0.9;
  const QRectF area = QRectF(rect()).adjusted(0, legend(width() - line * 0.6).height(), 0, -RowsHeight(line));
  const Axis x{-0.5, span - 0.5, false, tr("time (bit periods)")};
  Axis y{p.readback_range.bottom, p.readback_range.top, false, tr("value")};
  PlotFrame frame(area, metrics, x, y, captions);
  // A short plot labels so few values that the sample levels go unnamed: it labels their spacing instead.
  const std::vector<double> ticks = frame.yTicks(metrics);
  const bool every_level = std::all_of(p.levels.begin(), p.levels.end(), [&](double level) {
    return std::any_of(ticks.begin(), ticks.end(),
                       [level](double tick) { return std::abs(tick - level) < 1e-9; });
  });
  if (every_level) return frame;
  y.step = LevelStep(p.levels, line * kLabelSpacingLines * (y.max - y.min) / frame.plot().height());
  if (y.step == 0.0) return frame;
  return {area, metrics, x, y, captions};
}

void ReadbackView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double line = QFontMetricsF(font()).height();
  const TitleLines title = legend(width() - line * 0.6);
  const PlotFrame frame = plotFrame();
  drawWaves(painter, frame);
  painter.setPen(palette().color(QPalette::Text));
  title.paint(painter, QRectF(line * 0.3, 0.0, width() - line * 0.6, title.height()), Qt::AlignLeft);
  drawRows(painter, frame, height() - RowsHeight(line));
}

void ReadbackView::drawWaves(QPainter& painter, const PlotFrame& frame) {
  const lab::LabPictures& p = pictures();
  const lab::ReadbackBlock& block = p.block;
  const int bits = static_cast<int>(block.data.size());
  const QColor text = palette().color(QPalette::Text);
  const QColor grid = palette().color(QPalette::Mid);
  const StillKey still{block.clean_wave,        block.clean_samples,  p.readback_range.top,
                       p.readback_range.bottom, block.points_per_bit, p.target().memory(),
                       frame.plot().top(),      frame.yAxis().step};
  painter.drawImage(QPointF(0.0, 0.0), under_.layer(*this, painter, still, true, [&](QPainter& layer) {
    layer.setRenderHint(QPainter::Antialiasing);
    frame.drawGrid(layer, grid, text);
  }));

  painter.save();
  painter.setClipRect(frame.plot());
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colours::kOrange, 1.0));
  painter.drawPath(WavePath(frame, block.noisy_wave, block.points_per_bit));
  const double dot = std::max(2.0, QFontMetricsF(font()).height() * 0.22);
  painter.drawImage(QPointF(0.0, 0.0), over_.layer(*this, painter, still, false, [&](QPainter& layer) {
    layer.setRenderHint(QPainter::Antialiasing);
    layer.setClipRect(frame.plot());
    layer.setBrush(Qt::NoBrush);
    layer.setPen(QPen(colours::kBlue, 2.0));
    layer.drawPath(WavePath(frame, block.clean_wave, block.points_per_bit));
    for (int k = 0; k < bits; ++k) {
      const double x = frame.mapX(k);
      layer.setPen(QPen(grid, 0.0, Qt::DotLine));
      layer.drawLine(QPointF(x, frame.plot().top()), QPointF(x, frame.plot().bottom()));
      layer.setPen(QPen(colours::kBlue, 1.5));
      layer.drawEllipse(frame.map(k, block.clean_samples[static_cast<std::size_t>(k)]), dot * 1.4, dot * 1.4);
    }
  }));
  painter.setPen(Qt::NoPen);
  painter.setBrush(colours::kOrange);
  for (int k = 0; k < bits; ++k)
    painter.drawEllipse(frame.map(k, block.noisy_samples[static_cast<std::size_t>(k)]), dot, dot);
  painter.restore();
}

TitleLines ReadbackView::legend(double width) const {
  const lab::LabPictures& p = pictures();
  const lab::ReadbackBlock& block = p.block;
  const QString wrong_counts =
      block.threshold_decisions.empty()
          ? tr("wrong bits: Viterbi %1").arg(WrongBits(block.data, block.viterbi_decisions))
          : tr("wrong bits: threshold %1, Viterbi %2")
                .arg(WrongBits(block.data, block.threshold_decisions))
                .arg(WrongBits(block.data, block.viterbi_decisions));
  // The two short phrases first, so a narrow tile puts them on one line.
  const bool head = p.head_channel();
  return TitleLines(
      {head ? tr("blue: no noise, no jitter") : tr("blue: noiseless"), tr("rings, dots: samples"),
       (head ? tr("orange: with both, σ = %1 at the detector, band-limited")
             : tr("orange: noisy, σ = %1 per sample, band-limited"))
           .arg(block.sigma, 0, 'f', 3),
       wrong_counts},
      QStringLiteral("   "), QFontMetricsF(font()), width);
}

QString ReadbackView::rowCaption(int row) {
  const QString captions[kRows] = {tr("Data"), tr("Threshold"), tr("Viterbi")};
  return captions[row];
}

// The rows, one cell per bit under its sampling instant.
void ReadbackView::drawRows(QPainter& painter, const PlotFrame& frame, double top) const {
  const lab::LabPictures& p = pictures();
  const lab::ReadbackBlock& block = p.block;
  const double line = QFontMetricsF(font()).height();
  const double row_height = line * kRowHeight;
  const QColor text = palette().color(QPalette::Text);
  struct Row {
    QString caption;
    const std::vector<std::uint8_t>* bits;
    bool chosen;
  };
  const bool threshold_chosen = p.detector() == lab::DetectorKind::kThreshold;
  const Row rows[kRows] = {
      {rowCaption(0), &block.data, false},
      {rowCaption(1), &block.threshold_decisions, threshold_chosen},
      {rowCaption(2), &block.viterbi_decisions, !threshold_chosen},
  };
  QFont bold = font();
  bold.setBold(true);
  const double cell = frame.mapX(1.0) - frame.mapX(0.0);
  // Each row's box stands from its baseline up 0.8 of a row, so the first box starts at the gap's end.
  double y = top + line * kRowsGapLines - row_height * 0.2;
  // Two digits drawn up to 192 times a paint: each laid out once per row, not once per bit.
  QStaticText digits[2] = {QStaticText(QStringLiteral("0")), QStaticText(QStringLiteral("1"))};
  for (const Row& row : rows) {
    y += row_height;
    painter.setFont(row.chosen ? bold : font());
    painter.setPen(text);
    painter.drawText(QPointF(line * 0.3, y), row.caption);
    // In a narrow tile the digits shrink to their cells rather than run into each other.
    QFont digit_font = painter.font();
    const double digit_width = QFontMetricsF(digit_font).horizontalAdvance(QLatin1Char('0'));
    if (digit_width > cell * 0.9)
      digit_font.setPointSizeF(digit_font.pointSizeF() * cell * 0.9 / digit_width);
    for (QStaticText& digit : digits) digit.prepare(painter.transform(), digit_font);
    if (row.bits->empty()) {
      const double after_caption =
          line * 0.3 + QFontMetricsF(painter.font()).horizontalAdvance(row.caption) + line;
      painter.setFont(font());
      painter.drawText(QPointF(std::max(frame.plot().left(), after_caption), y),
                       tr("(no threshold detector for this target)"));
      continue;
    }
    const bool is_data = row.bits == &block.data;
    for (std::size_t k = 0; k < block.data.size(); ++k) {
      const std::uint8_t bit = (*row.bits)[k];
      const bool wrong = !is_data && bit != block.data[k];
      const QRectF box(frame.mapX(static_cast<double>(k)) - cell / 2.0, y - row_height * 0.8, cell,
                       row_height);
      if (wrong) {
        // Red box as well as red digit, so the mark survives a grey print.
        painter.setPen(QPen(colours::kWrong, 1.5));
        painter.setBrush(QColor(colours::kWrong.red(), colours::kWrong.green(), colours::kWrong.blue(), 40));
        painter.drawRect(box.adjusted(1, 1, -1, -1));
      }
      painter.setPen(wrong ? colours::kWrong : text);
      painter.setFont(digit_font);
      const QStaticText& digit = digits[bit != 0];
      painter.drawStaticText(box.center() - QPointF(digit.size().width(), digit.size().height()) / 2.0,
                             digit);
    }
  }
}

}  // namespace vorlund::labwindow
