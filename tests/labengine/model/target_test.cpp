/*
 * Covers how a target's coefficients are read, checked, named and written back as text.
 * ParseTarget accepts a built-in name or a list, and MakeTarget applies the limits to coefficients
 * given directly. Coefficients are compared exactly, so reading and formatting must not lose a
 * bit.
 */
#include "labengine/model/target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

TEST(TargetTest, ParsesBuiltInNamesAndLists) {
  struct Case {
    const char* text;
    std::vector<double> coefficients;
  };
  // Names match in any case, and lists may be split by commas or by blanks. Both limits are
  // included: the values -8 and 8, and a length of seven.
  const Case cases[] = {
      {"pr4", {1, 0, -1}},
      {"E2PR4", {1, 2, 0, -2, -1}},
      {"Dicode", {1, -1}},
      {"epr4", {1, 1, -1, -1}},
      {"1,2,0,-2,-1", {1, 2, 0, -2, -1}},
      {" 1 , +0 , -1 ", {1, 0, -1}},
      {"-8,8", {-8, 8}},
      {"3", {3}},
      {"1,0,0,0,0,0,1", {1, 0, 0, 0, 0, 0, 1}},
      {"1,-0.09,-0.68", {1, -0.09, -0.68}},
      {"1 0.5 -0.5", {1, 0.5, -0.5}},
      {"  1\t 0.5   -0.5 ", {1, 0.5, -0.5}},
      {"1, -0, 2.5e-1, -8", {1, 0, 0.25, -8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseTarget(c.text).coefficients, c.coefficients);
  }
}

TEST(TargetTest, RefusesBadListsNamingTheProblem) {
  struct Case {
    const char* text;
    const char* named;  // a word the message must contain
  };
  // Several texts break more than one rule, and the message expected is the most telling one:
  // "0,0,0" is "all zero" although h0 is 0 too, and 1e999 is "out of range" although it overflows
  // a double. Once a comma appears, blanks no longer separate, so "2 3" is a single bad entry.
  const Case cases[] = {
      {"", "empty"},
      {"   ", "empty"},
      {"0,0,0", "all zero"},
      {"0,1,-1", "h0"},
      {"1,0,0,0,0,0,0,1", "too long"},
      {"1,9", "out of range"},
      {"1,-9", "out of range"},
      {"1,99999999999999999999", "out of range"},
      {"1,8.5", "out of range"},
      {"1,1e999", "out of range"},
      {"1,nan", "not finite"},
      {"1 inf", "not finite"},
      {"1,x", "not a number"},
      {"1,0x10", "not a number"},
      {"1, 2 3", "not a number"},
      {"0 1 -1", "h0"},
      {"1,,1", "empty"},
      {"1,0,", "empty"},
      {"pr5", "unknown target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      (void)ParseTarget(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

TEST(TargetTest, ListsAreNamedLikeTheBuiltInTargetTheyAre) {
  EXPECT_EQ(ParseTarget("1,0,-1").name, "PR4");
  EXPECT_EQ(ParseTarget(" 1, 2, 0, -2, -1").name, "E2PR4");
  // The coefficients decide the name, not the spelling: 1.0,0,-1.0 is PR4, while the negated
  // -1,0,1 keeps its list as its name.
  EXPECT_EQ(ParseTarget("1,0,1").name, "1,0,1");
  EXPECT_EQ(ParseTarget("-1,0,1").name, "-1,0,1");
  EXPECT_EQ(ParseTarget("1 -0.09 -0.68").name, "1,-0.09,-0.68");
  EXPECT_EQ(ParseTarget("1.0,0,-1.0").name, "PR4");
}

TEST(TargetTest, MakeTargetRefusesWhatParsingCannotProduce) {
  EXPECT_THROW((void)MakeTarget({1, std::nan("")}), InputError);
  EXPECT_THROW((void)MakeTarget({1, -8.0001}), InputError);
  EXPECT_THROW((void)MakeTarget({}), InputError);
  EXPECT_TRUE(MakeTarget({1, 2, -1}).integer());
  EXPECT_FALSE(MakeTarget({1, 0.5}).integer());
  EXPECT_DOUBLE_EQ(MakeTarget({1, -0.09, -0.68}).energy(), 1 + 0.0081 + 0.4624);
}

TEST(TargetTest, FormattedListsReadBack) {
  std::vector<Target> targets = BuiltInTargets();
  targets.push_back(MakeTarget({1, -0.09, -0.68}));
  // 0.1 and 1/3 have no exact short decimal, and -7.999999999 would turn into -8 if rounded to a
  // few digits. The formatted text must carry enough digits to give back the same doubles.
  targets.push_back(MakeTarget({0.1, 1.0 / 3.0, -7.999999999}));
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    EXPECT_EQ(ParseTarget(FormatCoefficients(target)).coefficients, target.coefficients);
    EXPECT_EQ(MakeTarget(target.coefficients).coefficients, target.coefficients);
  }
}

}  // namespace
}  // namespace vorlund::lab
