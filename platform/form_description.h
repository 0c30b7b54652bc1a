#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi.h"
#include "platform/graphics.h"

// A window as data: its properties and its controls. The application object builds the window from it.

enum TFormBorderStyle { bsSizeable, bsSingle };
enum TPosition { poDesigned, poDesktopCenter };

struct TFontDescription {
  const char* Name;
  int Height;
  std::uint8_t Charset = DEFAULT_CHARSET;
  TColor Color = clWindowText;
  TFontStyles Style = 0;
};

struct TControlDescription {
  const char* ClassName;
  const char* Name;
  int Left;
  int Top;
  int Width;
  int Height;
  const char* Caption = nullptr;
  // A control without a font of its own keeps the one it was created with.
  const TFontDescription* Font = nullptr;
  // Controls the Tab key visits, lowest first; the lowest has the focus when the window opens.
  int TabOrder = -1;
  const char* OnClick = nullptr;
};

struct TFormDescription {
  const char* ClassName;
  const char* Name;
  const char* Caption;
  int Left;
  int Top;
  int ClientWidth;
  int ClientHeight;
  TFormBorderStyle BorderStyle;
  TColor Color;
  TFontDescription Font;
  TPosition Position;
  // Layouts are in pixels at this density; the layer does not rescale them.
  int PixelsPerInch;
  const char* OnCreate = nullptr;
  std::span<const TControlDescription> Controls;
};
