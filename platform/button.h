#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/control.h"
#include "platform/font.h"

// A push button. An "&" in the caption makes the next letter its Alt accelerator, shown underlined; it is
// pressed by the mouse, by the accelerator, or by Space or Enter while it has the focus.
class TButton : public TControl {
 public:
  explicit TButton(TComponent* owner);
  ~TButton() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  TFont* Font() const { return font_.get(); }
  const TNotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent onClick) { onClick_ = std::move(onClick); }

 private:
  void FontChanged();

  std::string caption_;
  std::unique_ptr<TFont> font_;
  TNotifyEvent onClick_;
};
