/*
 * Implements the test driver on top of Qt: each function finds the QWidget behind a control with
 * WidgetOf, acts on it through QTest or reads its state. Actions end with ProcessEvents, so their
 * effects have arrived when the caller looks, and both image functions call it before they
 * capture. Pictures from either source pass through FromImage, which gives them one pixel format.
 */
#include "tests/platform/support/ui_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "platform/control.h"
#include "platform/form.h"
#include "platform/private/widget_of.h"

namespace {

TScreenImage FromImage(const QImage& shot) {
  // After this each pixel is one 32-bit value, so a scan line can be read as QRgb whatever format
  // the capture had.
  const QImage image = shot.convertToFormat(QImage::Format_RGB32);
  TScreenImage result;
  result.Width = image.width();
  result.Height = image.height();
  result.Rgb.reserve(static_cast<std::size_t>(result.Width) * result.Height);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // The mask drops the top byte, which is not colour, leaving 0xRRGGBB.
    for (int x = 0; x < image.width(); ++x) result.Rgb.push_back(line[x] & 0xFFFFFF);
  }
  return result;
}

}  // namespace

TScreenImage Grab(const TControl& control) {
  ProcessEvents();
  // grab() makes the widget paint itself anew, unlike ScreenOf, which copies what is already on
  // the screen.
  return FromImage(WidgetOf(control)->grab().toImage());
}

TScreenImage ScreenOf(const TControl& control) {
  ProcessEvents();
  const QWidget* widget = WidgetOf(control);
  const QWidget* window = widget->window();
  // The capture is taken from the top-level window, so the control's origin is needed in that
  // window's coordinates.
  const QPoint at = widget->mapTo(window, QPoint(0, 0));
  return FromImage(window->screen()
                       ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
                       .toImage());
}

void ShowAndActivate(TForm& form) {
  form.Show();
  QWidget* window = WidgetOf(form);
  window->activateWindow();
  (void)QTest::qWaitForWindowExposed(window);
  (void)QTest::qWaitForWindowActive(window);
  ProcessEvents();
}

void CoverAndUncover(TForm& form) {
  QWidget* window = WidgetOf(form);
  window->hide();
  ProcessEvents();
  ShowAndActivate(form);
}

void ProcessEvents() {
  QApplication::processEvents();
  QApplication::sendPostedEvents();
  // Handling posted events can queue more work, such as repaints, which this second pass picks up.
  QApplication::processEvents();
}

void ClickWithMouse(const TControl& control) {
  QWidget* widget = WidgetOf(control);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  ProcessEvents();
}

void PressDragOffAndRelease(const TControl& control) {
  QWidget* widget = WidgetOf(control);
  // Coordinates are relative to the control; 20 pixels past its bottom right corner is outside it.
  const QPoint outside(widget->width() + 20, widget->height() + 20);
  QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  QTest::mouseMove(widget, outside);
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, outside);
  ProcessEvents();
}

void PressKey(TForm& form, TKey key) {
  QWidget* window = WidgetOf(form);
  // With no focused child the key goes to the window itself.
  QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
  switch (key) {
    case TKey::Space:
      QTest::keyClick(focus, Qt::Key_Space);
      break;
    case TKey::Enter:
      QTest::keyClick(focus, Qt::Key_Return);
      break;
    case TKey::AltC:
      QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
      // An accelerator shows the button pressed for a moment before it clicks.
      QTest::qWait(300);
      break;
  }
  ProcessEvents();
}

bool HasFocus(const TControl& control) {
  return WidgetOf(control)->hasFocus();
}

bool IsUserResizable(const TForm& form) {
  const QWidget* window = WidgetOf(form);
  return window->minimumSize() != window->maximumSize();
}

std::string AccessibleName(const TControl& control) {
  return WidgetOf(control)->accessibleName().toStdString();
}

char Mnemonic(const TControl& control) {
  const auto* button = qobject_cast<const QAbstractButton*>(WidgetOf(control));
  if (!button) return 0;
  const QKeySequence sequence = QKeySequence::mnemonic(button->text());
  if (sequence.isEmpty()) return 0;
  const int key = sequence[0].key();
  // "&Cancel" gives Alt+C; key() leaves out the modifier, and 'A' + 2 is 'C'. Digits and other
  // keys outside A to Z give 0.
  return key >= Qt::Key_A && key <= Qt::Key_Z ? static_cast<char>('A' + (key - Qt::Key_A)) : 0;
}

void SetDefaultLocale(const std::string& name) {
  QLocale::setDefault(QLocale(QString::fromStdString(name)));
}
