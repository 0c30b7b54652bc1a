#include "labwindow/readback_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "labengine/model/noise.h"
#include "labwindow/lab_model.h"
#include "labwindow/plot_frame.h"

namespace vorlund::labwindow {
namespace {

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

ReadbackView::ReadbackView(const LabModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setAccessibleName(tr("Readback"));
  setAccessibleDescription(tr("Noiseless and noisy readback of the block with its data bits and decisions"));
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void ReadbackView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const lab::ReadbackBlock& block = model_.block();
  const int bits = static_cast<int>(block.data.size());
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  const QColor text = palette().color(QPalette::Text);
  const QColor grid = palette().color(QPalette::Mid);

  struct Row {
    QString caption;
    const std::vector<std::uint8_t>* bits;
    bool chosen;
  };
  const bool threshold_chosen = model_.detector() == lab::DetectorKind::kThreshold;
  const Row rows[] = {
      {tr("Data"), &block.data, false},
      {tr("Threshold"), &block.threshold_decisions, threshold_chosen},
      {tr("Viterbi"), &block.viterbi_decisions, !threshold_chosen},
  };
  const double row_height = line * 1.3;
  const double rows_height = row_height * (std::size(rows) + 1);

  const std::vector<double>& levels = model_.levels();
  const double pad = 0.3 * (levels.back() - levels.front()) + 0.5;
  const double span = bits + model_.settings().target.memory();
  // The legend's two lines sit above the plot, where no wave runs under them.
  const double legend_height = line * 2.4;
  const PlotFrame frame(QRectF(rect()).adjusted(0, legend_height, 0, -rows_height), metrics,
                        Axis{-0.5, span - 0.5, false, tr("time (bit periods)")},
                        Axis{levels.front() - pad, levels.back() + pad, false, tr("value")});
  const StillKey still{block.clean_wave, block.clean_samples, levels, block.points_per_bit,
                       model_.settings().target.memory()};
  painter.drawImage(QPointF(0.0, 0.0), under_.layer(*this, painter, still, true, [&](QPainter& layer) {
    layer.setRenderHint(QPainter::Antialiasing);
    frame.drawGrid(layer, grid, text);
  }));

  painter.save();
  painter.setClipRect(frame.plot());
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colours::kOrange, 1.0));
  painter.drawPath(WavePath(frame, block.noisy_wave, block.points_per_bit));
  const double dot = std::max(2.0, line * 0.22);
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

  painter.setPen(text);
  const QString legend =
      tr("blue: noiseless   orange: noisy (σ = %1)   rings and dots: samples").arg(model_.sigma(), 0, 'f', 3);
  painter.drawText(QPointF(frame.plot().left(), line), legend);
  const QString wrong_counts =
      block.threshold_decisions.empty()
          ? tr("wrong bits: Viterbi %1").arg(WrongBits(block.data, block.viterbi_decisions))
          : tr("wrong bits: threshold %1, Viterbi %2")
                .arg(WrongBits(block.data, block.threshold_decisions))
                .arg(WrongBits(block.data, block.viterbi_decisions));
  painter.drawText(QPointF(frame.plot().left(), line * 2.1), wrong_counts);

  // The rows, one cell per bit under its sampling instant.
  QFont bold = font();
  bold.setBold(true);
  const double cell = frame.mapX(1.0) - frame.mapX(0.0);
  double y = height() - rows_height + row_height * 0.6;
  for (const Row& row : rows) {
    y += row_height;
    painter.setFont(row.chosen ? bold : font());
    painter.setPen(text);
    painter.drawText(QPointF(line * 0.3, y), row.caption);
    if (row.bits->empty()) {
      painter.drawText(QPointF(frame.plot().left(), y), tr("not available for this target"));
      continue;
    }
    const bool is_data = row.bits == &block.data;
    for (int k = 0; k < bits; ++k) {
      const std::uint8_t bit = (*row.bits)[static_cast<std::size_t>(k)];
      const bool wrong = !is_data && bit != block.data[static_cast<std::size_t>(k)];
      const QRectF box(frame.mapX(k) - cell / 2.0, y - row_height * 0.8, cell, row_height);
      if (wrong) {
        // Red box as well as red digit, so the mark survives a grey print.
        painter.setPen(QPen(colours::kWrong, 1.5));
        painter.setBrush(QColor(colours::kWrong.red(), colours::kWrong.green(), colours::kWrong.blue(), 40));
        painter.drawRect(box.adjusted(1, 1, -1, -1));
      }
      painter.setPen(wrong ? colours::kWrong : text);
      painter.drawText(box, Qt::AlignCenter, QString::number(bit));
    }
  }
}

}  // namespace vorlund::labwindow
