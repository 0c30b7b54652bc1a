#include "platform/private/qt_bridge.h"

#include <QFontMetrics>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/font.h"

namespace {

// Windows-1252 at 0x80-0x9F; the five unassigned codes pass through as their C1 controls.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// "MS Sans Serif" has no metric-compatible twin on free systems; Liberation Sans is the sans-serif that
// fonts-liberation always installs, so labels look alike on every machine. Other names go to fontconfig,
// which maps "Courier New" to its metric twin Liberation Mono.
QString FamilyFor(const char* faceName) {
  if (std::strcmp(faceName, "MS Sans Serif") == 0) return QStringLiteral("Liberation Sans");
  return QString::fromLatin1(faceName);
}

}  // namespace

QColor ToQColor(TColor color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QString FromCp1252(std::string_view text) {
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    result.append(byte >= 0x80 && byte <= 0x9F ? QChar(kCp1252High[byte - 0x80]) : QChar(byte));
  }
  return result;
}

QFont ToQFont(const LOGFONTA& record) {
  QFont font(FamilyFor(record.lfFaceName));
  font.setStyleHint(QFont::AnyStyle);
  if (std::strcmp(record.lfFaceName, "Courier New") == 0) font.setStyleHint(QFont::TypeWriter);
  const int height = record.lfHeight == 0 ? -13 : record.lfHeight;
  if (height < 0) {
    font.setPixelSize(-height);
  } else {
    // A positive height is the whole cell; scale the character height so the cell comes out that tall.
    font.setPixelSize(height);
    const int cell = QFontMetrics(font).height();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(height) * height / cell))));
  }
  if (record.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(record.lfWeight, 100, 900)));
  font.setItalic(record.lfItalic != 0);
  font.setUnderline(record.lfUnderline != 0);
  font.setStrikeOut(record.lfStrikeOut != 0);
  return font;
}

LOGFONTA RecordOf(const TFont& font) {
  LOGFONTA record{};
  GetObjectA(font.Handle(), sizeof record, &record);
  return record;
}
