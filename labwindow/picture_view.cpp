/*
 * Keeps the frame handed over last and asks for a repaint only when the subclass sees a
 * difference; a missing picture set on either side counts as one.
 */
#include "labwindow/picture_view.h"

#include <utility>

namespace vorlund::labwindow {

PictureView::PictureView(LabFrame frame, QWidget* parent) : QWidget(parent), frame_(std::move(frame)) {
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

bool PictureView::setFrame(LabFrame frame) {
  const bool changed = !frame_.pictures || !frame.pictures || showsChange(*frame_.pictures, *frame.pictures);
  frame_ = std::move(frame);
  frameChanged();
  if (changed) update();
  return changed;
}

}  // namespace vorlund::labwindow
