#pragma once

#include <cstdint>

// Stand-ins for the few GDI records and calls the program uses, with the GDI's byte layouts.

struct PALETTEENTRY {
  std::uint8_t peRed;
  std::uint8_t peGreen;
  std::uint8_t peBlue;
  std::uint8_t peFlags;
};

// Fixed at 256 entries, the only size the program builds, so no block is indexed past its declared end.
struct LOGPALETTE {
  std::uint16_t palVersion;
  std::uint16_t palNumEntries;
  PALETTEENTRY palPalEntry[256];
};
static_assert(sizeof(LOGPALETTE) == 1028);

inline constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  std::int32_t lfHeight;
  std::int32_t lfWidth;
  std::int32_t lfEscapement;
  std::int32_t lfOrientation;
  std::int32_t lfWeight;
  std::uint8_t lfItalic;
  std::uint8_t lfUnderline;
  std::uint8_t lfStrikeOut;
  std::uint8_t lfCharSet;
  std::uint8_t lfOutPrecision;
  std::uint8_t lfClipPrecision;
  std::uint8_t lfQuality;
  std::uint8_t lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60);

inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t OUT_TT_ONLY_PRECIS = 7;
inline constexpr std::int32_t FW_NORMAL = 400;
inline constexpr std::int32_t FW_BOLD = 700;

class GdiPalette;
class GdiFont;
using HPALETTE = GdiPalette*;
using HFONT = GdiFont*;

// Null when the record is not one the GDI accepts (version 0x300, at most 256 entries).
HPALETTE CreatePalette(const LOGPALETTE* logPalette);
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
// Copies up to size bytes of the font's record into buffer; returns the bytes copied, 0 for a dead handle.
int GetObjectA(HFONT font, int size, void* buffer);
// False, and nothing happens, for a handle that is not alive.
bool DeleteObject(HPALETTE palette);
bool DeleteObject(HFONT font);

// Objects created and not yet deleted, so tests can prove nothing leaks.
int LivePaletteCount();
int LiveFontCount();
