#include "labwindow/picture_view.h"

#include <utility>

namespace vorlund::labwindow {

PictureView::PictureView(LabFrame frame, QWidget* parent) : QWidget(parent), frame_(std::move(frame)) {
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void PictureView::setFrame(LabFrame frame) {
  frame_ = std::move(frame);
  frameChanged();
  update();
}

}  // namespace vorlund::labwindow
