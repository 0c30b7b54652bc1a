#include "labengine/model/target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

TEST(TargetTest, ParsesBuiltInNamesAndLists) {
  struct Case {
    const char* text;
    std::vector<int> coefficients;
  };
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
  const Case cases[] = {
      {"", "empty"},
      {"   ", "empty"},
      {"0,0,0", "all zero"},
      {"0,1,-1", "h0"},
      {"1,0,0,0,0,0,0,1", "too long"},
      {"1,9", "out of range"},
      {"1,-9", "out of range"},
      {"1,99999999999999999999", "out of range"},
      {"1,0.5", "not an integer"},
      {"1,x", "not an integer"},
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
  EXPECT_EQ(ParseTarget("1,0,1").name, "1,0,1");
  EXPECT_EQ(ParseTarget("-1,0,1").name, "-1,0,1");
}

TEST(TargetTest, FormattedListsReadBack) {
  for (const Target& target : BuiltInTargets()) {
    SCOPED_TRACE(target.name);
    EXPECT_EQ(ParseTarget(FormatCoefficients(target)).coefficients, target.coefficients);
    EXPECT_EQ(MakeTarget(target.coefficients).coefficients, target.coefficients);
  }
}

}  // namespace
}  // namespace vorlund::lab
