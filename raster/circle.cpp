#include "raster/circle.h"

#include <cstddef>
#include <cstdint>

#include "raster/midpoint_walk.h"
#include "raster/pixel_ops.h"

namespace {

void SetPairs(std::uint8_t* p, std::int32_t pairs, std::uint8_t colour) {
  for (; pairs > 0; --pairs, p += 2) StorePair(p, colour);
}

// The 2 * half + 1 pixels centred on `centre`: pairs, then one byte for the odd pixel on the right.
void SetOddSpan(std::uint8_t* centre, std::int32_t half, std::uint8_t colour) {
  SetPairs(centre - half, half, colour);
  centre[half] = colour;
}

// Row pointers below and above hold column cx of rows cy - b and cy + b in pass 1, and of rows cy - a and
// cy + a in pass 2; they follow the walk by one stride at a time.
template <class Op>
void WalkOutline(RowTable rows, int cx, int cy, int r, Op op) {
  const std::ptrdiff_t stride = StrideOf(rows);

  // Pass 1: the arcs where the horizontal offset is at least the vertical one. The first pair's four
  // points fold into two, which are visited on their own so that each pixel is reached exactly once.
  std::uint8_t* const middle = rows[cy] + cx;
  op(middle[-r]);
  op(middle[r]);
  MidpointWalk walk(r);
  std::uint8_t* below = middle;
  std::uint8_t* above = middle;
  auto stepOutwards = [&] {
    walk.Step();
    below -= stride;
    above += stride;
  };
  for (stepOutwards(); walk.a >= walk.b; stepOutwards()) {
    op(below[-walk.a]);
    op(below[walk.a]);
    op(above[-walk.a]);
    op(above[walk.a]);
  }

  // Pass 2: the arcs where the horizontal offset is smaller; a pair with a = b belongs to pass 1 only.
  below = rows[cy - r] + cx;
  above = rows[cy + r] + cx;
  op(*below);
  op(*above);
  walk = MidpointWalk(r);
  auto stepInwards = [&] {
    if (walk.StepLowersA()) {
      below += stride;
      above -= stride;
    }
    walk.Step();
  };
  for (stepInwards(); walk.b < walk.a; stepInwards()) {
    op(below[-walk.b]);
    op(below[walk.b]);
    op(above[-walk.b]);
    op(above[walk.b]);
  }
}

}  // namespace

void FillCircle(RowTable rows, int cx, int cy, int r, int colour) {
  const auto c = static_cast<std::uint8_t>(colour);
  const std::ptrdiff_t stride = StrideOf(rows);

  // Pass 1: the middle band, where every row runs from outline pixel to outline pixel at offset a.
  std::uint8_t* below = rows[cy] + cx;
  std::uint8_t* above = below;
  for (MidpointWalk walk(r); walk.a >= walk.b; walk.Step(), below -= stride, above += stride) {
    SetOddSpan(below, walk.a, c);
    SetOddSpan(above, walk.a, c);
  }

  // Pass 2: the caps. A cap row holds several pairs; it is written once, at the widest of them.
  below = rows[cy - r] + cx;
  above = rows[cy + r] + cx;
  MidpointWalk walk(r);
  do {
    if (walk.StepLowersA()) {
      SetOddSpan(below, walk.b, c);
      SetOddSpan(above, walk.b, c);
      below += stride;
      above -= stride;
    }
    walk.Step();
  } while (walk.b < walk.a);
}

void DrawCircleFilled(RowTable rows, int cx, int cy, int r, int colour, int fillColour) {
  const auto c = static_cast<std::uint8_t>(colour);
  const auto fill = static_cast<std::uint8_t>(fillColour);
  const std::ptrdiff_t stride = StrideOf(rows);

  // Spans start on the left outline pixel and stop one short of the right one, so they are whole pairs;
  // the outline pixels are set right after.
  auto spanRows = [&](std::uint8_t* below, std::uint8_t* above, std::int32_t half) {
    SetPairs(below - half, half, fill);
    SetPairs(above - half, half, fill);
    below[-half] = c;
    below[half] = c;
    above[-half] = c;
    above[half] = c;
  };

  std::uint8_t* below = rows[cy] + cx;
  std::uint8_t* above = below;
  for (MidpointWalk walk(r); walk.a >= walk.b; walk.Step(), below -= stride, above += stride) {
    spanRows(below, above, walk.a);
  }

  // Pass 2: every pair sets its four outline points; the first pair of each new a also fills its row.
  below = rows[cy - r] + cx;
  above = rows[cy + r] + cx;
  MidpointWalk walk(r);
  do {
    below[-walk.b] = c;
    below[walk.b] = c;
    above[-walk.b] = c;
    above[walk.b] = c;
    const bool lowersA = walk.StepLowersA();
    walk.Step();
    if (lowersA) {
      below += stride;
      above -= stride;
      spanRows(below, above, walk.b);
    }
  } while (walk.b < walk.a);
}

void DrawCircle(RowTable rows, int cx, int cy, int r, int colour) {
  WalkOutline(rows, cx, cy, r, SetOp{static_cast<std::uint8_t>(colour)});
}

void DrawCircleXor(RowTable rows, int cx, int cy, int r, int colour) {
  WalkOutline(rows, cx, cy, r, XorOp{static_cast<std::uint8_t>(colour)});
}
