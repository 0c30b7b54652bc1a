#include "labengine/detect/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labengine/errors.h"
#include "tests/labengine/test_blocks.h"

namespace vorlund::lab {
namespace {

using testing::Bits;

TEST(ErrorEventTest, GroupsErrorsCloserThanTheGap) {
  struct Case {
    const char* truth;
    const char* decided;
    int gap;
    std::vector<std::pair<std::uint64_t, std::string>> events;  // start, pattern
  };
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
  const std::string too_long(kMaxHistogramPatternLength + 1, '+');
  for (const std::string& text : {std::string("-"), std::string("-"), std::string("+0+0+"), too_long})
    b.Add(event(text));
  a.Merge(b);
  EXPECT_EQ(a.events, 8u);
  EXPECT_EQ(a.longer_events, 1u);
  using Ranked = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(a.MostFrequent(3), (Ranked{{"-", 3}, {"+0+", 2}, {"+", 1}}));
  EXPECT_EQ(a.MostFrequent(10).size(), 4u);
}

}  // namespace
}  // namespace vorlund::lab
