/*
 * Finds the instruction sets that are both compiled in and supported here, and holds Highway's
 * dispatch to one. The hold is global state that outlasts the call, until 0 lifts it.
 */
#include "tests/labengine/every_target.h"

#include "labengine/simd/dispatch.h"

namespace vorlund::lab::testing {

std::vector<std::int64_t> RunnableTargets() {
  // Otherwise an earlier hold would shorten the list.
  hwy::SetSupportedTargetsForTest(0);
  std::vector<std::int64_t> targets;
  // Lower bits are the better instruction sets.
  for (std::int64_t left = hwy::SupportedTargets() & CompiledTargets(); left != 0; left &= left - 1)
    targets.push_back(left & -left);
  return targets;
}

void HoldTarget(std::int64_t target) {
  hwy::SetSupportedTargetsForTest(target);
  if (target == 0) return;
  const std::int64_t picked = DispatchedTarget();
  if (picked == target) return;
  hwy::SetSupportedTargetsForTest(0);
  FAIL() << "the dispatch picked " << hwy::TargetName(picked) << ", not " << hwy::TargetName(target);
}

}  // namespace vorlund::lab::testing
