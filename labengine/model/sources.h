#pragma once

#include <array>
#include <cstdint>

namespace vorlund::lab {

inline constexpr int kWindowRunBits = 40;

// Exactly the 40 data bits the window shows for its n-th press after a start (n >= 1; InputError
// otherwise). The window's generator draws and drops one value before the window opens; this accounts for
// it and jumps ahead, so a large n costs O(log n).
std::array<std::uint8_t, kWindowRunBits> WindowRunBits(std::uint64_t press);

}  // namespace vorlund::lab
