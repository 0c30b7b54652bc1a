/*
 * Replaces the global new and delete with versions built on malloc and free that count calls while
 * at least one AllocationCount is open. Every form goes through Allocate, AllocateAligned or
 * Release, which update shared atomic totals. The totals are never reset: each AllocationCount
 * remembers their values at its start and reports the difference, so counts can nest or overlap.
 */
#include "tests/reliability/counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};
std::atomic<long> deallocations{0};
// A number rather than a flag, so closing an inner count leaves an outer one running.
std::atomic<int> openCounts{0};

void* Allocate(std::size_t size) {
  if (openCounts.load(std::memory_order_relaxed) > 0) allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which OrThrow would take for exhausted memory, so an empty request
  // asks for one byte.
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (openCounts.load(std::memory_order_relaxed) > 0) allocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

// free accepts blocks from both malloc and aligned_alloc, so all delete forms can share this and
// ignore their size and alignment arguments.
void Release(void* p) {
  // Deleting null releases nothing, so it must not be counted.
  if (!p) return;
  if (openCounts.load(std::memory_order_relaxed) > 0) deallocations.fetch_add(1, std::memory_order_relaxed);
  std::free(p);
}

void* OrThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

AllocationCount::AllocationCount()
    : allocationsAtStart_(allocations.load()), deallocationsAtStart_(deallocations.load()) {
  openCounts.fetch_add(1);
}

AllocationCount::~AllocationCount() {
  openCounts.fetch_sub(1);
}

long AllocationCount::Allocations() const {
  return allocations.load() - allocationsAtStart_;
}

// Includes blocks allocated before this count opened but released during it, so the result can
// exceed Allocations().
long AllocationCount::Deallocations() const {
  return deallocations.load() - deallocationsAtStart_;
}

void* operator new(std::size_t size) {
  return OrThrow(Allocate(size));
}
void* operator new[](std::size_t size) {
  return OrThrow(Allocate(size));
}
// The nothrow forms skip OrThrow and pass a null result to the caller.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return OrThrow(AllocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return OrThrow(AllocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}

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
