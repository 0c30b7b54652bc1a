#pragma once

#include <QWidget>

#include "labwindow/lab_model.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace vorlund::labwindow {

class BerPanel;
class EyeView;
class ReadbackView;
class ResponseView;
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

  QComboBox* target_ = nullptr;
  QLineEdit* custom_ = nullptr;
  QLabel* target_message_ = nullptr;
  QComboBox* precoder_ = nullptr;
  QSlider* snr_slider_ = nullptr;
  QDoubleSpinBox* snr_box_ = nullptr;
  QComboBox* snr_definition_ = nullptr;
  QLabel* sigma_ = nullptr;
  QComboBox* detector_ = nullptr;
  QSpinBox* seed_ = nullptr;
  QSpinBox* block_bits_ = nullptr;
  QLabel* run_label_ = nullptr;
  QLabel* trellis_readout_ = nullptr;
  QCheckBox* all_views_ = nullptr;

  ReadbackView* readback_ = nullptr;
  EyeView* eye_ = nullptr;
  TrellisView* trellis_ = nullptr;
  ResponseView* response_ = nullptr;
  BerPanel* ber_ = nullptr;
  QWidget* trellis_page_ = nullptr;
  QStackedWidget* views_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QWidget* tiles_ = nullptr;
  QScrollArea* tile_scroll_ = nullptr;
  QGridLayout* tile_grid_ = nullptr;
};

}  // namespace vorlund::labwindow
