#include "labengine/model/sources.h"

#include <string>

#include "labengine/errors.h"

namespace vorlund::lab {

namespace {

// The window's generator: state' = state * 22695477 + 1 (mod 2^32) from state 1, value (state >> 16) &
// 0x7FFF.
constexpr std::uint32_t kMultiplier = 22695477u;
constexpr std::uint32_t kIncrement = 1u;
constexpr std::uint32_t kStartState = 1u;

// state after `steps` draws, by squaring the affine map x -> a x + c.
std::uint32_t Advance(std::uint32_t state, std::uint64_t steps) {
  std::uint32_t multiplier = kMultiplier;
  std::uint32_t increment = kIncrement;
  while (steps > 0) {
    if (steps & 1u) state = state * multiplier + increment;
    increment = increment * multiplier + increment;
    multiplier *= multiplier;
    steps >>= 1;
  }
  return state;
}

}  // namespace

std::array<std::uint8_t, kWindowRunBits> WindowRunBits(std::uint64_t press) {
  if (press < 1) throw InputError("the window's runs are counted from 1");
  if (press > (~std::uint64_t{0} - 1) / kWindowRunBits)
    throw InputError("window run " + std::to_string(press) + " is out of range");
  // One value is drawn and dropped before the window opens; each press then draws 40.
  std::uint32_t state = Advance(kStartState, 1 + (press - 1) * kWindowRunBits);
  std::array<std::uint8_t, kWindowRunBits> bits{};
  for (std::uint8_t& bit : bits) {
    state = state * kMultiplier + kIncrement;
    bit = static_cast<std::uint8_t>(((state >> 16) & 0x7FFFu) % 2);
  }
  return bits;
}

}  // namespace vorlund::lab
