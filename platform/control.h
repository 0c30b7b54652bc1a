#pragma once

#include "platform/component.h"

class QWidget;

// A visible control: a rectangle in its parent's client area, in pixels.
class TControl : public TComponent {
 public:
  ~TControl() override;

  int Left() const;
  void SetLeft(int left);
  int Top() const;
  void SetTop(int top);
  int Width() const;
  void SetWidth(int width);
  int Height() const;
  void SetHeight(int height);
  void SetBounds(int left, int top, int width, int height);

  TControl* Parent() const { return parent_; }
  // The control appears inside the parent and moves and hides with it.
  void SetParent(TControl* parent);

 protected:
  // Takes the widget over; it is destroyed with the control.
  TControl(TComponent* owner, QWidget* widget);

 private:
  friend QWidget* WidgetOf(const TControl& control);

  QWidget* widget_;
  TControl* parent_ = nullptr;
};
