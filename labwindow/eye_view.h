#pragma once

#include <vector>

#include "labwindow/layer_cache.h"
#include "labwindow/picture_view.h"

namespace vorlund::labwindow {

class PlotFrame;

// The eye diagram with persistence: the noisy readback folded over two bit periods around each sampling
// instant, coloured by hit count with its scale beside it, with the noiseless levels and the slicer's
// thresholds marked.
class EyeView : public PictureView {
  Q_OBJECT

 public:
  explicit EyeView(LabFrame frame, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {480, 360}; }
  QSize minimumSizeHint() const override { return {260, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The head's settings and the density explorer are shown elsewhere.
  bool showsChange(const lab::LabPictures& before, const lab::LabPictures& after) const override {
    return lab::BlockChanged(before.settings, after.settings);
  }

 private:
  // What the layers an SNR step may leave alone show: the labels and colour scale around the density, and
  // the grid, levels and thresholds over it.
  struct StillKey {
    std::vector<double> levels;
    std::vector<double> thresholds;
    double top = 0.0;
    double bottom = 0.0;
    std::uint32_t most = 0;
    double plot_top = 0.0;  // under a title that may wrap onto more lines
    friend bool operator==(const StillKey&, const StillKey&) = default;
  };

  void drawScale(QPainter& painter, const QRectF& bar, std::uint32_t most) const;
  void drawMarks(QPainter& painter, const PlotFrame& frame) const;

  LayerCache<StillKey> under_;
  LayerCache<StillKey> over_;
};

}  // namespace vorlund::labwindow
