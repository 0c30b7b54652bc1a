/*
 * Checks how wrong bits are grouped into error events, how patterns turn into text and histogram
 * codes, and how the histogram adds, merges and ranks. A pattern holds decided minus truth for
 * each bit, so + is a 0 decided as 1 and - a 1 decided as 0. The early tests use bit strings
 * worked by hand; the last draws random blocks, groups them with a plain reference, and requires
 * FindErrorEvents and both forms of CountErrorEvents, bytes and packed words, to agree with it.
 */
#include "labengine/detect/events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "labengine/errors.h"
#include "labengine/model/target.h"
#include "tests/labengine/test_blocks.h"

namespace vorlund::lab {
namespace {

using testing::Bits;

TEST(ErrorEventTest, GroupsErrorsCloserThanTheGap) {
  struct Case {
    const char* truth;
    const char* decided;
    // The most correct bits that may lie between two errors of the same event.
    int gap;
    std::vector<std::pair<std::uint64_t, std::string>> events;  // start, pattern
  };
  // In 1000100001 the errors at 0, 4 and 9 have three and then four correct bits between them: gap
  // 2 separates all three, gap 3 joins only the first two.
  const Case cases[] = {
      {"0000000000", "0000000000", 2, {}},
      {"0000000000", "0010000000", 2, {{2, "+"}}},
      {"0010100000", "0000000000", 2, {{2, "-0-"}}},  // PR4's precoded event
      {"0010100000", "0000010000", 2, {{2, "-0-+"}}},
      {"1000100001", "0000000000", 2, {{0, "-"}, {4, "-"}, {9, "-"}}},  // three zeros apart: separate
      {"1000100001", "0000000000", 3, {{0, "-000-"}, {9, "-"}}},
      {"0110000000", "1001000000", 0, {{0, "+--+"}}},
      {"0101000000", "0000000000", 0, {{1, "-"}, {3, "-"}}},
      {"1111111111", "0000000000", 2, {{0, "----------"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.truth) + " vs " + c.decided);
    const std::vector<ErrorEvent> events = FindErrorEvents(Bits(c.truth), Bits(c.decided), c.gap, 0);
    std::vector<std::pair<std::uint64_t, std::string>> seen;
    for (const ErrorEvent& event : events) seen.emplace_back(event.start, PatternText(event.pattern));
    EXPECT_EQ(seen, c.events);
  }
}

TEST(ErrorEventTest, OffsetMovesStartsAndErrorsAreCounted) {
  // The errors are at bits 2, 4 and 5, pattern -0-+: three wrong bits over a length of four,
  // starting at 1000 + 2.
  const std::vector<ErrorEvent> events = FindErrorEvents(Bits("0010100"), Bits("0000010"), 2, 1000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].start, 1002u);
  EXPECT_EQ(events[0].bit_errors(), 3);
  EXPECT_EQ(events[0].length(), 4);
}

TEST(ErrorEventTest, PatternTextReadsBack) {
  const std::vector<std::int8_t> pattern = {1, 0, -1, -1, 0, 1};
  EXPECT_EQ(PatternText(pattern), "+0--0+");
  EXPECT_EQ(ParsePatternText("+0--0+"), pattern);
  EXPECT_THROW((void)ParsePatternText("+1-"), InputError);
}

TEST(EventHistogramTest, MergesByAddingAndRanksByCount) {
  const auto event = [](const std::string& text) { return ErrorEvent{0, ParsePatternText(text)}; };
  EventHistogram a;
  EventHistogram b;
  for (const char* text : {"+0+", "+0+", "-", "+"}) a.Add(event(text));
  // One bit longer than the longest pattern with a count of its own, so it adds to events and
  // longer_events but never shows up in the ranking.
  const std::string too_long(kMaxHistogramPatternLength + 1, '+');
  for (const std::string& text : {std::string("-"), std::string("-"), std::string("+0+0+"), too_long})
    b.Add(event(text));
  // Each side brings four events. The single - of a and the two of b become 3, which moves it
  // ahead of +0+.
  a.Merge(b);
  EXPECT_EQ(a.events, 8u);
  EXPECT_EQ(a.longer_events, 1u);
  using Ranked = std::vector<std::pair<std::string, std::uint64_t>>;
  // + and +0+0+ both have one count, so the third place also pins down the order of ties.
  EXPECT_EQ(a.MostFrequent(3), (Ranked{{"-", 3}, {"+0+", 2}, {"+", 1}}));
  EXPECT_EQ(a.MostFrequent(10).size(), 4u);
}

// Every code names one pattern of 1 to L bits with nonzero ends, and the pattern gives back its code.
TEST(EventHistogramTest, CodesAreOneToOneWithShortPatterns) {
  // Indexed by pattern length; slot 0 stays empty, since a pattern has at least one bit.
  std::vector<std::size_t> of_length(kMaxHistogramPatternLength + 1, 0);
  for (std::size_t code = 0; code < kHistogramPatterns; ++code) {
    const std::vector<std::int8_t> pattern = PatternOfCode(code);
    ASSERT_GE(pattern.size(), 1u);
    ASSERT_LE(pattern.size(), static_cast<std::size_t>(kMaxHistogramPatternLength));
    EXPECT_NE(pattern.front(), 0);
    EXPECT_NE(pattern.back(), 0);
    // The round trip also shows that no two codes share a pattern, for one pattern could give back
    // only one of them.
    EXPECT_EQ(PatternCode(pattern), code) << PatternText(pattern);
    ++of_length[pattern.size()];
  }
  EXPECT_EQ(of_length[1], 2u);
  // From two bits on, each end is + or - and each of the n - 2 bits between has three values: for
  // n = 3 that is 2 * 3 * 2 = 12.
  for (int n = 2; n <= kMaxHistogramPatternLength; ++n)
    EXPECT_EQ(of_length[static_cast<std::size_t>(n)], 4 * PowerOf3(n - 2)) << n;
  // Refused are the empty pattern, a zero at either end, and eight bits with good ends, which are
  // too long.
  for (const char* bad : {"", "0+", "+0", "+000000+"})
    EXPECT_THROW((void)PatternCode(ParsePatternText(bad)), InputError) << bad;
  EXPECT_THROW((void)PatternOfCode(kHistogramPatterns), InputError);
}

// A flood of distinct patterns, most of them longer than L: the table keeps its size, every event is
// counted, and each short pattern's count is its true count.
TEST(EventHistogramTest, StaysBoundedUnderAFloodOfDistinctPatterns) {
  std::mt19937_64 random(3);
  std::map<std::string, std::uint64_t> truth;
  std::uint64_t longer = 0;
  EventHistogram histogram;
  constexpr int kEvents = 200'000;
  for (int i = 0; i < kEvents; ++i) {
    const auto length = static_cast<std::size_t>(1 + random() % 40);
    ErrorEvent event{static_cast<std::uint64_t>(i), std::vector<std::int8_t>(length)};
    for (std::int8_t& e : event.pattern) e = static_cast<std::int8_t>(static_cast<int>(random() % 3) - 1);
    // An event starts and ends on an error, so both ends must be nonzero. With length 1 the second
    // assignment overwrites the first, so a lone - can still occur.
    event.pattern.front() = 1;
    event.pattern.back() = random() % 2 == 0 ? 1 : -1;
    histogram.Add(event);
    if (event.length() > kMaxHistogramPatternLength)
      ++longer;
    else
      ++truth[PatternText(event.pattern)];
  }
  EXPECT_EQ(histogram.counts.size(), kHistogramPatterns);
  EXPECT_EQ(histogram.events, static_cast<std::uint64_t>(kEvents));
  EXPECT_EQ(histogram.longer_events, longer);
  // truth holds only patterns that occurred, so Patterns() must leave out those with a zero count
  // for the maps to match.
  const auto patterns = histogram.Patterns();
  const std::map<std::string, std::uint64_t> counted(patterns.begin(), patterns.end());
  EXPECT_EQ(counted, truth);
}

// The grouping written out the plain way, a bit at a time, for the counters to be checked against.
std::vector<ErrorEvent> ReferenceEvents(const std::vector<std::uint8_t>& truth,
                                        const std::vector<std::uint8_t>& decided, int gap,
                                        std::uint64_t offset) {
  std::vector<ErrorEvent> events;
  std::size_t last_error = 0;
  for (std::size_t k = 0; k < truth.size(); ++k) {
    if (decided[k] == truth[k]) continue;
    // k - last_error - 1 is the number of correct bits in between: errors at 2 and 5 have two, so
    // they join at gap 2 and split at gap 1.
    if (!events.empty() && k - last_error - 1 <= static_cast<std::size_t>(gap)) {
      // Fills the correct bits with zeros up to k. With offset 0, start 2 and an error at 5, the
      // pattern grows to three entries and the push below makes it four.
      events.back().pattern.resize(k - (events.back().start - offset), 0);
    } else {
      // Starts empty, because the push below writes the first error for new and continued events
      // alike.
      events.push_back({offset + k, {}});
    }
    events.back().pattern.push_back(static_cast<std::int8_t>(decided[k] - truth[k]));
    last_error = k;
  }
  return events;
}

// The word-wise counter against the plain grouping and FindErrorEvents: blocks whose lengths are not whole
// words, errors at their first and last bits, events across word boundaries, every gap a target has, and
// densities from lone errors to runs longer than the histogram's patterns.
TEST(ErrorEventTest, CountingFindsTheEventsOfThePlainGrouping) {
  struct Case {
    std::size_t bits;
    double error_rate;
  };
  // 64 bits fill one word exactly, while 4099 = 64 * 64 + 3 leaves three bits in the last. Rate
  // 1.0 makes the one-bit block certain to hold an error.
  const Case cases[] = {{1, 1.0}, {7, 0.5}, {9, 0.3}, {64, 0.02}, {1000, 0.01}, {4099, 0.1}, {4099, 0.6}};
  std::mt19937_64 random(11);
  for (const Case& c : cases) {
    for (int gap = 0; gap <= kMaxMemory; ++gap) {
      // Round 0 is the plain case, round 1 forces errors at both ends, round 2 starts with an
      // example already kept, and round 3 keeps none.
      for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, rate " + std::to_string(c.error_rate) + ", gap " +
                     std::to_string(gap) + ", round " + std::to_string(round));
        std::vector<std::uint8_t> truth(c.bits);
        std::vector<std::uint8_t> decided(c.bits);
        std::bernoulli_distribution wrong(c.error_rate);
        for (std::size_t k = 0; k < c.bits; ++k) {
          truth[k] = static_cast<std::uint8_t>(random() % 2);
          decided[k] = static_cast<std::uint8_t>(truth[k] ^ (wrong(random) ? 1 : 0));
        }
        if (round == 1) {  // the block's ends wrong
          decided.front() = static_cast<std::uint8_t>(truth.front() ^ 1);
          decided.back() = static_cast<std::uint8_t>(truth.back() ^ 1);
        }
        const std::vector<ErrorEvent> events = ReferenceEvents(truth, decided, gap, 500);
        EXPECT_EQ(FindErrorEvents(truth, decided, gap, 500), events);
        EventHistogram expected;
        std::uint64_t errors = 0;
        std::uint64_t squares = 0;
        for (const ErrorEvent& event : events) {
          expected.Add(event);
          errors += static_cast<std::uint64_t>(event.bit_errors());
          // Squared per event, not over the block: events of 3 and 1 errors add 9 + 1 = 10.
          squares += static_cast<std::uint64_t>(event.bit_errors() * event.bit_errors());
        }
        // Examples go on after those already kept, up to `keep` in all.
        std::vector<ErrorEvent> examples;
        // With one example already there and keep at 5, only the first four events found may be
        // added.
        if (round == 2) examples.push_back({1, {1}});
        const std::size_t keep = round == 3 ? 0 : 5;
        std::vector<ErrorEvent> expected_examples = examples;
        for (const ErrorEvent& event : events)
          if (expected_examples.size() < keep) expected_examples.push_back(event);

        EventHistogram histogram;
        // The byte form works on a copy, so that the packed form below starts from the same list.
        std::vector<ErrorEvent> unpacked_examples = examples;
        const ErrorTally tally =
            CountErrorEvents(truth, decided, gap, 500, histogram, unpacked_examples, keep);
        EXPECT_EQ(tally.bit_errors, errors);
        EXPECT_EQ(tally.event_error_squares, squares);
        EXPECT_EQ(histogram, expected);
        EXPECT_EQ(unpacked_examples, expected_examples);

        // Packed as the second of three interleaved lanes, the other lanes and the bits past the end
        // random.
        constexpr std::size_t kStride = 3;
        // Rounded up, so 1000 bits take 16 words, the last one only partly used.
        const std::size_t words = (c.bits + 63) / 64;
        std::vector<std::uint64_t> truth_words(words * kStride);
        std::vector<std::uint64_t> decided_words(words * kStride);
        for (std::size_t w = 0; w < truth_words.size(); ++w) {
          truth_words[w] = random();
          decided_words[w] = random();
        }
        for (std::size_t w = 0; w < words; ++w) {
          std::uint64_t t = 0;
          std::uint64_t d = 0;
          for (std::size_t b = 0; b < 64 && w * 64 + b < c.bits; ++b) {
            t |= std::uint64_t{truth[w * 64 + b]} << b;
            // Bit b of word w is bit w * 64 + b of the block, lowest bit first.
            d |= std::uint64_t{decided[w * 64 + b]} << b;
          }
          const std::size_t used = std::min<std::size_t>(64, c.bits - w * 64);
          // Marks the bits past the block's end: bits 9 to 63 for a block of 9. A full word is
          // handled apart because shifting a 64-bit value by 64 is undefined.
          const std::uint64_t beyond = used == 64 ? 0 : ~((std::uint64_t{1} << used) - 1);
          // The random bits past the end differ between truth and decided, so a counter that
          // failed to mask them would report errors that are not in the block.
          truth_words[w * kStride + 1] = t | (truth_words[w * kStride + 1] & beyond);
          decided_words[w * kStride + 1] = d | (decided_words[w * kStride + 1] & beyond);
        }
        EventHistogram packed_histogram;
        // subspan(1) puts the lane's first word at index 0, and its word w then lies at w *
        // kStride.
        const ErrorTally packed = CountErrorEvents(
            PackedBits{std::span<const std::uint64_t>(truth_words).subspan(1), kStride, c.bits},
            PackedBits{std::span<const std::uint64_t>(decided_words).subspan(1), kStride, c.bits}, gap, 500,
            packed_histogram, examples, keep);
        EXPECT_EQ(packed.bit_errors, errors);
        EXPECT_EQ(packed.event_error_squares, squares);
        EXPECT_EQ(packed_histogram, expected);
        EXPECT_EQ(examples, expected_examples);
      }
    }
  }
  EventHistogram histogram;
  std::vector<ErrorEvent> examples;
  EXPECT_THROW((void)CountErrorEvents(Bits("01"), Bits("0"), 2, 0, histogram, examples, 1), InputError);
  EXPECT_THROW((void)CountErrorEvents(Bits("01"), Bits("00"), -1, 0, histogram, examples, 1), InputError);
  // 65 bits need two words. At stride 2 the second would be at index 2, past the end of this
  // two-word span; at stride 1 it fits.
  const std::vector<std::uint64_t> words(2);
  EXPECT_THROW((void)CountErrorEvents(PackedBits{words, 2, 65}, PackedBits{words, 1, 65}, 2, 0, histogram,
                                      examples, 1),
               InputError);
}

}  // namespace
}  // namespace vorlund::lab
