/*
 * Cuts the picture into a literal prefix, a run of placeholders and a literal suffix, prints the
 * rounded magnitude with every decimal the run allows, then trims or pads the digits to what the
 * placeholders demand.
 */
#include "platform/format_float.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool IsPlaceholder(char c) {
  return c == '0' || c == '#';
}

// The locale's separator when it is a single byte of the code page, else a point.
char DecimalSeparator() {
  const QString separator = QLocale().decimalPoint();
  if (separator.size() == 1 && separator[0].unicode() < 0x100)
    return static_cast<char>(separator[0].unicode());
  return '.';
}

}  // namespace

std::string FormatFloat(std::string_view picture, long double value) {
  const std::size_t first = picture.find_first_of("0#");
  // Without a placeholder the picture is returned unchanged and the value is ignored.
  if (first == std::string_view::npos) return std::string(picture);
  std::size_t last = first;
  while (last < picture.size() && (IsPlaceholder(picture[last]) || picture[last] == '.')) ++last;
  const std::string_view prefix = picture.substr(0, first);
  const std::string_view number = picture.substr(first, last - first);
  const std::string_view suffix = picture.substr(last);

  const std::size_t point = number.find('.');
  const std::string_view integerPart = number.substr(0, point);
  const std::string_view fractionPart = point == std::string_view::npos ? "" : number.substr(point + 1);
  const int minimumIntegerDigits = static_cast<int>(std::count(integerPart.begin(), integerPart.end(), '0'));
  const int decimals = static_cast<int>(fractionPart.size());
  // With no '0' the search yields npos, and adding 1 wraps to 0; "0#" gives 1.
  const int requiredDecimals = static_cast<int>(fractionPart.find_last_of('0') + 1);

  const long double scale = std::pow(10.0L, decimals);
  // Halves are settled here, before printing: 2.25 with one decimal becomes 22.5, then 23, then
  // 2.3.
  const long double magnitude = std::round(std::fabs(value) * scale) / scale;

  // The first call only measures; the second also writes the terminator, hence size plus one.
  std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*Lf", decimals, magnitude)), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.*Lf", decimals, magnitude);
  std::string integerDigits = text.substr(0, text.find('.'));
  std::string fractionDigits = decimals > 0 ? text.substr(text.find('.') + 1) : std::string();

  // For "0.0#", 1.50 becomes 1.5, while 2.00 stops at 2.0.
  while (static_cast<int>(fractionDigits.size()) > requiredDecimals && fractionDigits.back() == '0')
    fractionDigits.pop_back();
  // "#.0" shows 0.5 without its leading zero; "00" pads 7 to 07.
  if (integerDigits == "0" && minimumIntegerDigits == 0) integerDigits.clear();
  while (static_cast<int>(integerDigits.size()) < minimumIntegerDigits) integerDigits.insert(0, 1, '0');

  std::string result;
  // Testing the rounded magnitude keeps -0.04 under "0.0" from showing a minus sign.
  if (value < 0 && magnitude != 0) result += '-';
  result += prefix;
  result += integerDigits;
  if (!fractionDigits.empty()) {
    result += DecimalSeparator();
    result += fractionDigits;
  }
  result += suffix;
  return result;
}
