/*
 * Groups wrong decisions into error events and counts each event's pattern of signs in a
 * histogram. Both CountErrorEvents overloads, for bytes and for packed bits, find the differing
 * positions in rising order and feed them to an EventCounter, which closes an event when the next
 * error is too far away and adds to the caller's histogram and examples. Patterns up to kLongest
 * bits have a dense code that PatternCode and PatternOfCode convert both ways; longer ones are
 * only totalled. The histogram's table stays empty until something is counted, and empty means all
 * zeros.
 */
#include "labengine/detect/events.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "labengine/errors.h"

namespace vorlund::lab {

namespace {

constexpr int kLongest = kMaxHistogramPatternLength;

// Entry n is 3^n, worked out at compile time so that the counting loop only looks it up.
constexpr std::array<std::uint64_t, kLongest + 1> kPowersOf3 = [] {
  std::array<std::uint64_t, kLongest + 1> powers{};
  for (int n = 0; n <= kLongest; ++n) powers[static_cast<std::size_t>(n)] = PowerOf3(n);
  return powers;
}();

// A pattern's entries as base-3 digits, the first most significant: 0 -> 0, +1 -> 1, -1 -> 2.
constexpr std::uint64_t Digit(std::int8_t e) {
  return e > 0 ? 1 : (e < 0 ? 2 : 0);
}
constexpr std::int8_t Entry(std::uint64_t digit) {
  return digit == 1 ? std::int8_t{1} : (digit == 2 ? std::int8_t{-1} : std::int8_t{0});
}

// The dense index of n digits with nonzero ends: the 2 * 3^(n-2) shorter patterns first, then the four
// choices of the ends times the 3^(n-2) middles.
std::size_t CodeOfDigits(std::uint64_t digits, std::size_t n) {
  // The two single-bit patterns take codes 0 and 1. As a longer example, "+0-" is digits 1, 0, 2,
  // or 11: middles is 3, first 1, middle 0 and last 2, so the code is 6 + 1 * 3 + 0 = 9. Zero ends
  // would wrap the subtractions.
  if (n == 1) return static_cast<std::size_t>(digits - 1);
  const std::uint64_t middles = kPowersOf3[n - 2];
  const std::uint64_t last = digits % 3;
  const std::uint64_t middle = digits / 3 % middles;
  const std::uint64_t first = digits / 3 / middles;
  return static_cast<std::size_t>(2 * middles + ((first - 1) * 2 + (last - 1)) * middles + middle);
}

// The byte of a nonzero word that is first in memory, and the word without it.
int FirstByte(std::uint64_t word) {
  // On a little-endian machine the first byte in memory is the lowest of the word, so trailing
  // zeros are counted: a lowest set bit of 16 gives byte 2. A zero word would give 8, which is no
  // byte.
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(word) / 8;
  return std::countl_zero(word) / 8;
}
std::uint64_t WithoutByte(std::uint64_t word, int byte) {
  // Clears the whole byte, so each differing byte counts as one error however many of its bits
  // differ.
  const int shift = std::endian::native == std::endian::little ? 8 * byte : 56 - 8 * byte;
  return word & ~(std::uint64_t{0xFF} << shift);
}

}  // namespace

int ErrorEvent::bit_errors() const {
  return static_cast<int>(
      std::count_if(pattern.begin(), pattern.end(), [](std::int8_t e) { return e != 0; }));
}

namespace {

// The events of errors given in increasing position: an event ends where more than `gap` correct bits
// follow its last error.
class EventCounter {
 public:
  // Two errors with `gap` correct bits between them lie gap + 1 apart. With a gap of 2, errors at
  // 10 and 13 share an event, while 10 and 14 make two.
  EventCounter(int gap, std::uint64_t offset, EventHistogram& histogram, std::vector<ErrorEvent>& examples,
               std::size_t keep)
      : farthest_(static_cast<std::size_t>(gap) + 1),
        offset_(offset),
        histogram_(histogram),
        examples_(examples),
        keep_(keep) {}

