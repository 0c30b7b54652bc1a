#include "platform/measurement_hooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QWidget>

#include "platform/form.h"
#include "platform/private/widget_of.h"

namespace {

// Acts once, after the first paint event of the watched window has been handled: an event posted during the
// paint is delivered only when the event loop is back from delivering (and flushing) that paint.
class AfterFirstPaint : public QObject {
 public:
  static constexpr QEvent::Type kAct = QEvent::User;

  AfterFirstPaint(QWidget& window, int clicks) : QObject(&window), window_(window), clicks_(clicks) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !fired_) {
      fired_ = true;
      QCoreApplication::postEvent(this, new QEvent(kAct));
    }
    return false;
  }

  bool event(QEvent* event) override {
    if (event->type() != kAct) return QObject::event(event);
    Act();
    return true;
  }

 private:
  void Act() {
    if (QPushButton* button = window_.findChild<QPushButton*>()) {
      for (int i = 0; i < clicks_; ++i) {
        button->click();
        QCoreApplication::processEvents();
      }
    }
    QCoreApplication::quit();
  }

  QWidget& window_;
  int clicks_;
  bool fired_ = false;
};

}  // namespace

void InstallMeasurementHooks(const TForm& mainForm, int clicks, bool exitAfterPaint) {
  if (clicks > 0 || exitAfterPaint) new AfterFirstPaint(*WidgetOf(mainForm), clicks);
}
