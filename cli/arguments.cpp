/*
 * Reads the text of command-line options into values and refuses bad text by throwing UsageError
 * with a short reason. The number readers rest on std::from_chars, which stops at the first
 * character it cannot use, so each one also checks that the whole text was consumed. ParseRunList
 * builds on SplitList and ParseRun, then sorts and merges what they give. Nearest stands apart: it
 * ranks candidate names by edit distance and refuses nothing.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using vorlund::lab::Quoted;

constexpr double kLargestCount = 9223372036854775808.0;  // 2^63

// Levenshtein distance kept in a single row: after pass i, row[j] is the cost of turning the first
// i characters of a into the first j of b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before the overwrite, because the next column needs the previous pass's value here
      // as its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::uint64_t ParseRun(std::string_view text) {
  std::uint64_t run = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), run);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw UsageError(Quoted(text) + " is not a run number (1 to " + std::to_string(kMaxRun) + ")");
  if (run == 0) throw UsageError("runs start at 1");
  if (run > kMaxRun) throw UsageError("runs go up to " + std::to_string(kMaxRun));
  return run;
}

std::string NumberText(double value) {
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, error == std::errc() ? end : digits);
}

double ParseNumber(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", so finiteness needs its own test.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    throw UsageError(Quoted(text) + " is not a number");
  return value;
}

}  // namespace

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item =
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    // Catches "", "a,,b" and "a,": after a last comma, start equals the text's size, where substr
    // gives an empty item instead of throwing.
    if (item.empty()) throw UsageError("empty entry in " + Quoted(text));
    items.emplace_back(item);
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

std::vector<RunRange> ParseRunList(std::string_view text) {
  std::vector<RunRange> given;
  for (const std::string& item : SplitList(text)) {
    const std::size_t dash = item.find('-');
    // Without a dash, dash + 1 wraps from npos to 0, which cannot equal item.size() because
    // SplitList refuses empty entries, so a lone run passes.
    if (dash == 0 || dash + 1 == item.size())
      throw UsageError(Quoted(item) + " is not a run N or a range A-B of runs");
    if (dash == std::string::npos) {
      const std::uint64_t run = ParseRun(item);
      given.push_back({run, run});
      continue;
    }
    const RunRange range{ParseRun(std::string_view(item).substr(0, dash)),
                         ParseRun(std::string_view(item).substr(dash + 1))};
    if (range.last < range.first) throw UsageError("range " + item + " runs backwards");
    given.push_back(range);
  }
  std::sort(given.begin(), given.end(),
            [](const RunRange& a, const RunRange& b) { return a.first < b.first; });
  std::vector<RunRange> merged;
  for (const RunRange& range : given) {
    // "20,1-5,6-9,3" sorts to 1-5, 3, 6-9, 20 and merges to 1-9, 20: the + 1 joins 6-9 to 1-5, and
    // max keeps 3 from shortening 1-5. No range ends above kMaxRun, so last + 1 cannot overflow.
    if (!merged.empty() && range.first <= merged.back().last + 1)
      merged.back().last = std::max(merged.back().last, range.last);
    else
      merged.push_back(range);
  }
  return merged;
}

std::uint64_t ParseCount(std::string_view text) {
  const double value = ParseNumber(text);
  if (value < 1.0) throw UsageError(Quoted(text) + " is below 1");
  if (value != std::floor(value)) throw UsageError(Quoted(text) + " is not a whole number");
  if (value > kLargestCount) throw UsageError(Quoted(text) + " is too large");
  // Plain digits are read exactly; doubles hold whole numbers exactly only up to 2^53.
  std::uint64_t exact = 0;
  // 9007199254740993 (2^53 + 1) would come back from the double as 9007199254740992; this read
  // keeps it. "1e9" stops at the e and falls through to the cast.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), exact);
  if (error == std::errc() && end == text.data() + text.size()) return exact;
  return static_cast<std::uint64_t>(value);
}

std::uint64_t ParseWholeNumber(std::string_view text, std::uint64_t lowest, std::uint64_t highest) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest ||
      value > highest)
    throw UsageError(Quoted(text) + " is not a whole number from " + std::to_string(lowest) + " to " +
                     std::to_string(highest));
  return value;
}

std::string Nearest(std::string_view typed, const std::vector<std::string>& names) {
  std::string best;
  // One more than the greatest distance accepted, as the test below is strict: 3 typed characters
  // allow 2 edits, 12 allow 4. On a tie the earlier name stays.
  std::size_t bestDistance = std::max<std::size_t>(2, typed.size() / 3) + 1;
  int startsOf = 0;
  std::string started;
  for (const std::string& name : names) {
    if (name.size() > typed.size() && name.compare(0, typed.size(), typed) == 0) {
      ++startsOf;
      started = name;
    }
    const std::size_t distance = EditDistance(typed, name);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = name;
    }
  }
  // A short prefix can be too many edits away: "--den" is 4 from "--density", over its limit of 2,
  // yet finds it if no other name starts that way.
  if (best.empty() && startsOf == 1) return started;
  return best;
}

double ParseNumber(std::string_view text, double lowest, double highest, bool lowest_excluded) {
  const double value = ParseNumber(text);
  if (lowest_excluded ? value > lowest && value <= highest : value >= lowest && value <= highest)
    return value;
  throw UsageError(Quoted(text) + " is not a number " + (lowest_excluded ? "above " : "from ") +
                   NumberText(lowest) + (lowest_excluded ? " up to " : " to ") + NumberText(highest));
}