  // A wrong bit at k, decided 1 where the truth is 0 (up) or the other way.
  void Error(std::size_t k, bool up) {
    // Positions must rise from call to call, because the unsigned distance to last_ would wrap
    // otherwise.
    const std::uint64_t digit = up ? 1 : 2;
    ++tally_.bit_errors;
    // An event ends at an error more than gap + 1 bits after the one before it.
    if (open_ && k - last_ > farthest_) Close();
    if (!open_) {
      open_ = true;
      start_ = k;
      digits_ = digit;
      errors_ = 1;
      // The limit applies to the whole vector, including examples the caller already had in it.
      // The choice is made once per event, so a kept example is always complete.
      example_ = examples_.size() < keep_;
      if (example_) examples_.push_back({offset_ + k, {Entry(digit)}});
    } else {
      // Moves the digits up by the distance, which fills in zeros for the correct bits: + at 5 and
      // - at 8 give 1 * 27 + 2 = 29, or 1002 in base 3. Past kLongest bits the digits are left
      // stale, which avoids overflow, and Close does not read them.
      if (k - start_ < static_cast<std::size_t>(kLongest)) digits_ = digits_ * kPowersOf3[k - last_] + digit;
      ++errors_;
      if (example_) {
        std::vector<std::int8_t>& pattern = examples_.back().pattern;
        pattern.insert(pattern.end(), k - last_ - 1, std::int8_t{0});
        pattern.push_back(Entry(digit));
      }
    }
    // Set last, since the distances above need the previous error's position.
    last_ = k;
  }

  ErrorTally Finish() {
    // No later error closes the final event, so it is closed here. An event therefore never
    // continues into the next call's block.
    if (open_) Close();
    return tally_;
  }

 private:
  void Close() {
    const std::size_t length = last_ - start_ + 1;
    if (length <= static_cast<std::size_t>(kLongest)) {
      histogram_.AddCode(CodeOfDigits(digits_, length));
    } else {
      // AddCode raises `events` itself; this branch bypasses it and must count the event in both
      // totals.
      ++histogram_.longer_events;
      ++histogram_.events;
    }
    // Squares are summed per event: events of 1 and 3 errors add 1 + 9 = 10, where bit_errors
    // gains 4.
    tally_.event_error_squares += errors_ * errors_;
    open_ = false;
  }

  std::size_t farthest_;
  std::uint64_t offset_;
  EventHistogram& histogram_;
  std::vector<ErrorEvent>& examples_;
  std::size_t keep_;
  ErrorTally tally_;
  bool open_ = false;
  std::size_t start_ = 0;
  std::size_t last_ = 0;
  std::uint64_t digits_ = 0;  // of the open event, while it is at most kLongest bits long
  std::uint64_t errors_ = 0;
  bool example_ = false;  // the open event is examples_.back()
};

}  // namespace

ErrorTally CountErrorEvents(std::span<const std::uint8_t> truth, std::span<const std::uint8_t> decided,
                            int gap, std::uint64_t offset, EventHistogram& histogram,
                            std::vector<ErrorEvent>& examples, std::size_t keep) {
  if (truth.size() != decided.size()) throw InputError("decisions and truth differ in length");
  if (gap < 0) throw InputError("an error event's gap cannot be negative");
  EventCounter counter(gap, offset, histogram, examples, keep);
  const std::size_t size = truth.size();
  std::size_t k = 0;
  // Compares eight bytes at a time, so a stretch without errors costs one xor per word. memcpy
  // allows spans of any alignment, and the loop after this one takes the last 0 to 7 bytes.
  for (; k + 8 <= size; k += 8) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, truth.data() + k, 8);
    std::memcpy(&b, decided.data() + k, 8);
    for (std::uint64_t differ = a ^ b; differ != 0;) {
      const int byte = FirstByte(differ);
      differ = WithoutByte(differ, byte);
      const std::size_t at = k + static_cast<std::size_t>(byte);
      counter.Error(at, decided[at] > truth[at]);
    }
  }
  for (; k < size; ++k)
    if (decided[k] != truth[k]) counter.Error(k, decided[k] > truth[k]);
  return counter.Finish();
}

