#include "labengine/pictures/eye_density.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

// A grid of 5 columns and 4 rows over [-2, 2]: each row is one unit tall, row 0 holds (1, 2].
constexpr int kColumns = 5;
constexpr int kRows = 4;

int RowOf(double value) {
  return std::clamp(static_cast<int>(std::floor(2.0 - value)), 0, kRows - 1);
}

struct FoldCase {
  const char* what;
  std::vector<double> trace;          // one trace of 3 points; columns fall at points 0, 0.5, 1, 1.5, 2
  std::vector<double> column_values;  // the value each column sees, stated independently
};

class EyeFold : public testing::TestWithParam<FoldCase> {};

TEST_P(EyeFold, EachColumnCountsTheInterpolatedValueOncePerTrace) {
  const FoldCase& c = GetParam();
  EyeDensity eye(kColumns, kRows, 2.0, -2.0);
  std::vector<double> values;
  for (int copy = 0; copy < 3; ++copy) values.insert(values.end(), c.trace.begin(), c.trace.end());
  eye.add(values, 3);
  EXPECT_EQ(eye.traces(), 3u);
  for (int column = 0; column < kColumns; ++column) {
    for (int row = 0; row < kRows; ++row) {
      const std::uint32_t expected =
          row == RowOf(c.column_values[static_cast<std::size_t>(column)]) ? 3u : 0u;
      EXPECT_EQ(eye.hits(column, row), expected) << c.what << ": column " << column << ", row " << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Traces, EyeFold,
    testing::Values(
        FoldCase{"a level trace stays in its row", {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5, 0.5}},
        FoldCase{"a rising trace climbs through the rows", {-1.5, 0.5, 1.5}, {-1.5, -0.5, 0.5, 1.0, 1.5}},
        FoldCase{
            "values beyond the grid land in the edge rows", {-9.0, 0.0, 9.0}, {-9.0, -4.5, 0.0, 4.5, 9.0}}),
    [](const testing::TestParamInfo<FoldCase>& info) { return std::to_string(info.index); });

TEST(EyeDensity, ClearEmptiesTheGridAndAnIncompleteTraceIsIgnored) {
  EyeDensity eye(kColumns, kRows, 2.0, -2.0);
  eye.add(std::vector<double>{0.0, 0.0, 0.0, 1.0}, 3);  // the fourth value starts a trace that never ends
  EXPECT_EQ(eye.traces(), 1u);
  EXPECT_EQ(eye.maxHits(), 1u);
  eye.clear();
  EXPECT_EQ(eye.traces(), 0u);
  EXPECT_EQ(eye.maxHits(), 0u);
}

struct RangeCase {
  const char* what;
  double low, high, sigma;
  ValueRange expected;
};

// The range holds the noiseless extremes and three sigma beyond them, on whole half units.
TEST(WaveRange, HoldsTheSignalAndThreeSigmaOnHalfUnits) {
  const RangeCase cases[] = {
      {"quiet PR4", -1.2, 1.2, 0.0, {1.5, -1.5}},
      {"noisy PR4", -1.2, 1.2, 0.5, {3.0, -3.0}},
      {"EPR4's wider levels", -2.3, 2.3, 0.1, {3.0, -3.0}},
      {"a lopsided custom target", 0.0, 3.1, 0.2, {4.0, -1.0}},
  };
  for (const RangeCase& c : cases) {
    EXPECT_EQ(WaveRangeFor(c.low, c.high, c.sigma), c.expected) << c.what;
  }
}

TEST(EyeDensity, RefusesAGridWithNoRoom) {
  EXPECT_THROW(EyeDensity(1, 4, 1.0, -1.0), InputError);
  EXPECT_THROW(EyeDensity(4, 4, -1.0, 1.0), InputError);
  EyeDensity eye(4, 4, 1.0, -1.0);
  EXPECT_THROW(eye.add(std::vector<double>{0.0}, 1), InputError);
}

}  // namespace
}  // namespace vorlund::lab
