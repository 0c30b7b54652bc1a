#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A text a reader must refuse, and the reason it must give.
struct Refusal {
  const char* text;
  const char* reason;
};

template <class Read>
void ExpectRefusals(Read read, std::span<const Refusal> cases) {
  for (const Refusal& c : cases) {
    try {
      read(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const UsageError& error) {
      EXPECT_STREQ(error.what(), c.reason) << c.text;
    }
  }
}

TEST(ParseRunList, ListsRunsAscendingOnce) {
  struct Case {
    const char* text;
    std::vector<RunRange> runs;
  };
  const Case cases[] = {
      {"1", {{1, 1}}},
      {"1-100", {{1, 100}}},
      {"1-5,20,50", {{1, 5}, {20, 20}, {50, 50}}},
      {"50,20,1-5", {{1, 5}, {20, 20}, {50, 50}}},
      {"3-7,1-4,8", {{1, 8}}},  // overlapping and adjacent ranges join
      {"2,2,2", {{2, 2}}},
      {"100000000", {{100'000'000, 100'000'000}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRunList(c.text), c.runs) << c.text;
}

TEST(ParseRunList, RefusesWhatIsNotARunWithTheReason) {
  const Refusal cases[] = {
      {"0", "runs start at 1"},
      {"0-3", "runs start at 1"},
      {"5-2", "range 5-2 runs backwards"},
      {"", "empty entry in \"\""},
      {"1,,2", "empty entry in \"1,,2\""},
      {"x", "\"x\" is not a run number (1 to 100000000)"},
      {"1-", "\"1-\" is not a run N or a range A-B of runs"},
      {"-3", "\"-3\" is not a run N or a range A-B of runs"},
      {"1-2-3", "\"2-3\" is not a run number (1 to 100000000)"},
      {"1.5", "\"1.5\" is not a run number (1 to 100000000)"},
      {" 1", "\" 1\" is not a run number (1 to 100000000)"},
      {"100000001", "runs go up to 100000000"},
      {"99999999999999999999999", "\"99999999999999999999999\" is not a run number (1 to 100000000)"},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,,3",
       "empty entry in \"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,1...\" (44 characters)"},
  };
  ExpectRefusals([](std::string_view text) { ParseRunList(text); }, cases);
}

TEST(ParseSnrList, ReadsRangesAndLists) {
  struct Case {
    const char* text;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"2:0.5:4", {2.0, 2.5, 3.0, 3.5, 4.0}},
      {"0:0.1:0.3", {0.0, 0.1, 0.2, 0.30000000000000004}},  // start + 3 * step: the stop within slack counts
      {"2:3:7", {2.0, 5.0}},                                // stop not reached exactly
      {"5:1:5", {5.0}},
      {"-3:1.5:0", {-3.0, -1.5, 0.0}},
      {"2,6,10.5", {2.0, 6.0, 10.5}},
      {"6,2,6,2,6", {6.0, 2.0}},  // a repeated SNR runs once, where it first stands
      {"0,-0", {0.0}},
      {"7", {7.0}},
      {"1e1", {10.0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSnrList(c.text), c.values) << c.text;
}

TEST(ParseSnrList, RefusesBadRangesWithTheReason) {
  const Refusal cases[] = {
      {"1:0:3", "the step of \"1:0:3\" is not above 0"},
      {"1:-1:3", "the step of \"1:-1:3\" is not above 0"},
      {"3:1:1", "the range \"3:1:1\" runs backwards"},
      {"1:2", "\"1:2\" is not START:STEP:STOP"},
      {"1:2:3:4", "\"1:2:3:4\" is not START:STEP:STOP"},
      {"a:1:3", "\"a\" is not a number"},
      {"2,six", "\"six\" is not a number"},
      {"nan", "\"nan\" is not a number"},
      {"inf", "\"inf\" is not a number"},
      {"0:1e-9:1", "\"0:1e-9:1\" has more than 10000 points"},
  };
  ExpectRefusals([](std::string_view text) { ParseSnrList(text); }, cases);
}

TEST(ParseCount, TakesPlainAndScientificWholeNumbers) {
  struct Case {
    const char* text;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"1", 1},
      {"100", 100},
      {"1e9", 1'000'000'000},
      {"2.5e3", 2500},
      {"1E6", 1'000'000},
      {"9007199254740993", 9007199254740993ULL},  // above 2^53: read exactly, not through a double
      {"9223372036854775808", 9223372036854775808ULL},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCount(c.text), c.value) << c.text;
}

TEST(ParseCount, RefusesWhatIsNotACountWithTheReason) {
  const Refusal cases[] = {
      {"0", "\"0\" is below 1"},
      {"-5", "\"-5\" is below 1"},
      {"1.5", "\"1.5\" is not a whole number"},
      {"1e-3", "\"1e-3\" is below 1"},
      {"lots", "\"lots\" is not a number"},
      {"1e30", "\"1e30\" is too large"},
      {"", "\"\" is not a number"},
      {"10 ", "\"10 \" is not a number"},
  };
  ExpectRefusals([](std::string_view text) { ParseCount(text); }, cases);
}

TEST(ParseSeed, TakesTheWholeUnsignedRangeAndNothingElse) {
  EXPECT_EQ(ParseSeed("0"), 0u);
  EXPECT_EQ(ParseSeed("18446744073709551615"), 18446744073709551615ULL);
  for (const char* bad : {"18446744073709551616", "-1", "1e3", "seed", ""})
    EXPECT_THROW(ParseSeed(bad), UsageError) << bad;
}

TEST(ParseWholeNumber, TakesPlainNumbersInItsRangeOnly) {
  EXPECT_EQ(ParseWholeNumber("0", 0, 256), 0u);
  EXPECT_EQ(ParseWholeNumber("256", 0, 256), 256u);
  const Refusal cases[] = {
      {"257", "\"257\" is not a whole number from 0 to 256"},
      {"-1", "\"-1\" is not a whole number from 0 to 256"},
      {"1e2", "\"1e2\" is not a whole number from 0 to 256"},
      {"many", "\"many\" is not a whole number from 0 to 256"},
      {"", "\"\" is not a whole number from 0 to 256"},
  };
  ExpectRefusals([](std::string_view text) { ParseWholeNumber(text, 0, 256); }, cases);
}

TEST(Nearest, SuggestsALikelyMisspellingAndNothingFarOff) {
  const std::vector<std::string> names = {"--help",  "--snr",      "--seed",
                                          "--shard", "--max-bits", "--min-errors"};
  struct Case {
    const char* typed;
    const char* nearest;
  };
  const Case cases[] = {
      {"--snrr", "--snr"},
      {"--sed", "--seed"},
      {"--max-bit", "--max-bits"},
      {"--min", "--min-errors"},  // the start of one name only
      {"--m", ""},                // the start of two
      {"--frobnicate", ""},
      {"--hlep", "--help"},
  };
  for (const Case& c : cases) EXPECT_EQ(Nearest(c.typed, names), c.nearest) << c.typed;
}

}  // namespace
