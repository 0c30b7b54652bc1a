// Live and peak heap bytes of the whole program, from its replaced operator new and delete: enough to show
// whether a computation's memory grows with its size.
#pragma once

#include <cstddef>

namespace vorlund::bench {

std::size_t LiveHeapBytes();
// Starts a new peak at the current live bytes.
void ResetHeapPeak();
std::size_t HeapPeakBytes();

}  // namespace vorlund::bench
