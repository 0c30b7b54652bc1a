#include "platform/application.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QMessageBox>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/private/events.h"
#include "platform/private/form_loader.h"
#include "platform/private/qt_bridge.h"

// Never destroyed: windows and the window system must not be torn down by static destructors, after
// the libraries they rely on are gone.
TApplication* Application = new TApplication;

namespace {

// The built-in icon. Its files are read when the window system first asks for a picture of it, not at
// start-up: decoding every size there took a tenth of the time to the first painted window.
class BuiltInIconEngine : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return false; }
  QIconEngine* clone() const override { return new BuiltInIconEngine; }

 private:
  const QIcon& Icon() {
    if (icon_.isNull()) {
      // Pictures only: with Qt's svg plugin installed an icon that holds the SVG lists no sizes, and the
      // window system is then offered Qt's guesses instead of ours.
      for (int size : {48, 64, 128, 256}) icon_.addFile(QStringLiteral(":/icons/vorlund-%1.png").arg(size));
    }
    return icon_;
  }
  QIcon icon_;
};

// Qt's messages while it opens the display. Without one it sends a fatal message and aborts the process;
// a person who started the window program in a terminal gets one line saying what to do instead.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldMessage> heldMessages;

constexpr std::size_t kShownValue = 40;

// Which display was looked for, in our words: Qt's own fatal message speaks of its plugin loader, which
// reads like a broken install to a person who only lacks a display.
std::string DisplaysTried() {
  const auto named = [](const char* variable, const char* missing, const char* absent) -> std::string {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return missing;
    std::string shown(value);
    if (shown.size() > kShownValue) shown.replace(kShownValue, std::string::npos, "...");
    return std::string(absent) + " at " + variable + "=" + shown;
  };
  std::string tried = named("DISPLAY", "DISPLAY is not set", "no X server answers");
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland != nullptr && *wayland != '\0')
    tried += ", " + named("WAYLAND_DISPLAY", "", "no Wayland compositor answers");
  return tried;
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr,
                 "vorlund: no display to open its window (%s); vorlund-cli prints the rows, plots and BER "
                 "sweeps without one\n",
                 DisplaysTried().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  heldMessages.push_back({type, context.category ? context.category : "", text});
}

}  // namespace

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vorlund";
  static char* argv[] = {name, nullptr};
  const QtMessageHandler previous = qInstallMessageHandler(HoldOrEnd);
  qt_ = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  for (const HeldMessage& message : heldMessages)
    previous(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.c_str()), message.text);
  heldMessages.clear();
  // The icon theme has ours once the program is installed; from the build tree the built-in copy shows.
  const QIcon themed = QIcon::fromTheme(QStringLiteral("vorlund"));
  if (themed.isNull()) {
    QApplication::setWindowIcon(QIcon(new BuiltInIconEngine));
  } else {
    // The theme's icon reaches the window system at one size; window managers pick from several.
    QIcon sized;
    for (const int size : {48, 64, 128, 256}) sized.addPixmap(themed.pixmap(size));
    QApplication::setWindowIcon(sized);
  }
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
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
