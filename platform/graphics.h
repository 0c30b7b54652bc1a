#pragma once

#include <cstdint>

// Colours are 0x00BBGGRR, the byte order of the GDI's colour references.
using TColor = std::int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
// System colours resolve to fixed values, so the window looks the same on every desktop and in tests.
inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor clWindowText = 0x000000;

enum TBrushStyle { bsSolid, bsClear };

// pfDevice is a bitmap's format until it is given another: 32 bits per pixel.
enum TPixelFormat { pfDevice, pf8bit };

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
