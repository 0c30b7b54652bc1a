#include <gtest/gtest.h>

#include <cstddef>
#include <new>

#include "support/counting_new.h"

namespace {

// Over-aligned, so the aligned forms of new and delete are the ones called.
struct alignas(64) Wide {
  unsigned char bytes[64];
};

// Stored where the compiler must assume it is read, so no new and delete pair here is optimised away.
void* volatile escaped = nullptr;

template <class T>
T* Kept(T* block) {
  escaped = block;
  return block;
}

struct Form {
  const char* name;
  std::size_t bytes;  // at least this much is live while the block is
  void* (*allocate)();
  void (*release)(void*);
};

// Each form of new with its matching delete.
const Form kForms[] = {
    {"new", sizeof(long), []() -> void* { return Kept(new long(1)); },
     [](void* p) { delete static_cast<long*>(p); }},
    {"new[]", 100, []() -> void* { return Kept(new char[100]); },
     [](void* p) { delete[] static_cast<char*>(p); }},
    {"nothrow new", sizeof(long), []() -> void* { return Kept(new (std::nothrow) long(1)); },
     [](void* p) { delete static_cast<long*>(p); }},
    {"aligned new", sizeof(Wide), []() -> void* { return Kept(new Wide()); },
     [](void* p) { delete static_cast<Wide*>(p); }},
    {"aligned new[]", 3 * sizeof(Wide), []() -> void* { return Kept(new Wide[3]); },
     [](void* p) { delete[] static_cast<Wide*>(p); }},
    {"aligned nothrow new", sizeof(Wide), []() -> void* { return Kept(new (std::nothrow) Wide()); },
     [](void* p) { delete static_cast<Wide*>(p); }},
};

// Every form is counted once each way, and what its delete gives back is what its new took, so the live
// bytes the benchmarks read neither drift nor leak across forms.
TEST(CountingNew, EveryFormIsCountedAndItsBytesGoBack) {
  for (const Form& form : kForms) {
    const std::size_t before = LiveHeapBytes();
    AllocationCount count;
    void* block = form.allocate();
    const std::size_t during = LiveHeapBytes();
    form.release(block);
    EXPECT_EQ(count.Allocations(), 1) << form.name;
    EXPECT_EQ(count.Deallocations(), 1) << form.name;
    EXPECT_GE(during - before, form.bytes) << form.name;
    EXPECT_EQ(LiveHeapBytes(), before) << form.name;
  }
}

TEST(CountingNew, CountsOnlyWhileOpen) {
  delete Kept(new int(1));
  AllocationCount count;
  EXPECT_EQ(count.Allocations(), 0);
  EXPECT_EQ(count.Deallocations(), 0);
}

TEST(CountingNew, PeakHoldsTheHighestLiveSinceItsReset) {
  ResetHeapPeak();
  const std::size_t start = LiveHeapBytes();
  EXPECT_EQ(HeapPeakBytes(), start);
  auto* big = Kept(new char[1 << 20]);
  delete[] big;
  EXPECT_GE(HeapPeakBytes(), start + (1 << 20));
  ResetHeapPeak();
  EXPECT_EQ(HeapPeakBytes(), LiveHeapBytes());
}

}  // namespace
