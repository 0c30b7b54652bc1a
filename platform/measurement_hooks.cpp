#include "platform/private/measurement_hooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/form.h"
#include "platform/private/widget_of.h"

namespace {

// Acts once, after the first paint event of the watched window has been handled: a zero timer fires only
// when the event loop is back from delivering (and flushing) that paint.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWidget& window, int clicks) : QObject(&window), window_(window), clicks_(clicks) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !fired_) {
      fired_ = true;
      QTimer::singleShot(0, this, [this] { Act(); });
    }
    return false;
  }

 private:
  void Act() {
    if (QPushButton* button = window_.findChild<QPushButton*>()) {
      for (int i = 0; i < clicks_; ++i) {
        button->click();
        QCoreApplication::processEvents();
      }
      // So a driver can tell the runs happened.
      if (clicks_ > 0) std::fprintf(stderr, "vorlund: %d clicks\n", clicks_);
    }
    QCoreApplication::quit();
  }

  QWidget& window_;
  int clicks_;
  bool fired_ = false;
};

int EnvironmentCount(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : 0;
}

}  // namespace

void InstallMeasurementHooks(TForm& mainForm) {
  const int clicks = EnvironmentCount("VORLUND_AUTOCLICK");
  if (clicks > 0 || EnvironmentCount("VORLUND_EXIT_AFTER_PAINT") > 0)
    new AfterFirstPaint(*WidgetOf(mainForm), clicks);
}
