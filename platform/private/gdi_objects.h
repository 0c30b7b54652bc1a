#pragma once

#include <array>

#include "platform/gdi.h"

// What the layer's drawing code reads out of the GDI stand-in objects.

class GdiPalette {
 public:
  std::array<PALETTEENTRY, 256> entries{};
  int count = 0;
};

class GdiFont {
 public:
  LOGFONTA logFont{};
};

bool IsLive(HPALETTE palette);
bool IsLive(HFONT font);
