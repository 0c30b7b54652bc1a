#include "labwindow/lab_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorlund::labwindow {

LabWindow::LabWindow(QWidget* parent) : QWidget(parent, Qt::Window), run_label_(new QLabel(this)) {
  setWindowTitle(tr("Vorlund Channel Lab"));
  setObjectName(QStringLiteral("channelLab"));
  setAccessibleName(tr("Channel Lab"));
  run_label_->setObjectName(QStringLiteral("runLabel"));
  run_label_->setAccessibleName(tr("Run"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(run_label_);
  setRun(1);
  resize(900, 640);
}

void LabWindow::setRun(int run) {
  run_ = run;
  run_label_->setText(tr("Run %1").arg(run));
}

}  // namespace vorlund::labwindow
