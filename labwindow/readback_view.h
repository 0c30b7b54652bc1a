#pragma once

#include <QWidget>

namespace vorlund::labwindow {

class LabModel;

// The block through the channel: noiseless and noisy readback with the sampling instants, and under it
// the data bits, the threshold and the Viterbi decisions, every wrong bit in red.
class ReadbackView : public QWidget {
  Q_OBJECT

 public:
  explicit ReadbackView(const LabModel& model, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {720, 360}; }
  QSize minimumSizeHint() const override { return {320, 220}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const LabModel& model_;
};

}  // namespace vorlund::labwindow
