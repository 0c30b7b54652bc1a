/*
 * Pins down how a grid of numbers is read from text or built from start, step and stop, and which
 * message each bad input gets. ParseGrid takes either a START:STEP:STOP range or a comma list,
 * while GridValues takes the three numbers directly. Values and messages are compared exactly, so
 * a change in rounding or wording fails here.
 */
#include "labengine/model/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

TEST(ParseGrid, ReadsRangesAndLists) {
  struct Case {
    const char* text;
    std::vector<double> values;
  };
  // Point i is start + i * step, kept while it does not pass the stop: 2:3:7 gives 2 and 5, as 8
  // is beyond 7. A list keeps its order and is not sorted, and -0 counts as a repeat of 0.
  const Case cases[] = {
      {"2:0.5:4", {2.0, 2.5, 3.0, 3.5, 4.0}},
      {"0:0.1:0.3", {0.0, 0.1, 0.2, 0.30000000000000004}},  // start + 3 * step: the stop within slack counts
      {"2:3:7", {2.0, 5.0}},                                // stop not reached exactly
      {"5:1:5", {5.0}},
      {"-3:1.5:0", {-3.0, -1.5, 0.0}},
      {"2,6,10.5", {2.0, 6.0, 10.5}},
      {"6,2,6,2,6", {6.0, 2.0}},  // a repeated value is kept once, where it first stands
      {"0,-0", {0.0}},
      {"7", {7.0}},
      {"1e1", {10.0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseGrid(c.text), c.values) << c.text;
}

TEST(ParseGrid, RefusesBadRangesWithTheReason) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // An empty part is "not a number" in a range but an "empty entry" in a list. The last text has 4
  // + 60 = 64 characters; the message quotes the first 40, then gives the length. Its point count,
  // near 1e60, fits no 64-bit integer, yet the answer must still be the size limit.
  const Case cases[] = {
      {"1:0:3", "the step of \"1:0:3\" is not above 0"},
      {"1:-1:3", "the step of \"1:-1:3\" is not above 0"},
      {"3:1:1", "the range \"3:1:1\" runs backwards"},
      {"1:2", "\"1:2\" is not START:STEP:STOP"},
      {"1:2:3:4", "\"1:2:3:4\" is not START:STEP:STOP"},
      {"a:1:3", "\"a\" is not a number"},
      {"1::3", "\"\" is not a number"},
      {"2,six", "\"six\" is not a number"},
      {"2,,6", "empty entry in \"2,,6\""},
      {"", "empty entry in \"\""},
      {"nan", "\"nan\" is not a number"},
      {"inf", "\"inf\" is not a number"},
      {"0:1e-9:1", "\"0:1e-9:1\" has more than 10000 points"},
      {"1:1:" + std::string(60, '9'),
       "\"1:1:" + std::string(36, '9') + "...\" (64 characters) has more than 10000 points"},
  };
  for (const Case& c : cases) {
    try {
      (void)ParseGrid(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const InputError& error) {
      EXPECT_EQ(error.what(), c.reason) << c.text;
    }
  }
}

TEST(GridValues, EndsWhereAskedWithoutDrift) {
  // (4.0 - 0.5) / 0.1 is 35 steps, so 36 points. Point 17 must equal the product form exactly,
  // which adding 0.1 seventeen times need not.
  const std::vector<double> densities = GridValues({.start = 0.5, .step = 0.1, .stop = 4.0});
  ASSERT_EQ(densities.size(), 36u);
  EXPECT_EQ(densities[17], 0.5 + 17 * 0.1);
  EXPECT_DOUBLE_EQ(densities.back(), 4.0);
  EXPECT_EQ(GridValues({.start = 2.0, .step = 0.5, .stop = 2.0}), std::vector<double>{2.0});
  // 10000 to 19999 is exactly the maximum count, so the limit itself is allowed; 0 to 10000 below
  // is one point over.
  EXPECT_EQ(GridValues({.start = 10000.0, .step = 1.0, .stop = 19999.0}).size(), kMaxGridPoints);
}

TEST(GridValues, RefusesWhatNoRangeIsAndSaysItsNumbers) {
  struct Case {
    Grid grid;
    std::string reason;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN step is not above 0 either, but the message must name the non-finite value. Ranges given
  // as numbers are printed without quotes, unlike those read from text.
  const Case cases[] = {
      {{.start = 2.0, .step = 0.1, .stop = 1.0}, "the range 2:0.1:1 runs backwards"},
      {{.start = 1.0, .step = 0.0, .stop = 2.0}, "the step of 1:0:2 is not above 0"},
      {{.start = 1.0, .step = nan, .stop = 2.0}, "1:nan:2 has a value that is not a finite number"},
      {{.start = 0.0, .step = 1.0, .stop = HUGE_VAL}, "0:1:inf has a value that is not a finite number"},
      {{.start = 0.0, .step = 1.0, .stop = 10000.0}, "0:1:10000 has more than 10000 points"},
  };
  for (const Case& c : cases) {
    try {
      (void)GridValues(c.grid);
      ADD_FAILURE() << c.reason << ": accepted";
    } catch (const InputError& error) {
      EXPECT_EQ(error.what(), c.reason);
    }
  }
}

}  // namespace
}  // namespace vorlund::lab
