#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "labwindow/eye_density.h"
#include "labwindow/eye_view.h"

namespace vorlund::labwindow {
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

// Colour index of a cell on the log scale, stated as a formula: 0 for no hits, 255 for the most.
int ExpectedIndex(std::uint32_t hits, std::uint32_t most) {
  if (hits == 0) return 0;
  return 1 + static_cast<int>(std::lround(254.0 * std::log(1.0 + hits) / std::log(1.0 + most)));
}

struct ImageCase {
  std::uint32_t upper;  // traces in the upper row of both columns
  std::uint32_t lower;  // traces in the lower row
};

class EyeImageIndices : public testing::TestWithParam<ImageCase> {};

TEST_P(EyeImageIndices, HitCountsMapToTheLogRamp) {
  const ImageCase& c = GetParam();
  EyeDensity eye(2, 2, 1.0, -1.0);
  eye.add(std::vector<double>(2 * c.upper, 0.5), 2);
  eye.add(std::vector<double>(2 * c.lower, -0.5), 2);
  const std::uint32_t most = std::max(c.upper, c.lower);
  const QImage image = EyeImage(eye);
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  for (int column = 0; column < 2; ++column) {
    EXPECT_EQ(image.pixelIndex(column, 0), ExpectedIndex(c.upper, most)) << c.upper << " of " << most;
    EXPECT_EQ(image.pixelIndex(column, 1), ExpectedIndex(c.lower, most)) << c.lower << " of " << most;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, EyeImageIndices,
                         testing::Values(ImageCase{1, 0}, ImageCase{3, 40}, ImageCase{8191, 8192},
                                         ImageCase{20000, 1}, ImageCase{9000, 8191}),
                         [](const testing::TestParamInfo<ImageCase>& info) {
                           return std::to_string(info.index);
                         });

}  // namespace
}  // namespace vorlund::labwindow
