/*
 * Routes the global new and delete through one allocate and one release function, which keep
 * running totals in atomics shared by all threads. Live bytes and their peak are tracked all the
 * time, while the allocation and deallocation tallies move only when at least one AllocationCount
 * is open. Each AllocationCount remembers the tallies at its start and reports the difference, so
 * they need no reset.
 */
#include "support/counting_new.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant initialisation makes these ready before the constructors of static objects run, which
// may already allocate.
std::atomic<long> allocations{0};
std::atomic<long> deallocations{0};
std::atomic<int> openCounts{0};
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* Allocate(std::size_t size, std::size_t alignment) noexcept {
  // malloc may answer a request for 0 bytes with null, which would read as failure here, while new
  // has to return a real address.
  const std::size_t bytes = size == 0 ? 1 : size;
  void* p = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(bytes);
  } else if (posix_memalign(&p, alignment, bytes) != 0) {
    p = nullptr;
  }
  if (p == nullptr) return nullptr;
  if (openCounts.load(std::memory_order_relaxed) > 0) allocations.fetch_add(1, std::memory_order_relaxed);
  // The block's usable size, so that what delete subtracts matches what was added.
  const std::size_t usable = malloc_usable_size(p);
  // fetch_add returns the old total, so adding usable gives the total just after this block: 100
  // live and 24 new give 124.
  const std::size_t now = liveBytes.fetch_add(usable) + usable;
  std::size_t seen = peakBytes.load();
  // A failed exchange reloads seen, so the loop ends once this total is stored or another thread
  // has set a peak at least as high.
  while (now > seen && !peakBytes.compare_exchange_weak(seen, now)) {
  }
  return p;
}

void* OrThrow(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  if (openCounts.load(std::memory_order_relaxed) > 0) deallocations.fetch_add(1, std::memory_order_relaxed);
  // The size has to be read before free, after which p is no longer valid.
  liveBytes.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

// What malloc gives every block without asking.
constexpr std::size_t kPlainAlignment = alignof(std::max_align_t);

}  // namespace

AllocationCount::AllocationCount()
    : allocationsAtStart_(allocations.load()), deallocationsAtStart_(deallocations.load()) {
  // A count rather than a flag, so closing one of several nested objects leaves the others
  // counting.
  openCounts.fetch_add(1);
}

AllocationCount::~AllocationCount() {
  openCounts.fetch_sub(1);
}

long AllocationCount::Allocations() const {
  return allocations.load() - allocationsAtStart_;
}

long AllocationCount::Deallocations() const {
  return deallocations.load() - deallocationsAtStart_;
}

std::size_t LiveHeapBytes() {
  return liveBytes.load();
}

void ResetHeapPeak() {
  peakBytes.store(liveBytes.load());
}

std::size_t HeapPeakBytes() {
  return peakBytes.load();
}

void* operator new(std::size_t size) {
  return OrThrow(Allocate(size, kPlainAlignment));
}
void* operator new[](std::size_t size) {
  return OrThrow(Allocate(size, kPlainAlignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, kPlainAlignment);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, kPlainAlignment);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return OrThrow(Allocate(size, static_cast<std::size_t>(alignment)));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return OrThrow(Allocate(size, static_cast<std::size_t>(alignment)));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}

// One release serves every form below, since free takes blocks from both malloc and
// posix_memalign; size and alignment arguments are ignored.
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  Release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(p);
}
