#include "platform/application.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>

#include "platform/private/events.h"
#include "platform/private/form_loader.h"
#include "platform/private/measurement_hooks.h"
#include "platform/private/qt_bridge.h"

// Never destroyed: windows and the window system must not be torn down by static destructors, after
// the libraries they rely on are gone.
TApplication* Application = new TApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vorlund";
  static char* argv[] = {name, nullptr};
  qt_ = std::make_unique<QApplication>(argc, argv);
  // The icon theme has ours once the program is installed; from the build tree the built-in copy shows.
  QIcon builtIn(QStringLiteral(":/icons/vorlund.svg"));
  for (int size : {48, 64, 128, 256}) builtIn.addFile(QStringLiteral(":/icons/vorlund-%1.png").arg(size));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vorlund"), builtIn));
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  InstallMeasurementHooks(*mainForm_);
  QApplication::exec();
  mainForm_ = nullptr;
  DestroyComponents();
}

void TApplication::ShowException(const Exception& error) {
  if (!QApplication::instance()) {
    std::fprintf(stderr, "%s\n", error.what());
    return;
  }
  QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                        FromCp1252(error.what()));
}

void TApplication::HandleException(TObject* sender) {
  std::string message;
  try {
    // Called only from inside a catch block, so there is always an exception in flight.
    // cppcheck-suppress rethrowNoCurrentException
    throw;
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
    message = "Unknown exception";
  }
  const Exception error(message);
  if (onException_) {
    onException_(sender, error);
  } else {
    ShowException(error);
  }
}

void TApplication::Notification(TComponent* component) {
  if (component == mainForm_) mainForm_ = nullptr;
}

void TApplication::BuildForm(TForm& form, const TFormClass& formClass) {
  LoadForm(form, formClass);
}

void TApplication::FormCreated(TForm& form) {
  if (!mainForm_) mainForm_ = &form;
  RaiseEvent(form.OnCreate(), &form);
}

void RaiseEvent(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  try {
    handler(sender);
  } catch (...) {
    Application->HandleException(sender);
  }
}
