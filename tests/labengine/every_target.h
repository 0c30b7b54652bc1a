#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "hwy/targets.h"

namespace vorlund::lab::testing {

// Every instruction set the engine has code for that this CPU runs, best first: on a CPU with more, the
// tests also run the code that CI or a user's machine would pick.
std::vector<std::int64_t> RunnableTargets();

// Holds the engine's dispatch to `target` (0: back to the best one). Fails, setting the dispatch free, if it
// picks another, so a test cannot silently run the default code every time.
void HoldTarget(std::int64_t target);

// A value-parameterised test over (instruction set, case): the test body runs with the engine held to the
// instruction set, then the dispatch is set free again.
template <class Case>
class OnEveryTarget : public ::testing::TestWithParam<std::tuple<std::int64_t, Case>> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(HoldTarget(target())); }
  void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
  std::int64_t target() const { return std::get<0>(this->GetParam()); }
  const Case& the_case() const { return std::get<1>(this->GetParam()); }
};

// Cases named by instruction set, then by their place in the list: AVX2_0, AVX2_1, ..., EMU128_7.
struct TargetCaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<std::tuple<std::int64_t, Case>>& info) const {
    return std::string(hwy::TargetName(std::get<0>(info.param))) + "_" + std::to_string(info.index);
  }
};

// The (instruction set, case) pairs of OnEveryTarget: INSTANTIATE_TEST_SUITE_P(X, Suite,
// OnEveryTargetWith(...), TargetCaseName()).
template <class Cases>
auto OnEveryTargetWith(Cases cases) {
  return ::testing::Combine(::testing::ValuesIn(RunnableTargets()), cases);
}

}  // namespace vorlund::lab::testing
