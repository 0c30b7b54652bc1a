#include <vector>

#include <gtest/gtest.h>

#include "labengine/model/target.h"
#include "labengine/pictures/pictures.h"
#include "labwindow/lab_model.h"
#include "labwindow/response_view.h"

namespace vorlund::labwindow {
namespace {

struct NullCase {
  std::vector<double> coefficients;
  std::vector<double> nulls;  // in cycles per bit, from the factors of h(D)
};

class Nulls : public testing::TestWithParam<NullCase> {};

TEST_P(Nulls, MarkedWhereTheTargetsFactorsVanish) {
  const NullCase& c = GetParam();
  const std::vector<double> magnitude =
      lab::MagnitudeResponse(lab::MakeTarget(c.coefficients), kResponsePoints);
  const std::vector<double> found = ResponseNulls(magnitude);
  ASSERT_EQ(found.size(), c.nulls.size());
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_NEAR(found[i], c.nulls[i], 0.5 / (kResponsePoints - 1));
}

INSTANTIATE_TEST_SUITE_P(Targets, Nulls,
                         testing::Values(NullCase{{1, -1}, {0.0}},          // 1 - D: zero at DC only
                                         NullCase{{1, 0, -1}, {0.0, 0.5}},  // (1 - D)(1 + D): DC and 1/(2T)
                                         NullCase{{1, 1, -1, -1}, {0.0, 0.5}},     // (1 - D)(1 + D)^2
                                         NullCase{{1, 2, 0, -2, -1}, {0.0, 0.5}},  // (1 - D)(1 + D)^3
                                         NullCase{{1, 0, 1}, {0.25}},  // 1 + D^2: zeros at D = ±j, f = 1/(4T)
                                         NullCase{{2, 1}, {}}));       // |2 + e^-jw| >= 1: no null

}  // namespace
}  // namespace vorlund::labwindow
