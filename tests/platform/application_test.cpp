/*
 * Checks that the application's window icon offers four square sizes and renders a real picture at
 * each one, unless an icon theme supplies its own.
 */
#include "platform/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

TEST(Application, WindowsCarryTheBuiltInIconAtEachOfItsSizes) {
  if (QIcon::hasThemeIcon(QStringLiteral("vorlund"))) GTEST_SKIP() << "the installed icon theme has ours";
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  for (int side : {48, 64, 128, 256}) {
    EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    const QImage picture = icon.pixmap(QSize(side, side)).toImage();
    ASSERT_EQ(picture.size(), QSize(side, side)) << side;
    int opaque = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) opaque += qAlpha(picture.pixel(x, y)) == 255;
    // At side 48 more than 576 of the 2304 pixels must be fully opaque, so a blank picture fails.
    EXPECT_GT(opaque, side * side / 4) << side;
  }
}

}  // namespace
