// Run on its own with QT_SCALE_FACTOR=2: the scale is fixed when the window system starts.
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include "labwindow/ber_panel.h"
#include "labwindow/eye_view.h"
#include "labwindow/lab_window.h"
#include "labwindow/readback_view.h"
#include "labwindow/response_view.h"
#include "labwindow/trellis_view.h"

namespace vorlund::labwindow {
namespace {

struct ViewCase {
  const char* name;
  QWidget* (*find)(LabWindow&);
};

template <class View>
QWidget* Find(LabWindow& lab) {
  return lab.findChild<View*>();
}

const ViewCase kViews[] = {
    {"readback", Find<ReadbackView>}, {"eye diagram", Find<EyeView>},
    {"trellis", Find<TrellisView>},   {"frequency response", Find<ResponseView>},
    {"BER curve", Find<BerPanel>},
};

// A view painted at window pixels and enlarged fills every aligned 2 x 2 block of screen pixels with one
// colour; one painted with the screen's pixels has lines and letters that split such blocks.
TEST(ScaleTwo, EveryLabViewIsPaintedWithTheScreensPixels) {
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
  LabWindow lab;
  lab.setAllViews(true);
  lab.resize(1280, 1024);
  lab.show();
  QApplication::processEvents();
  for (const ViewCase& view : kViews) {
    SCOPED_TRACE(view.name);
    QWidget* widget = view.find(lab);
    ASSERT_NE(widget, nullptr);
    const QImage picture = widget->grab().toImage();
    ASSERT_EQ(picture.width(), 2 * widget->width());
    ASSERT_EQ(picture.height(), 2 * widget->height());
    int mixed = 0;
    for (int y = 0; y + 1 < picture.height(); y += 2) {
      for (int x = 0; x + 1 < picture.width(); x += 2) {
        const QRgb corner = picture.pixel(x, y);
        mixed += picture.pixel(x + 1, y) != corner || picture.pixel(x, y + 1) != corner ||
                 picture.pixel(x + 1, y + 1) != corner;
      }
    }
    EXPECT_GT(mixed, 0) << "every 2 x 2 block is one colour: the view was enlarged";
  }
}

}  // namespace
}  // namespace vorlund::labwindow
