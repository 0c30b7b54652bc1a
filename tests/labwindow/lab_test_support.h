#pragma once

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "labwindow/lab_window.h"
#include "labwindow/lab_worker.h"

// Finds a control by its accessible name, as assistive technology does; fails the test when it is missing.
template <class T>
T* Control(QWidget& root, const QString& accessible_name) {
  for (T* candidate : root.findChildren<T*>()) {
    if (candidate->accessibleName() == accessible_name) return candidate;
  }
  ADD_FAILURE() << "no control named " << accessible_name.toStdString();
  return nullptr;
}

// The lab's pictures once its worker has caught up with the controls; fails the test after 30 s without.
inline const vorlund::lab::LabPictures& ShownPictures(vorlund::labwindow::LabWindow& lab) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return lab.caughtUp(); }, 30'000)) << "the lab's worker never caught up";
  return *lab.frame().pictures;
}
