#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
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

// Error events of decided against truth (same sizes, bits 0 or 1); `offset` is added to every start.
std::vector<ErrorEvent> FindErrorEvents(std::span<const std::uint8_t> truth,
                                        std::span<const std::uint8_t> decided, int gap,
                                        std::uint64_t offset = 0);

// "+0-" for (1, 0, -1): the histogram's names and the text in reports.
std::string PatternText(std::span<const std::int8_t> pattern);
std::vector<std::int8_t> ParsePatternText(const std::string& text);  // InputError on other characters

// The histogram counts every pattern of up to L = 7 bits on its own and longer events in one bucket. There
// are 2 patterns of one bit and 4 * 3^(n-2) of n bits (entries in {-1, 0, +1}, nonzero at both ends), so
// 2 * 3^(L-1) = 1,458 in all: 11.7 KB of counts per point whatever its bit count. A results file names
// each counted pattern with its count, at most 31 + n bytes for a pattern of n bits (20 digits of count),
// which bounds a point's histogram to 54,676 bytes and a 16-point shard's histograms to 875 KB.
inline constexpr int kMaxHistogramPatternLength = 7;
inline constexpr int kKeptExampleEvents = 16;

constexpr std::uint64_t PowerOf3(int n) {
  std::uint64_t power = 1;
  for (int k = 0; k < n; ++k) power *= 3;
  return power;
}
inline constexpr std::size_t kHistogramPatterns = 2 * PowerOf3(kMaxHistogramPatternLength - 1);

// A pattern's index among the histogram's: patterns of fewer bits first. InputError for a pattern that is
// empty, longer than kMaxHistogramPatternLength or zero at an end.
std::size_t PatternCode(std::span<const std::int8_t> pattern);
std::vector<std::int8_t> PatternOfCode(std::size_t code);  // code < kHistogramPatterns

// Counts of error-event patterns; longer patterns are counted together. Merged by adding counts, so the
// sum of any grouping of chunks or shards is the same.
struct EventHistogram {
  std::vector<std::uint64_t> counts;  // by PatternCode; empty while no pattern was counted
  std::uint64_t longer_events = 0;    // events longer than kMaxHistogramPatternLength
  std::uint64_t events = 0;           // all events, including the longer ones

  void Add(const ErrorEvent& event);
  void AddCode(std::size_t code, std::uint64_t n = 1);  // n events of pattern `code`
  void Merge(const EventHistogram& other);
  std::uint64_t Count(std::span<const std::int8_t> pattern) const;  // 0 for longer patterns
  // Every pattern counted, as PatternText, in code order.
  std::vector<std::pair<std::string, std::uint64_t>> Patterns() const;
  // The `n` most frequent patterns, most frequent first (ties: shorter pattern text, then text order).
  std::vector<std::pair<std::string, std::uint64_t>> MostFrequent(std::size_t n) const;
  friend bool operator==(const EventHistogram& a, const EventHistogram& b);
};

// What CountErrorEvents adds up besides the histogram.
struct ErrorTally {
  std::uint64_t bit_errors = 0;
  std::uint64_t event_error_squares = 0;  // sum over events of (bit errors in the event)^2
};

// The events FindErrorEvents finds, counted without building them: equal 8-byte words are skipped and each
// event's pattern code is built as its errors come. Every event goes into `histogram`; while `examples`
// holds fewer than `keep`, the next event is appended to it whole (start + offset). Bits are 0 or 1.
ErrorTally CountErrorEvents(std::span<const std::uint8_t> truth, std::span<const std::uint8_t> decided,
                            int gap, std::uint64_t offset, EventHistogram& histogram,
                            std::vector<ErrorEvent>& examples, std::size_t keep);

// Bits packed 64 to a word: bit k is bit k % 64 of words[(k / 64) * stride], as ChunkLanes holds a lane.
struct PackedBits {
  std::span<const std::uint64_t> words;
  std::size_t stride = 1;
  std::size_t size = 0;  // bits; those past it in the last word are not read
};

// The same from packed bits, 64 at a time, without unpacking them. InputError also for words too few for
// the size.
ErrorTally CountErrorEvents(const PackedBits& truth, const PackedBits& decided, int gap, std::uint64_t offset,
                            EventHistogram& histogram, std::vector<ErrorEvent>& examples, std::size_t keep);

}  // namespace vorlund::lab
