#include "labwindow/lab_launcher.h"

#include <QPointer>

#include "labwindow/lab_window.h"

namespace vorlund::labwindow {
namespace {
// The one open lab; QPointer clears itself when the window is closed and deleted.
QPointer<LabWindow>& OpenLab() {
  static QPointer<LabWindow> lab;
  return lab;
}
}  // namespace

void OpenChannelLab(QWidget* owner, int run) {
  QPointer<LabWindow>& lab = OpenLab();
  if (lab == nullptr) {
    lab = new LabWindow(owner);
    lab->setAttribute(Qt::WA_DeleteOnClose);
  }
  lab->setRun(run);
  lab->show();
  lab->raise();
  lab->activateWindow();
}

void NotifyRun(int run) {
  if (LabWindow* lab = OpenLab()) lab->setRun(run);
}

}  // namespace vorlund::labwindow
