#pragma once

#include "platform/caption_control.h"

// A line of text that sizes itself to its caption in its font, at once, whenever either changes.
class TLabel : public TCaptionControl {
 public:
  explicit TLabel(TComponent* owner);
  ~TLabel() override;

 private:
  void ShowCaption(const QString& marked, const QString& shown) override;
};
