#pragma once

#include <QLabel>

namespace vorlund::labwindow {

// Wraps in the room it has and asks for no height-for-width: a wrapping label would make the tiles of every
// view at once ask for their preferred heights and scroll where they fit, and a tab's page ask for more
// height than the tab gives it.
class WrappedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  bool hasHeightForWidth() const override { return false; }
};

}  // namespace vorlund::labwindow
