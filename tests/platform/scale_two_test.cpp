// Run on its own with QT_SCALE_FACTOR=2: the scale is fixed when the window system starts.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/form.h"
#include "tests/platform/support/ui_driver.h"

namespace {

// Text enlarged from window pixels fills every aligned 2 x 2 block of screen pixels with one colour; text
// drawn with the screen's pixels does not.
TEST(ScaleTwo, FormCanvasTextIsDrawnWithTheScreensPixels) {
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
  TForm form(nullptr);
  form.SetClientWidth(200);
  form.SetClientHeight(40);
  form.Font()->SetName("Courier New");
  form.Font()->SetHeight(-12);
  ShowAndActivate(form);
  const int width = form.Canvas()->TextWidth("0110100111");
  const int height = form.Canvas()->TextHeight("0110100111");
  form.Canvas()->TextOut(10, 10, "0110100111");

  const TScreenImage screen = Grab(form);
  ASSERT_EQ(screen.Width, 400);
  ASSERT_EQ(screen.Height, 80);
  int inked = 0;
  int mixed = 0;
  for (int y = 20; y < 20 + 2 * height; y += 2) {
    for (int x = 20; x < 20 + 2 * width; x += 2) {
      const std::uint32_t corner = screen.At(x, y);
      const bool uniform =
          screen.At(x + 1, y) == corner && screen.At(x, y + 1) == corner && screen.At(x + 1, y + 1) == corner;
      mixed += !uniform;
      inked += !uniform || corner != screen.At(2, 2);
    }
  }
  ASSERT_GT(inked, 0) << "no text drawn";
  EXPECT_GT(mixed, 0) << "every 2 x 2 block of the text is one colour: the text was enlarged";
}

}  // namespace
