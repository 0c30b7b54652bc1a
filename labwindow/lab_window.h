#pragma once

#include <QWidget>

class QLabel;

namespace vorlund::labwindow {

// The channel lab: one resizable top-level window that follows the main window's runs.
class LabWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LabWindow(QWidget* parent = nullptr);

  int run() const { return run_; }
  void setRun(int run);

 private:
  int run_ = 1;
  QLabel* run_label_;
};

}  // namespace vorlund::labwindow
