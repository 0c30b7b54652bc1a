#pragma once

#include <cstdint>

// The integer midpoint walk round one octant of a circle of radius r >= 1, from the pair (r, 0) towards
// the diagonal: a is the offset along the axis the walk starts on, b the offset across it. d is four
// times the classic decision value at the midpoint between the next two candidates, which keeps it whole.
struct MidpointWalk {
  std::int32_t a;
  std::int32_t b = 0;
  std::int32_t d;
  std::int32_t increment = 4;

  explicit MidpointWalk(std::int32_t r) : a(r), d(5 - (r << 2)) {}

  // True when the next step lowers a, that is, the current pair is the last one with this a.
  bool StepLowersA() const { return d >= 0; }

  void Step() {
    ++b;
    increment += 8;
    if (d < 0) {
      d += increment;
    } else {
      --a;
      d += increment - (a << 3);
    }
  }
};
