#pragma once

#include <QWidget>

#include <vector>

#include "labwindow/layer_cache.h"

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
  // What the layers an SNR step leaves alone show: the grid and labels under the noisy readback, and the
  // noiseless readback with its samples over it.
  struct StillKey {
    std::vector<double> clean_wave;
    std::vector<double> clean_samples;
    std::vector<double> levels;
    int points_per_bit = 0;
    int memory = 0;
    friend bool operator==(const StillKey&, const StillKey&) = default;
  };

  const LabModel& model_;
  LayerCache<StillKey> under_;
  LayerCache<StillKey> over_;
};

}  // namespace vorlund::labwindow
