#pragma once

#include <utility>

#include "platform/caption_control.h"

// A push button. An "&" in the caption makes the next letter its Alt accelerator, shown underlined; it is
// pressed by the mouse, by the accelerator, or by Space or Enter while it has the focus.
class TButton : public TCaptionControl {
 public:
  explicit TButton(TComponent* owner);
  ~TButton() override;

  const TNotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent onClick) { onClick_ = std::move(onClick); }

 private:
  void ShowCaption(const QString& marked, const QString& shown) override;

  TNotifyEvent onClick_;
};
