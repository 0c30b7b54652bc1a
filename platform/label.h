#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/control.h"
#include "platform/font.h"

// A line of text that sizes itself to its caption in its font, at once, whenever either changes.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  ~TLabel() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  TFont* Font() const { return font_.get(); }

 private:
  void FontChanged();

  std::string caption_;
  std::unique_ptr<TFont> font_;
};
