/*
 * Turns a sweep given as text or as a Grid into the list of values to run. ParseGrid decides by
 * the colons: none means a comma list for ParseList, exactly two mean a range whose numbers go to
 * Values, which GridValues shares. Bad input ends in an InputError that shows the text or numbers
 * at fault.
 */
#include "labengine/model/grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "labengine/errors.h"

namespace vorlund::lab {

namespace {

// Division can land just under a whole number: 0.3 / 0.1 gives 2.9999999999999996, and without the
// slack floor would drop the last point of 0:0.1:0.3.
constexpr double kStopSlack = 1e-6;  // of a step

double ParseNumber(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end check refuses "2x"; it also
  // reads "inf" and "nan", which isfinite refuses.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    throw InputError(Quoted(text) + " is not a number");
  return value;
}

std::string Number(double value) {
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, error == std::errc() ? end : digits);
}

// `shown` names the grid in messages: the text it was read from, or its numbers.
std::vector<double> Values(const Grid& grid, const std::string& shown) {
  if (!std::isfinite(grid.start) || !std::isfinite(grid.step) || !std::isfinite(grid.stop))
    throw InputError(shown + " has a value that is not a finite number");
  if (!(grid.step > 0.0)) throw InputError("the step of " + shown + " is not above 0");
  if (grid.stop < grid.start) throw InputError("the range " + shown + " runs backwards");
  const double steps = std::floor((grid.stop - grid.start) / grid.step + kStopSlack);
  // Compared as a double before the casts below, since a tiny step can make the count too large
  // for an int or even infinite.
  if (steps + 1 > static_cast<double>(kMaxGridPoints))
    throw InputError(shown + " has more than " + std::to_string(kMaxGridPoints) + " points");
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= static_cast<int>(steps); ++i) values.push_back(grid.start + i * grid.step);
  return values;
}

std::vector<double> ParseList(std::string_view text) {
  std::vector<double> values;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t comma = text.find(',', begin);
    const std::string_view entry = text.substr(begin, comma == text.npos ? text.npos : comma - begin);
    if (entry.empty()) throw InputError("empty entry in " + Quoted(text));
    const double value = ParseNumber(entry);
    // Compared as numbers, not text: "2,6,2.0" gives 2, 6.
    if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
    if (comma == text.npos) return values;
    begin = comma + 1;
  }
}

}  // namespace

std::vector<double> GridValues(const Grid& grid) {
  return Values(grid, Number(grid.start) + ":" + Number(grid.step) + ":" + Number(grid.stop));
}

std::vector<double> ParseGrid(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == text.npos) return ParseList(text);
  const std::size_t second = text.find(':', first + 1);
  if (second == text.npos || text.find(':', second + 1) != text.npos)
    throw InputError(Quoted(text) + " is not START:STEP:STOP");
  const Grid grid{.start = ParseNumber(text.substr(0, first)),
                  .step = ParseNumber(text.substr(first + 1, second - first - 1)),
                  .stop = ParseNumber(text.substr(second + 1))};
  return Values(grid, Quoted(text));
}

}  // namespace vorlund::lab
