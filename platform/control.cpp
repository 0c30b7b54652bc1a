/*
 * The widget itself holds the position and size, so nothing is cached here: getters ask it, and
 * each single-value setter passes the other coordinate back unchanged. The parent is recorded on
 * both sides, as a control and as the widget's own parent.
 */
#include "platform/control.h"

#include <QWidget>

#include "platform/private/widget_of.h"

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {}

TControl::~TControl() {
  // Owned controls may sit inside this widget; they go first, so nothing is deleted twice.
  DestroyComponents();
  delete widget_;
}

int TControl::Left() const {
  return widget_->x();
}

void TControl::SetLeft(int left) {
  widget_->move(left, widget_->y());
}

int TControl::Top() const {
  return widget_->y();
}

void TControl::SetTop(int top) {
  widget_->move(widget_->x(), top);
}

int TControl::Width() const {
  return widget_->width();
}

void TControl::SetWidth(int width) {
  widget_->resize(width, widget_->height());
}

int TControl::Height() const {
  return widget_->height();
}

void TControl::SetHeight(int height) {
  widget_->resize(widget_->width(), height);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height);
}

void TControl::SetParent(TControl* parent) {
  parent_ = parent;
  // Qt moves a widget to (0, 0) and hides it when its parent changes, so the geometry is saved and
  // put back, and show() is called. With a null parent it stays hidden.
  const QRect geometry = widget_->geometry();
  widget_->setParent(parent ? parent->widget_ : nullptr);
  widget_->setGeometry(geometry);
  if (parent) widget_->show();
}

QWidget* WidgetOf(const TControl& control) {
  return control.widget_;
}
