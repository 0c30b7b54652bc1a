#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/pictures/eye_density.h"
#include "labwindow/eye_image.h"

namespace vorlund::labwindow {
namespace {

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
  lab::EyeDensity eye(2, 2, 1.0, -1.0);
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