std::vector<ErrorEvent> FindErrorEvents(std::span<const std::uint8_t> truth,
                                        std::span<const std::uint8_t> decided, int gap,
                                        std::uint64_t offset) {
  // Every event kept whole: the same grouping the sweeps count, not a second copy of it.
  std::vector<ErrorEvent> events;
  // Needed only as an argument; its counts are dropped. The unlimited `keep` makes every event an
  // example.
  EventHistogram histogram;
  (void)CountErrorEvents(truth, decided, gap, offset, histogram, events,
                         std::numeric_limits<std::size_t>::max());
  return events;
}

ErrorTally CountErrorEvents(const PackedBits& truth, const PackedBits& decided, int gap, std::uint64_t offset,
                            EventHistogram& histogram, std::vector<ErrorEvent>& examples, std::size_t keep) {
  if (truth.size != decided.size) throw InputError("decisions and truth differ in length");
  if (gap < 0) throw InputError("an error event's gap cannot be negative");
  const std::size_t words = (truth.size + 63) / 64;
  // The last word read is at (words - 1) * stride, so checking that index covers the whole loop.
  // An empty block is let through before words - 1 can wrap.
  for (const PackedBits* bits : {&truth, &decided})
    if (bits->stride < 1 || (words > 0 && (words - 1) * bits->stride >= bits->words.size()))
      throw InputError("packed bits hold fewer words than their size needs");
  EventCounter counter(gap, offset, histogram, examples, keep);
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t up = decided.words[w * decided.stride];
    std::uint64_t differ = truth.words[w * truth.stride] ^ up;
    // Bits past the size may hold anything and must not count. For size 70 the mask keeps the low
    // 6 bits of the second word. A full last word skips this, as its mask would come out as 0 and
    // drop all its errors.
    if (w == words - 1 && truth.size % 64 != 0) differ &= (std::uint64_t{1} << (truth.size % 64)) - 1;
    // Each round clears the lowest set bit, so errors reach the counter in the rising order it
    // needs.
    for (; differ != 0; differ &= differ - 1) {
      const int b = std::countr_zero(differ);
      // The bits differ here, so a decided 1 means the truth is 0.
      counter.Error(w * 64 + static_cast<std::size_t>(b), ((up >> b) & 1u) != 0);
    }
  }
  return counter.Finish();
}

std::string PatternText(std::span<const std::int8_t> pattern) {
  std::string text;
  text.reserve(pattern.size());
  for (const std::int8_t e : pattern) text += e > 0 ? '+' : (e < 0 ? '-' : '0');
  return text;
}

std::vector<std::int8_t> ParsePatternText(const std::string& text) {
  std::vector<std::int8_t> pattern;
  pattern.reserve(text.size());
  for (const char c : text) {
    if (c == '+')
      pattern.push_back(1);
    else if (c == '-')
      pattern.push_back(-1);
    else if (c == '0')
      pattern.push_back(0);
    else
      throw InputError("an error pattern holds only +, - and 0, not \"" + text + "\"");
  }
  return pattern;
}

std::size_t PatternCode(std::span<const std::int8_t> pattern) {
  // CodeOfDigits checks nothing itself, so length and ends are settled before it is called.
  if (pattern.empty() || pattern.size() > static_cast<std::size_t>(kLongest) || pattern.front() == 0 ||
      pattern.back() == 0)
    throw InputError("the histogram counts error patterns of 1 to " + std::to_string(kLongest) +
                     " bits, nonzero at both ends, not \"" + PatternText(pattern) + "\"");
  std::uint64_t digits = 0;
  for (const std::int8_t e : pattern) digits = digits * 3 + Digit(e);
  return CodeOfDigits(digits, pattern.size());
}

