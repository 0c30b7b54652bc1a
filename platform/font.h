#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/gdi.h"
#include "platform/graphics.h"

// A font by its properties. Handle() gives a GDI font for them, made on demand and owned by the TFont;
// SetHandle() takes a handle over, releasing the one held, and takes the properties from it. A property
// change drops the handle, so any escapement it carried is gone too.
class TFont {
 public:
  TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  ~TFont();

  const std::string& Name() const { return name_; }
  void SetName(std::string_view name);
  // Negative: character height in pixels; positive: cell height including internal leading.
  int Height() const { return height_; }
  void SetHeight(int height);
  std::uint8_t Charset() const { return charset_; }
  void SetCharset(std::uint8_t charset);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);

  HFONT Handle() const;
  void SetHandle(HFONT handle);

  // Copies the properties; the handle is not shared.
  void Assign(const TFont& source);
  // Called after every change that alters how text looks.
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  void Changed(bool dropHandle);
  LOGFONTA PropertiesRecord() const;

  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  std::uint8_t charset_ = DEFAULT_CHARSET;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  mutable HFONT handle_ = nullptr;
  std::function<void()> onChange_;
};
