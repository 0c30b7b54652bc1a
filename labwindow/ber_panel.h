#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

#include "labengine/model/target.h"
#include "labengine/sweep/sweep.h"
#include "labwindow/ber_chart.h"

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QVBoxLayout;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vorlund::labwindow {

class SweepRunner;

// Draws a BerChart; the chart itself lives in the panel.
class BerPlot : public QWidget {
  Q_OBJECT

 public:
  explicit BerPlot(const BerChart& chart, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {640, 420}; }
  QSize minimumSizeHint() const override { return {300, 180}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const BerChart& chart_;
};

// The BER curve: which targets and variants to sweep over which SNRs, the background sweep with its
// progress, time left and Cancel, the plot filling in as points finish, and the exports.
class BerPanel : public QWidget {
  Q_OBJECT

 public:
  explicit BerPanel(QWidget* parent = nullptr);

  // The lab's target (always swept), the seed the sweep draws from and what its SNRs measure.
  void setLabTarget(const lab::Target& target, std::uint64_t seed,
                    lab::SnrDefinition definition = lab::SnrDefinition::kUnit);

  // The sweeps the controls describe, one per target; empty with a reason in `why` when they describe
  // nothing that can run. `left_out` gets each chosen target and detector that do not fit together.
  std::vector<lab::SweepParameters> sweepParameters(QString* why = nullptr,
                                                    QStringList* left_out = nullptr) const;

  bool running() const;
  const BerChart& chart() const { return chart_; }
  QSize minimumSizeHint() const override;

  // The measured points as CSV, the picture as PNG or SVG; each file is written whole or not at all.
  // False with the reason in `error` when the file cannot be written.
  bool exportCsv(const QString& path, QString* error) const;
  bool exportPng(const QString& path, QString* error) const;
  bool exportSvg(const QString& path, QString* error) const;

 public slots:
  void startSweep();
  void cancelSweep();

 signals:
  void sweepFinished(bool cancelled);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QGroupBox* buildTargets();
  QGroupBox* buildDetectors();
  QGroupBox* buildPoints();
  QVBoxLayout* buildRun();
  void connectSignals();
  void onPoint(int sweep, const lab::PointResult& point);
  void onProgress(double fraction, double seconds_left);
  void onFinished(bool cancelled, const QString& message);
  // The buttons and detector boxes that fit the panel's state, and the empty chart's axis.
  void updateButtons();
  std::vector<lab::Target> chosenTargets() const;
  void exportWithDialog(const QString& filter, const QString& suffix,
                        bool (BerPanel::*write)(const QString&, QString*) const);

  lab::Target lab_target_ = lab::Pr4();
  std::uint64_t seed_ = 1;
  lab::SnrDefinition snr_definition_ = lab::SnrDefinition::kUnit;
  BerChart chart_;
  std::vector<lab::SweepResult> results_;  // the sweeps' results as the engine gave them, for the CSV

  QCheckBox* lab_target_box_;
  std::vector<std::pair<QCheckBox*, lab::Target>> other_targets_;
  std::vector<std::pair<QCheckBox*, lab::Variant>> variants_;
  QDoubleSpinBox* snr_from_;
  QDoubleSpinBox* snr_to_;
  QDoubleSpinBox* snr_step_;
  QSpinBox* min_errors_;
  QSpinBox* min_events_;
  QComboBox* max_bits_;
  QPushButton* start_;
  QPushButton* cancel_;
  QPushButton* export_csv_;
  QPushButton* export_png_;
  QPushButton* export_svg_;
  QProgressBar* progress_;
  QLabel* status_;
  BerPlot* plot_;
  QWidget* settings_ = nullptr;
  QBoxLayout* arrangement_ = nullptr;
  SweepRunner* runner_;
};

}  // namespace vorlund::labwindow
