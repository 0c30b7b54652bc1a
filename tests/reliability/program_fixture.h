#pragma once

#include <cstddef>

// The program as its entry starts it, without the message loop: application object, the discarded
// first random value, the main window created and shown and its first paint done.
void StartProgram();

// One press of the button, then what the message loop would do before the next press (the repaints).
void ClickRun();

// Lets the window system deliver what is pending, as the message loop does between events.
void ProcessPendingEvents();

// Bytes of heap in use now, including blocks the allocator maps on their own; under AddressSanitizer,
// its allocator's count, since the C library's heap is then unused.
std::size_t HeapInUse();

// Whether HeapInUse counts only live blocks. The C library's count includes freed blocks parked in its
// per-thread caches unless GLIBC_TUNABLES turns them off (glibc.malloc.tcache_count=0).
bool HeapCountIsExact();
