/*
 * Compiles one small function per Highway target, each returning its own target bit, so a
 * dispatched call reveals the instruction set in use.
 */
#include "labengine/simd/dispatch.h"

#undef HWY_TARGET_INCLUDE
// Must stay this file's own path, since foreach_target.h includes it again for each further
// target.
#define HWY_TARGET_INCLUDE "labengine/simd/dispatch.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace vorlund::lab::HWY_NAMESPACE {

int64_t ThisTarget() {
  return HWY_TARGET;
}

}  // namespace vorlund::lab::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vorlund::lab {

HWY_EXPORT(ThisTarget);

std::int64_t CompiledTargets() {
  return HWY_TARGETS;
}

std::int64_t DispatchedTarget() {
  return HWY_DYNAMIC_DISPATCH(ThisTarget)();
}

}  // namespace vorlund::lab
#endif  // HWY_ONCE
