#pragma once

#include <string>
#include <string_view>

// Formats value by a picture such as "0.0" or "+0.0": '0' a digit always shown, '#' a digit shown when
// significant, '.' the user's locale decimal separator, anything else a literal. As many decimals as
// the picture has placeholders after its point, rounded half away from zero; a '-' leads a negative
// value that does not round to zero. The result is single-byte Windows-1252 text.
std::string FormatFloat(std::string_view picture, long double value);
