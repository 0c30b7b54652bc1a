#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "labengine/pictures/density_ber.h"
#include "labwindow/density_ber_view.h"
#include "labwindow/lab_frame.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vorlund::labwindow {

class SweepRunner;

// The density explorer's BER mode: the densities and when a point stops, Run and Cancel, the sweep of
// every target on the worker with its progress and time left, the picture filling in as points finish,
// and the exports. Run while a sweep goes, or a change of the head's settings during one, stops it and
// starts the latest request once it has stopped.
class DensityBerPanel : public QWidget {
  Q_OBJECT

 public:
  explicit DensityBerPanel(LabFrame frame, QWidget* parent = nullptr);

  // The picture: the lab window hands it new frames like every view.
  DensityBerView* view() const { return view_; }
  const DensityBerChart& chart() const { return chart_; }
  // What the controls and the lab's head ask for now.
  lab::DensityBerParameters parameters() const;
  bool running() const;

  // Every target's points in one CSV file, as `vorlund-cli ber --format csv` writes them; or one JSON file
  // per target, `path` with "-TARGET" before its suffix, each as `vorlund-cli ber --format json` writes it
  // (`written` gets their paths). Files are written whole or not at all; false with the reason in `error`.
  bool exportCsv(const QString& path, QString* error) const;
  bool exportJson(const QString& path, QString* error, QStringList* written = nullptr) const;

 public slots:
  void startSweep();
  void cancelSweep();

 signals:
  void sweepFinished(bool cancelled);

 private:
  QWidget* buildControls();
  void launch();
  void onFinished(bool cancelled, const QString& message);
  void onSettingsChanged();
  void updateButtons();
  void exportWithDialog(bool json);

  DensityBerChart chart_;
  std::vector<lab::SweepResult> results_;  // as the engine gave them, for the exports
  bool pending_ = false;                   // a request waits for the running sweep to stop

  QDoubleSpinBox* from_;
  QDoubleSpinBox* to_;
  QDoubleSpinBox* step_;
  QSpinBox* min_errors_;
  QSpinBox* min_events_;
  QComboBox* max_bits_;
  QPushButton* run_;
  QPushButton* cancel_;
  QPushButton* export_csv_;
  QPushButton* export_json_;
  QProgressBar* progress_;
  QLabel* status_;
  QLabel* readout_;
  DensityBerView* view_;
  SweepRunner* runner_;
};

// The explorer's two modes, FoM and BER, with a switch above them. Focus given to it goes to the shown
// mode's focus widget (`fom_focus` or `ber_focus`), so a shortcut never lands on a hidden picture.
class ExplorerModes : public QWidget {
  Q_OBJECT

 public:
  ExplorerModes(QWidget* fom, QWidget* fom_focus, QWidget* ber, QWidget* ber_focus,
                QWidget* parent = nullptr);
};

}  // namespace vorlund::labwindow
