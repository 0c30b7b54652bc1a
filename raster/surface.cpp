#include "raster/surface.h"

#include <cstring>

#include "raster/pixel_ops.h"

namespace {

// The one walk of the axis-aligned lines: count pixels, each `advance` bytes after the one before.
template <class Op>
Op WalkRun(std::uint8_t* p, std::ptrdiff_t advance, unsigned count, Op op) {
  for (; count != 0; --count) {
    op(*p);
    p += advance;
  }
  return op;
}

template <class Op>
Op WalkRow(RowTable rows, int x1, int y, int x2, Op op) {
  const int start = x1 < x2 ? x1 : x2;
  const unsigned count = static_cast<unsigned>(x1 < x2 ? x2 - x1 : x1 - x2) + 1;
  return WalkRun(rows[y] + start, 1, count, op);
}

template <class Op>
Op WalkColumn(RowTable rows, int x, int y1, int y2, Op op) {
  const int start = y1 < y2 ? y1 : y2;
  const unsigned count = static_cast<unsigned>(y1 < y2 ? y2 - y1 : y1 - y2) + 1;
  return WalkRun(rows[start] + x, StrideOf(rows), count, op);
}

// Grid positions accumulate in float, one rounding per addition, and each line lies on the position
// rounded half up. Lines that would land on or past the side's length are left out.
template <class DrawAt>
void ForEachGridLine(int side, int count, DrawAt drawAt) {
  if (count < 1) return;
  // One line needs no spacing; a spacing of the whole side ends the walk after index 0.
  const float spacing =
      count == 1 ? static_cast<float>(side) : static_cast<float>(static_cast<double>(side - 1) / (count - 1));
  float position = 0.0f;
  while (static_cast<double>(position) < side) {
    // Positions are never negative, so adding a half and truncating rounds halves up as intended.
    const int index =
        static_cast<int>(static_cast<double>(position) + 0.5);  // NOLINT(bugprone-incorrect-roundings)
    if (index >= side) return;
    drawAt(index);
    const float next = static_cast<float>(position + spacing);
    // A spacing too small to move the position (a side of 1, a huge count) would never end.
    if (!(next > position)) return;
    position = next;
  }
}

}  // namespace

void ClearSurface(RowTable rows, int width, int height) {
  std::memset(rows[0], 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void FillSurface(RowTable rows, int width, int height, int colour) {
  std::memset(rows[0], LowByte(colour), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void DrawHLine(RowTable rows, int x1, int y, int x2, int colour) {
  WalkRow(rows, x1, y, x2, SetOp{LowByte(colour)});
}

void DrawVLine(RowTable rows, int x, int y1, int y2, int colour) {
  WalkColumn(rows, x, y1, y2, SetOp{LowByte(colour)});
}

void DrawHLineStyled(RowTable rows, int x1, int y, int x2, int colour, std::uint16_t* style) {
  *style = WalkRow(rows, x1, y, x2, StyledSetOp{LowByte(colour), *style}).style;
}

void DrawVLineStyled(RowTable rows, int x, int y1, int y2, int colour, std::uint16_t* style) {
  *style = WalkColumn(rows, x, y1, y2, StyledSetOp{LowByte(colour), *style}).style;
}

void DrawGrid(RowTable rows, int height, int width, int nv, int nh, int colour) {
  ForEachGridLine(height, nh, [&](int row) { DrawHLine(rows, 0, row, width - 1, colour); });
  ForEachGridLine(width, nv, [&](int column) { DrawVLine(rows, column, 0, height - 1, colour); });
}
