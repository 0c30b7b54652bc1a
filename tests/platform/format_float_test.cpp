/*
 * Checks FormatFloat against a table of pictures and one huge value. The locale is a process-wide
 * default, not an argument, so a test sets it before formatting and puts "C" back afterwards: the
 * table through TearDown, the single test by hand.
 */
#include "platform/format_float.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/support/ui_driver.h"

namespace {

struct Case {
  const char* locale;
  const char* picture;
  long double value;
  const char* expected;
};

class FormatFloatTest : public testing::TestWithParam<Case> {
 protected:
  // Runs after a failed case too, so its locale does not leak into the next test.
  void TearDown() override { SetDefaultLocale("C"); }
};

TEST_P(FormatFloatTest, FormatsByPictureInLocale) {
  const Case& c = GetParam();
  SetDefaultLocale(c.locale);
  EXPECT_EQ(FormatFloat(c.picture, c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFloatTest,
    testing::Values(Case{"en_US", "0.0", -1.0L, "-1.0"}, Case{"en_US", "0.0", 0.0L, "0.0"},
                    Case{"en_US", "+0.0", 1.0L, "+1.0"}, Case{"de_DE", "0.0", -1.0L, "-1,0"},
                    Case{"de_DE", "0.0", 0.0L, "0,0"}, Case{"de_DE", "+0.0", 1.0L, "+1,0"},
                    // Halves round away from zero, both ways.
                    Case{"en_US", "0.0", 0.25L, "0.3"}, Case{"en_US", "0.0", -0.25L, "-0.3"},
                    // A value that rounds to zero loses its sign.
                    Case{"en_US", "0.0", -0.04L, "0.0"}, Case{"en_US", "00.00", 3.14159L, "03.14"},
                    Case{"en_US", "0", 12.5L, "13"}, Case{"en_US", "0.##", 2.5L, "2.5"},
                    Case{"en_US", "0.0 V", 1.25L, "1.3 V"}));

TEST(FormatFloat, KeepsEveryDigitOfAHugeValue) {
  SetDefaultLocale("en_US");
  const std::string text = FormatFloat("0.0", -1e300L);
  SetDefaultLocale("C");
  // 1e300 has 301 digits before the point; with the sign, the point and one decimal that makes 304
  // characters.
  EXPECT_EQ(text.size(), 1 + 301 + 2u);
  // Only leading digits are compared, because 1e300 has no exact binary value.
  EXPECT_EQ(text.substr(0, 6), "-10000");
  EXPECT_EQ(text.substr(text.size() - 2), ".0");
}

}  // namespace
