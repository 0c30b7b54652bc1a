#pragma once

#include <memory>

#include "platform/control.h"

class TCanvas;
class TPicture;

// A control that shows a picture at its top-left corner. The first use of Canvas() gives it a picture
// of its own, of the control's size at that moment; drawing on the canvas repaints the control.
class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture* Picture() const { return picture_.get(); }
  TCanvas* Canvas();

 private:
  class Surface;

  std::unique_ptr<TPicture> picture_;
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<TCanvas> canvas_;
};
