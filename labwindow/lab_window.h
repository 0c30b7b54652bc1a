#pragma once

#include <QKeySequence>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

#include "labengine/lab/lab_model.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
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
class LabWorker;
class PictureView;
class TrellisView;
struct LabFrame;

// The channel lab: the controls on the left, the views on the right, in tabs or all at once. It follows
// the main window's runs and keeps no settings between starts. A worker computes the pictures; the window
// only asks and paints.
class LabWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LabWindow(QWidget* parent = nullptr);
  ~LabWindow() override;

  int run() const { return settings().run; }
  void setRun(int run);
  // The settings in force: what the controls show and the worker was asked for last.
  const lab::LabSettings& settings() const;
  // The frame delivered last; every view shows it once caughtUp().
  const LabFrame& frame() const;
  // The worker has delivered the frame of settings() and every view has taken it.
  bool caughtUp() const;
  BerPanel& berPanel() const { return *ber_; }

  // Tabs (false) or every view at once (true).
  void setAllViews(bool all);

  static constexpr int kSnrTenthsMin = -50;
  static constexpr int kSnrTenthsMax = 300;

 signals:
  // A new frame is shown.
  void framesShown();
  // Views still wait for the frame: queued back to the window, so each gets its own turn of the loop.
  void viewsLeft();

 private:
  // One view: its title, its Alt+digit shortcut, the page a tab or tile holds, what the shortcut focuses,
  // and its cell (column, row, width, height) with every view at once, null for a view in a tab only.
  struct View {
    QString title;
    QKeySequence shortcut;
    QWidget* page = nullptr;
    QWidget* focus = nullptr;
    QRect tile;
  };
  struct Page {
    QWidget* page;
    QWidget* focus;
  };

  QWidget* buildControls();
  void addTargetRows(QWidget* panel, QFormLayout* form);
  void addNoiseRows(QWidget* panel, QFormLayout* form);
  void addBlockRows(QWidget* panel, QFormLayout* form);
  void connectControls();
  void buildViews();
  Page makeReadback();
  Page makeEye();
  Page makeTrellis();
  Page makeSpectrum();
  Page makeBer();
  Page makeHead();
  Page makeExplorer();
  void addHeadRow(QWidget* page, QGridLayout* row, int per_line, const QString& prefix, bool with_target);
  void showView(int index);

  // The user's choices stay as chosen; what runs drops what the target cannot have.
  void choose(const lab::LabSettings& wish);
  void showSettings(const lab::LabSettings& settings);
  void showTarget(const lab::LabSettings& settings, bool head);
  void showNoise(const lab::LabSettings& settings, bool head);
  void showHeadRows(const lab::LabSettings& settings);
  void onTargetChosen(int index);
  void onCustomTarget();
  void onFrame();
  void handNextViews();
  void showSimulatedTarget();

  lab::LabSettings wish_;
  LabWorker* worker_ = nullptr;

  QComboBox* channel_ = nullptr;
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
  QLabel* block_message_ = nullptr;
  QLabel* run_label_ = nullptr;
  QCheckBox* all_views_ = nullptr;

  struct HeadRow {
    QDoubleSpinBox* density;
    QDoubleSpinBox* jitter;
    QSpinBox* taps;
    QDoubleSpinBox* lms_step;  // null on a row without it
  };
  std::vector<HeadRow> head_rows_;
  std::vector<View> views_;
  std::vector<PictureView*> pictures_;
  std::size_t next_picture_ = 0;  // the first view still to take the frame delivered last
  bool handing_ = false;          // a call to handNextViews() is queued
  TrellisView* trellis_ = nullptr;
  BerPanel* ber_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QWidget* tiles_ = nullptr;
  QScrollArea* tile_scroll_ = nullptr;
  QGridLayout* tile_grid_ = nullptr;
};

}  // namespace vorlund::labwindow
