#include "labengine/simd/dispatch.h"

#include <gtest/gtest.h>

#include "hwy/targets.h"

namespace vorlund::lab {
namespace {

// No instruction set beyond the x86-64 baseline is assumed when compiling (an -march or -mavx flag would
// drop the plain code), so the engine starts on any x86-64 and the best code is chosen when it runs.
TEST(Dispatch, EngineHasCodeForAPlainX86_64) {
#if HWY_ARCH_X86
  EXPECT_NE(CompiledTargets() & (HWY_EMU128 | HWY_SCALAR), 0);
  EXPECT_NE(CompiledTargets() & HWY_AVX2, 0) << "the engine lost its AVX2 code";
#else
  GTEST_SKIP() << "an x86-64 check";
#endif
}

}  // namespace
}  // namespace vorlund::lab
