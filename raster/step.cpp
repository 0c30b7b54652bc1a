#include "raster/step.h"

#include <cstdint>

#include "raster/pixel_ops.h"

namespace {

// The one walk of the family. The 16-bit split counter runs out after floor(n / 2) + 1 pixels, which is
// where the segment moves over to column x + 1; it cannot reach 0 again within a segment.
template <class Op>
void WalkStep(RowTable rows, int x, int y0, int y1, Op op) {
  std::uint8_t* p = rows[y0] + x;
  if (y1 == y0) {
    op(*p);
    return;
  }
  const std::ptrdiff_t stride = StrideOf(rows);
  const bool rising = static_cast<unsigned>(y1) > static_cast<unsigned>(y0);
  const std::ptrdiff_t rowMove = rising ? stride : -stride;
  unsigned n = rising ? static_cast<unsigned>(y1 - y0) : static_cast<unsigned>(y0 - y1);
  auto split = static_cast<std::uint16_t>(n / 2 + 1);
  for (; n != 0; --n) {
    op(*p);
    --split;
    p += split == 0;
    p += rowMove;
  }
}

}  // namespace

void DrawStep(RowTable rows, int x, int y0, int y1, int colour) {
  WalkStep(rows, x, y0, y1, SetOp{LowByte(colour)});
}

void DrawStepXor(RowTable rows, int x, int y0, int y1, int colour) {
  WalkStep(rows, x, y0, y1, XorOp{LowByte(colour)});
}

void DrawStepAdd(RowTable rows, int x, int y0, int y1, int amount) {
  WalkStep(rows, x, y0, y1, AddSatOp{LowByte(amount)});
}

void DrawStepInc(RowTable rows, int x, int y0, int y1) {
  WalkStep(rows, x, y0, y1, IncSatOp{});
}

void DrawStepDec(RowTable rows, int x, int y0, int y1) {
  WalkStep(rows, x, y0, y1, DecSatOp{});
}
