#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

#include "labwindow/layer_cache.h"

namespace vorlund::labwindow {

class EyeDensity;
class LabModel;

// The density's colour table: index 0 is an empty cell, 1 .. 255 a ramp from few hits to many.
QVector<QRgb> EyeColourTable();
// The density as an 8-bit palettised image, hit counts mapped to indices on a log scale.
QImage EyeImage(const EyeDensity& density);

// The eye diagram with persistence: the noisy readback folded over two bit periods around each sampling
// instant, coloured by hit count, with the noiseless levels and the slicer's thresholds marked.
class EyeView : public QWidget {
  Q_OBJECT

 public:
  explicit EyeView(const LabModel& model, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {480, 360}; }
  QSize minimumSizeHint() const override { return {240, 200}; }

  // Rebuilds the image from the model; called after every change of the model.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the layers an SNR step leaves alone show: the labels around the density, and the grid, levels and
  // thresholds over it.
  struct StillKey {
    std::vector<double> levels;
    std::vector<double> thresholds;
    double top = 0.0;
    double bottom = 0.0;
    friend bool operator==(const StillKey&, const StillKey&) = default;
  };

  const LabModel& model_;
  QImage image_;
  LayerCache<StillKey> under_;
  LayerCache<StillKey> over_;
};

}  // namespace vorlund::labwindow
