#pragma once

#include <QWidget>

#include "labwindow/lab_model.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace vorlund::labwindow {

class BerPanel;
class EyeView;
class ReadbackView;
class SpectrumView;
class TrellisView;

// The channel lab: the controls on the left, the five views on the right, in tabs or all at once. It
// follows the main window's runs and keeps no settings between starts.
class LabWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LabWindow(QWidget* parent = nullptr);

  int run() const { return model_.settings().run; }
  void setRun(int run);
  const LabModel& model() const { return model_; }
  BerPanel& berPanel() const { return *ber_; }

  // Tabs (false) or every view at once (true).
  void setAllViews(bool all);

  static constexpr int kSnrTenthsMin = -50;
  static constexpr int kSnrTenthsMax = 300;

 private:
  QWidget* buildControls();
  void buildViews();
  void apply(LabSettings settings);
  void onTargetChosen(int index);
  void onCustomTarget();
  void onSnrTenths(int tenths);
  void showView(int index);
  void refreshViews();

  LabModel model_;

  QComboBox* target_;
  QLineEdit* custom_;
  QLabel* target_message_;
  QCheckBox* precoder_;
  QSlider* snr_slider_;
  QDoubleSpinBox* snr_box_;
  QLabel* sigma_;
  QComboBox* detector_;
  QSpinBox* seed_;
  QSpinBox* block_bits_;
  QLabel* run_label_;
  QLabel* trellis_readout_;
  QCheckBox* all_views_;

  ReadbackView* readback_;
  EyeView* eye_;
  TrellisView* trellis_;
  SpectrumView* spectrum_;
  BerPanel* ber_;
  QWidget* trellis_page_;
  QStackedWidget* views_;
  QTabWidget* tabs_;
  QWidget* tiles_;
  QGridLayout* tile_grid_;
};

}  // namespace vorlund::labwindow
