#pragma once

// The test binary replaces the global operator new and delete; while a count is open, every allocation
// through them is counted, whoever makes it.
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