std::vector<std::int8_t> PatternOfCode(std::size_t code) {
  if (code >= kHistogramPatterns) throw InputError("no error pattern has code " + std::to_string(code));
  if (code < 2) return {Entry(code + 1)};
  // Patterns of up to n bits number 2 * 3^(n-1), so the loop finds the shortest length whose range
  // holds the code. Code 9 is not below 6 but is below 18, so n is 3; within is 3, ends 1 and
  // middle 0, which gives back "+0-".
  std::size_t n = 2;
  while (code >= 2 * kPowersOf3[n - 1]) ++n;
  const std::uint64_t middles = kPowersOf3[n - 2];
  const std::uint64_t within = code - 2 * middles;
  const std::uint64_t ends = within / middles;
  std::uint64_t middle = within % middles;
  std::vector<std::int8_t> pattern(n);
  pattern.front() = Entry(ends / 2 + 1);
  pattern.back() = Entry(ends % 2 + 1);
  // Fills the middle from its least significant digit backwards. For n = 2 there is no middle and
  // the loop does not run.
  for (std::size_t i = n - 2; i >= 1; --i, middle /= 3) pattern[i] = Entry(middle % 3);
  return pattern;
}

void EventHistogram::AddCode(std::size_t code, std::uint64_t n) {
  // The table is allocated on first use, so a histogram without counts stays small. `code` is not
  // checked and must be below kHistogramPatterns.
  if (counts.empty()) counts.assign(kHistogramPatterns, 0);
  counts[code] += n;
  events += n;
}

void EventHistogram::Add(const ErrorEvent& event) {
  if (event.length() > kLongest) {
    ++longer_events;
    ++events;
  } else {
    AddCode(PatternCode(event.pattern));
  }
}

void EventHistogram::Merge(const EventHistogram& other) {
  events += other.events;
  longer_events += other.longer_events;
  // A table is either empty or full size. An empty one adds nothing or is replaced by a copy, so
  // the loop below can index both alike.
  if (other.counts.empty()) return;
  if (counts.empty()) {
    counts = other.counts;
    return;
  }
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += other.counts[i];
}

std::uint64_t EventHistogram::Count(std::span<const std::int8_t> pattern) const {
  // Longer patterns have no counter of their own and report 0. Once the table exists, PatternCode
  // throws for an empty pattern or one with a zero end.
  if (counts.empty() || pattern.size() > static_cast<std::size_t>(kLongest)) return 0;
  return counts[PatternCode(pattern)];
}

std::vector<std::pair<std::string, std::uint64_t>> EventHistogram::Patterns() const {
  std::vector<std::pair<std::string, std::uint64_t>> patterns;
  // Codes rise with length, so shorter patterns come first.
  for (std::size_t code = 0; code < counts.size(); ++code)
    if (counts[code] > 0) patterns.emplace_back(PatternText(PatternOfCode(code)), counts[code]);
  return patterns;
}

std::vector<std::pair<std::string, std::uint64_t>> EventHistogram::MostFrequent(std::size_t n) const {
  std::vector<std::pair<std::string, std::uint64_t>> ranked = Patterns();
  // Ties go to the shorter pattern, then to text order, where + comes before - and - before 0.
  // Texts are distinct, so the ranking is the same on every run.
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    if (a.first.size() != b.first.size()) return a.first.size() < b.first.size();
    return a.first < b.first;
  });
  if (ranked.size() > n) ranked.resize(n);
  return ranked;
}

bool operator==(const EventHistogram& a, const EventHistogram& b) {
  if (a.events != b.events || a.longer_events != b.longer_events) return false;
  // No counts and counts of zero are the same histogram.
  const auto count = [](const EventHistogram& h, std::size_t code) {
    return h.counts.empty() ? std::uint64_t{0} : h.counts[code];
  };
  // Runs over all codes rather than one table's size, since either table may be empty.
  for (std::size_t code = 0; code < kHistogramPatterns; ++code)
    if (count(a, code) != count(b, code)) return false;
  return true;
}

}  // namespace vorlund::lab
