#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "labengine/errors.h"

// Values of the command line's options, read from their text. Every reader throws UsageError with a short
// reason naming the bad part; the caller adds the option's name.

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value an option's reader gives; its failure, the engine's or ours, becomes a usage error naming the
// option.
template <class Read>
auto ForOption(const char* name, Read read) {
  try {
    return read();
  } catch (const vorlund::lab::InputError& error) {
    throw UsageError(std::string(name) + ": " + error.what());
  } catch (const UsageError& error) {
    throw UsageError(std::string(name) + ": " + error.what());
  }
}

// The highest run number `rows` accepts: runs are generated one after another from the start.
inline constexpr std::uint64_t kMaxRun = 100'000'000;

// Runs first .. last, both included.
struct RunRange {
  std::uint64_t first;
  std::uint64_t last;
  bool operator==(const RunRange&) const = default;
};

// "1-5,20,50": run numbers from 1 to kMaxRun, each range ascending. The result covers the same runs in
// ascending, disjoint, non-adjacent ranges, so every run is listed once.
std::vector<RunRange> ParseRunList(std::string_view text);

// A count of at least 1 in plain or scientific notation ("1000000", "1e9", "2.5e3"), which must be a
// whole number no larger than 2^63.
std::uint64_t ParseCount(std::string_view text);

// "a,b,c" -> {"a", "b", "c"}; empty entries are refused.
std::vector<std::string> SplitList(std::string_view text);

// A whole number from lowest to highest in plain notation.
std::uint64_t ParseWholeNumber(std::string_view text, std::uint64_t lowest, std::uint64_t highest);

// A finite number in plain or scientific notation from lowest to highest; with `lowest_excluded`, above
// lowest.
double ParseNumber(std::string_view text, double lowest, double highest, bool lowest_excluded = false);

// The name among `names` that `typed` most likely misspells (a few letters off, or the start of just one
// name), or empty when none is close.
std::string Nearest(std::string_view typed, const std::vector<std::string>& names);
