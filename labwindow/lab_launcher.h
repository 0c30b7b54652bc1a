#pragma once

class QWidget;

namespace vorlund::labwindow {
// Opens the lab on the given window run (1-based), or raises it when open.
void OpenChannelLab(QWidget* owner, int run);
// Tells an open lab that the main window has shown run `run`; no-op when closed.
void NotifyRun(int run);
}  // namespace vorlund::labwindow
