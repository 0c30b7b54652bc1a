/*
 * Walks one lab window through its life: a run notice with none open, opening, a new run,
 * reopening and closing, checking the visible windows or the shown run after each step.
 */
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

#include "tests/labwindow/lab_test_support.h"

#include "labwindow/lab_launcher.h"
#include "labwindow/lab_window.h"

namespace vorlund::labwindow {
namespace {

QList<LabWindow*> OpenLabs() {
  QList<LabWindow*> labs;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The cast gives null for other top-level widgets, such as the test's owner.
    if (auto* lab = qobject_cast<LabWindow*>(w); lab != nullptr && lab->isVisible()) labs.append(lab);
  }
  return labs;
}

TEST(LabLauncher, SecondOpenRaisesTheSameWindowAndNotifyFollowsRuns) {
  auto owner = std::make_unique<QWidget>();
  NotifyRun(4);  // nothing open: must not create a window
  EXPECT_TRUE(OpenLabs().isEmpty());

  OpenChannelLab(owner.get(), 3);
  ASSERT_EQ(OpenLabs().size(), 1);
  // QPointer turns null once the window is destroyed, which the check after close relies on.
  QPointer<LabWindow> lab = OpenLabs().front();
  EXPECT_EQ(lab->run(), 3);
  EXPECT_EQ(ShownPictures(*lab).block.data, lab::LabModel::BlockData(3, lab->settings().block_bits));

  NotifyRun(5);
  EXPECT_EQ(lab->run(), 5);
  EXPECT_EQ(ShownPictures(*lab).block.data, lab::LabModel::BlockData(5, lab->settings().block_bits));

  OpenChannelLab(owner.get(), 6);
  ASSERT_EQ(OpenLabs().size(), 1);
  EXPECT_EQ(OpenLabs().front(), lab.data());
  EXPECT_EQ(lab->run(), 6);

  lab->close();
  // No event loop runs here, so a pending deleteLater must be flushed by hand.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(lab.isNull());
  NotifyRun(7);  // closed again: still a no-op, no dangling window
  EXPECT_TRUE(OpenLabs().isEmpty());
}

}  // namespace
}  // namespace vorlund::labwindow
