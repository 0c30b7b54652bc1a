#pragma once

#include <QWidget>

#include <gtest/gtest.h>

// Finds a control by its accessible name, as assistive technology does; fails the test when it is missing.
template <class T>
T* Control(QWidget& root, const QString& accessible_name) {
  for (T* candidate : root.findChildren<T*>()) {
    if (candidate->accessibleName() == accessible_name) return candidate;
  }
  ADD_FAILURE() << "no control named " << accessible_name.toStdString();
  return nullptr;
}
