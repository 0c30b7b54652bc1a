#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorlund::lab {

// The trellis state after each written bit, from the zero state: the last m written bits, newest in bit 0.
// written.size() + 1 states, the first 0.
std::vector<int> StatesAlong(std::span<const std::uint8_t> written, int memory);

// A stretch where the decided path is apart from the true one: it leaves after step `first` (where both
// are in the same state) and is back at step `last`, or runs apart to the block's end (`last` = the final
// step). Steps index the states of StatesAlong.
struct PathSpan {
  int first = 0;
  int last = 0;
  friend bool operator==(const PathSpan&, const PathSpan&) = default;
};

// Every such stretch, in order; paths of unequal length are compared over the shorter.
std::vector<PathSpan> DivergentSpans(std::span<const int> truth, std::span<const int> decided);

}  // namespace vorlund::lab
