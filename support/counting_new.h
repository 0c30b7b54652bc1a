#pragma once

#include <cstddef>

// A program that links this replaces the global operator new and delete with ones that keep account of
// every allocation through them, whoever makes it: the tests count allocations, the benchmarks read how
// much heap is live and its peak.

// Counts the allocations and deallocations made while it is open.
class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  long Allocations() const;
  long Deallocations() const;

 private:
  long allocationsAtStart_;
  long deallocationsAtStart_;
};

// Bytes the allocator holds for blocks not yet deleted, as it sized them.
std::size_t LiveHeapBytes();
// Starts a new peak at the current live bytes.
void ResetHeapPeak();
std::size_t HeapPeakBytes();
