/*
 * Keeps font properties and a GDI handle in step. Property setters go through Changed, which drops
 * a handle that no longer fits and then calls the listener; the next Handle() builds another from
 * the properties. SetHandle works the other way, reading the properties out of the handle.
 */
#include "platform/font.h"

#include <algorithm>
#include <cstring>

#include "platform/private/gdi_objects.h"

TFont::~TFont() {
  if (handle_) DeleteObject(handle_);
}

void TFont::SetName(std::string_view name) {
  if (name_ == name) return;
  name_ = name;
  Changed(true);
}

void TFont::SetHeight(int height) {
  if (height_ == height) return;
  height_ = height;
  Changed(true);
}

void TFont::SetCharset(std::uint8_t charset) {
  if (charset_ == charset) return;
  charset_ = charset;
  Changed(true);
}

void TFont::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  // The colour is no part of a LOGFONTA, so the handle still fits.
  Changed(false);
}

void TFont::SetStyle(TFontStyles style) {
  if (style_ == style) return;
  style_ = style;
  Changed(true);
}

HFONT TFont::Handle() const {
  if (!handle_) {
    const LOGFONTA record = PropertiesRecord();
    handle_ = CreateFontIndirectA(&record);
  }
  return handle_;
}

void TFont::SetHandle(HFONT handle) {
  if (handle == handle_) return;
  if (handle_) DeleteObject(handle_);
  handle_ = handle;
  // A handle that is not live is still stored, but the properties keep their old values.
  if (IsLive(handle_)) {
    const LOGFONTA& record = handle_->logFont;
    name_ = record.lfFaceName;
    height_ = record.lfHeight;
    charset_ = record.lfCharSet;
    style_ = (record.lfWeight >= FW_BOLD ? fsBold : 0u) | (record.lfItalic ? fsItalic : 0u) |
             (record.lfUnderline ? fsUnderline : 0u) | (record.lfStrikeOut ? fsStrikeOut : 0u);
  }
  // Passing true here would delete the handle just taken over.
  Changed(false);
}

void TFont::Assign(const TFont& source) {
  if (&source == this) return;
  name_ = source.name_;
  height_ = source.height_;
  charset_ = source.charset_;
  color_ = source.color_;
  style_ = source.style_;
  Changed(true);
}

void TFont::Changed(bool dropHandle) {
  if (dropHandle && handle_) {
    DeleteObject(handle_);
    handle_ = nullptr;
  }
  if (onChange_) onChange_();
}

LOGFONTA TFont::PropertiesRecord() const {
  LOGFONTA record{};
  record.lfHeight = height_;
  record.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
  record.lfItalic = (style_ & fsItalic) ? 1 : 0;
  record.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
  record.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
  record.lfCharSet = charset_;
  // Leaves the last byte of the zeroed face name as its terminator: with LF_FACESIZE at 32, a
  // 40-character name is cut to 31.
  const std::size_t length = std::min<std::size_t>(name_.size(), LF_FACESIZE - 1);
  std::memcpy(record.lfFaceName, name_.data(), length);
  return record;
}
