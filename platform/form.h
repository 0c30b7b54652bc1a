#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/control.h"
#include "platform/form_description.h"

class CanvasSurface;
class TCanvas;
class TFont;

// A top-level window. Its canvas draws on a surface that fills the client area under the controls and
// keeps what was drawn, so text printed there survives a repaint.
class TForm : public TControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  int ClientWidth() const;
  void SetClientWidth(int width);
  int ClientHeight() const;
  void SetClientHeight(int height);
  TColor Color() const { return color_; }
  // Fills the client area with the colour.
  void SetColor(TColor color);
  TFont* Font() const { return font_.get(); }
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position);
  // The control that has the focus when the window opens.
  void SetActiveControl(TControl* control) { activeControl_ = control; }
  TCanvas* Canvas() const { return canvas_.get(); }
  // What a screen reader says about the window, for content that is otherwise only pixels on its canvas.
  void SetAccessibleText(std::string_view text);

  const TNotifyEvent& OnCreate() const { return onCreate_; }
  void SetOnCreate(TNotifyEvent onCreate) { onCreate_ = std::move(onCreate); }

  void Show();
  void Close();

 private:
  void CentreOnDesktop();
  void ApplySizeRule();
  void ReleaseSizeRule();
  void Shown();

  std::string caption_;
  TColor color_ = clBtnFace;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TControl* activeControl_ = nullptr;
  bool shownBefore_ = false;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<CanvasSurface> surface_;
  std::unique_ptr<TCanvas> canvas_;
  TNotifyEvent onCreate_;
};
