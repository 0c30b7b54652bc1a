#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace vorlund::lab {

// An error event: a stretch of data bits where decisions differ from the truth, from its first wrong bit
// to its last, with no more than `gap` correct bits in a row inside it (gap = target memory in sweeps).
struct ErrorEvent {
  std::uint64_t start = 0;           // position of the first wrong bit (in a sweep: chunk * chunk_bits + k)
  std::vector<std::int8_t> pattern;  // decided - true, one entry per bit, first and last nonzero
  int length() const { return static_cast<int>(pattern.size()); }
  int bit_errors() const;
  friend bool operator==(const ErrorEvent&, const ErrorEvent&) = default;
};

// Error events of decided against truth (same sizes); `offset` is added to every start.
std::vector<ErrorEvent> FindErrorEvents(std::span<const std::uint8_t> truth,
                                        std::span<const std::uint8_t> decided, int gap,
                                        std::uint64_t offset = 0);

// "+0-" for (1, 0, -1): the key of the histogram and the text in reports.
std::string PatternText(std::span<const std::int8_t> pattern);
std::vector<std::int8_t> ParsePatternText(const std::string& text);  // InputError on other characters

inline constexpr int kMaxHistogramPatternLength = 32;
inline constexpr int kKeptExampleEvents = 16;

// Counts of error-event patterns; longer patterns are counted together. Merged by adding counts.
struct EventHistogram {
  std::map<std::string, std::uint64_t> counts;  // PatternText -> occurrences
  std::uint64_t longer_events = 0;              // events longer than kMaxHistogramPatternLength
  std::uint64_t events = 0;                     // all events, including the longer ones

  void Add(const ErrorEvent& event);
  void Merge(const EventHistogram& other);
  // The `n` most frequent patterns, most frequent first (ties: shorter pattern text, then text order).
  std::vector<std::pair<std::string, std::uint64_t>> MostFrequent(std::size_t n) const;
  friend bool operator==(const EventHistogram&, const EventHistogram&) = default;
};

}  // namespace vorlund::lab
