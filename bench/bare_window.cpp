// Baseline of the start-up and memory figures: the least a Qt 6 program can do to show a window of the
// program's size with one label and one button. It is Qt on purpose; nothing of ours is linked.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

// Quits once the first paint has been handled, as the program does when asked to exit after its first paint.
class BareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (!painted_) {
      painted_ = true;
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.setFixedSize(688, 483);
  window.setWindowTitle("Vorlund");
  QLabel label("Raw Data:", &window);
  label.move(40, 5);
  QPushButton button("&Click to Run", &window);
  button.setGeometry(296, 408, 89, 25);
  window.show();
  return QApplication::exec();
}
