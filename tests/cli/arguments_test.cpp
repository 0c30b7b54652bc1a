/*
 * Checks the readers of command-line values and the spelling suggester with tables of texts.
 * Accepted texts are compared with the value they must give. Refused ones go through
 * ExpectRefusals, which demands a UsageError with exactly the listed message, or through
 * EXPECT_THROW where the wording is not compared. The text under test is streamed into the
 * assertions in the loops, so a failure names its row.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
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

// Takes any callable, so a reader that needs bounds can be wrapped in a lambda that supplies them.
// A failed row does not end the loop. An exception of another type is not caught here and fails
// the whole test.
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
  // In "3-7,1-4,8" the first two ranges share 3 and 4, and 8 follows directly on 7, so one range
  // 1-8 remains. In "50,20,1-5" nothing touches, so the entries are just put in order.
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
  // "1-2-3" is split at its first dash, which leaves "2-3" as the faulty end. 100000001 is read
  // and then found too high, while the 23-digit number does not fit 64 bits and gets the other
  // message. The last text has 44 characters, so the message quotes its first 40 and gives the
  // length.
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

TEST(ParseCount, TakesPlainAndScientificWholeNumbers) {
  struct Case {
    const char* text;
    std::uint64_t value;
  };
  // An exponent may make a fraction whole: 2.5e3 is 2500. The last value is 2^63, one more than a
  // signed 64-bit integer holds.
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
  // The lower bound wins over the check for wholeness: 1e-3 is reported as below 1, while 1.5 is
  // reported as not whole.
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

TEST(ParseWholeNumber, TakesTheWholeUnsignedRangeAndNothingElse) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(ParseWholeNumber("0", 0, kMost), 0u);
  EXPECT_EQ(ParseWholeNumber("18446744073709551615", 0, kMost), kMost);
  EXPECT_EQ(ParseWholeNumber("010", 0, kMost), 10u);  // decimal, not octal
  // The first text is 2^64, which would wrap to 0 and pass the range check. A reader that let "-1"
  // wrap would get the maximum, which is also in range here.
  for (const char* bad : {"18446744073709551616", "-1", "1e3", "0x10", "seed", ""})
    EXPECT_THROW(ParseWholeNumber(bad, 0, kMost), UsageError) << bad;
}

TEST(ParseNumber, TakesFiniteNumbersInItsRangeOnly) {
  EXPECT_EQ(ParseNumber("0", 0.0, 0.5), 0.0);
  EXPECT_EQ(ParseNumber("5e-1", 0.0, 0.5), 0.5);
  EXPECT_EQ(ParseNumber("1", 0.0, 1.0, true), 1.0);
  // Comparisons with NaN are false, so a range test alone could let it through. The C function
  // strtod would also accept the hexadecimal form and the leading space.
  const Refusal cases[] = {
      {"-0.1", "\"-0.1\" is not a number from 0 to 0.5"},
      {"0.6", "\"0.6\" is not a number from 0 to 0.5"},
      {"nan", "\"nan\" is not a number"},
      {"0x1p-2", "\"0x1p-2\" is not a number"},
      {" 0.1", "\" 0.1\" is not a number"},
  };
  ExpectRefusals([](std::string_view text) { ParseNumber(text, 0.0, 0.5); }, cases);
  // The fourth argument shuts out the lower bound and keeps the upper one, so 0 is refused here
  // while 1 passes above.
  const Refusal above[] = {{"0", "\"0\" is not a number above 0 up to 1"}};
  ExpectRefusals([](std::string_view text) { ParseNumber(text, 0.0, 1.0, true); }, above);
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
  // "--min" is seven characters short of its match, so it is found as a beginning and not as a
  // misspelling. "--m" begins both --max-bits and --min-errors, so nothing is suggested.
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
