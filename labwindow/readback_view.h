#pragma once

#include <vector>

#include "labwindow/layer_cache.h"
#include "labwindow/picture_view.h"
#include "labwindow/title_lines.h"

namespace vorlund::labwindow {

class PlotFrame;

// The block through the channel: noiseless and noisy readback with the sampling instants, and under it
// the data bits, the threshold and the Viterbi decisions, every wrong bit in red.
class ReadbackView : public PictureView {
  Q_OBJECT

 public:
  explicit ReadbackView(LabFrame frame, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {720, 360}; }
  QSize minimumSizeHint() const override { return {320, 210}; }

  // Where the waves are plotted at the view's size, with the axes they are plotted on.
  PlotFrame plotFrame() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The head's settings and the density explorer are shown elsewhere.
  bool showsChange(const lab::LabPictures& before, const lab::LabPictures& after) const override {
    return lab::BlockChanged(before.settings, after.settings);
  }

 private:
  // What the layers an SNR step leaves alone show: the grid and labels under the noisy readback, and the
  // noiseless readback with its samples over it.
  struct StillKey {
    std::vector<double> clean_wave;
    std::vector<double> clean_samples;
    double top = 0.0;
    double bottom = 0.0;
    int points_per_bit = 0;
    int memory = 0;
    double plot_top = 0.0;  // under a legend that may wrap onto more lines
    double y_step = 0.0;    // labels at the sample levels' spacing on a short plot
    friend bool operator==(const StillKey&, const StillKey&) = default;
  };

  void drawWaves(QPainter& painter, const PlotFrame& frame);
  // The colours, the noise and the wrong bits above the plot, wrapped to `width`.
  TitleLines legend(double width) const;
  void drawRows(QPainter& painter, const PlotFrame& frame, double top) const;
  // "Data", "Threshold", "Viterbi": the widest, row 1, sets the room at the left.
  static QString rowCaption(int row);

  LayerCache<StillKey> under_;
  LayerCache<StillKey> over_;
};

}  // namespace vorlund::labwindow
