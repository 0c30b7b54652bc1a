/*
 * Creates and deletes palettes and fonts, keeping each live handle in a set for its kind. Handles
 * are checked by looking up the pointer, without dereferencing it, so null and already deleted
 * handles are refused. The sets have no locking, so calls must not overlap across threads.
 */
#include "platform/gdi.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/private/gdi_objects.h"

namespace {

std::unordered_set<HPALETTE>& Palettes() {
  static std::unordered_set<HPALETTE> live;
  return live;
}

std::unordered_set<HFONT>& Fonts() {
  static std::unordered_set<HFONT> live;
  return live;
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
  if (!logPalette || logPalette->palVersion != 0x300 || logPalette->palNumEntries > 256) return nullptr;
  auto* palette = new GdiPalette;
  palette->count = logPalette->palNumEntries;
  // Entries past count stay zero.
  std::copy_n(logPalette->palPalEntry, palette->count, palette->entries.begin());
  Palettes().insert(palette);
  return palette;
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (!logFont) return nullptr;
  auto* font = new GdiFont;
  font->logFont = *logFont;
  // The face name is read as a C string later; a record without its terminator must not run past it.
  font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  Fonts().insert(font);
  return font;
}

int GetObjectA(HFONT font, int size, void* buffer) {
  if (!IsLive(font) || size <= 0 || !buffer) return 0;
  // A smaller size gives a truncated record: 28 bytes end just before the face name.
  const int copied = std::min<int>(size, sizeof(LOGFONTA));
  std::memcpy(buffer, &font->logFont, copied);
  return copied;
}

bool DeleteObject(HPALETTE palette) {
  // Erasing first makes the set decide: a second delete of the same handle finds nothing and
  // returns false.
  if (Palettes().erase(palette) == 0) return false;
  delete palette;
  return true;
}

bool DeleteObject(HFONT font) {
  if (Fonts().erase(font) == 0) return false;
  delete font;
  return true;
}

bool IsLive(HPALETTE palette) {
  return Palettes().contains(palette);
}

bool IsLive(HFONT font) {
  return Fonts().contains(font);
}

int LivePaletteCount() {
  return static_cast<int>(Palettes().size());
}

int LiveFontCount() {
  return static_cast<int>(Fonts().size());
}
