#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string_view>

#include "platform/gdi.h"
#include "platform/graphics.h"

class TFont;

QColor ToQColor(TColor color);
// Single-byte text in Windows-1252: 0x80-0x9F by the code page's table, every other byte as Latin-1.
QString FromCp1252(std::string_view text);
QFont ToQFont(const LOGFONTA& record);
// The record behind the font's current handle, escapement included.
LOGFONTA RecordOf(const TFont& font);
