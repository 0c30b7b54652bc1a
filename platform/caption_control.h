#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/control.h"
#include "platform/font.h"

class QString;

// A control that shows a caption in a font of its own. An "&" in the caption marks the next character as
// the control's mnemonic and is not shown; "&&" shows one ampersand, and an "&" at the end shows nothing.
class TCaptionControl : public TControl {
 public:
  ~TCaptionControl() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  TFont* Font() const { return font_.get(); }

 protected:
  TCaptionControl(TComponent* owner, QWidget* widget);

  // Puts the caption on the widget after the caption or the font changed: marked still carries the "&"s,
  // shown is the text as it reads on screen.
  virtual void ShowCaption(const QString& marked, const QString& shown) = 0;
  // Gives the widget the font, its colour and the caption; each subclass calls it once its widget is set up.
  void FontChanged();

 private:
  std::string caption_;
  std::unique_ptr<TFont> font_;
};
