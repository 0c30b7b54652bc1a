#pragma once

#include <cstdint>

namespace vorlund::lab {

// The instruction sets of the engine's SIMD code, as Highway's target bits (hwy/targets.h). Which one runs
// decides the speed only: each gives the same results.

// Every instruction set the engine has code for: the best one the CPU has is chosen at run time.
std::int64_t CompiledTargets();

// The instruction set the engine's dispatch picks now.
std::int64_t DispatchedTarget();

}  // namespace vorlund::lab
