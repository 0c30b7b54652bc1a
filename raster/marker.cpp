/*
 * Stamps small rings, bare or with their inside filled, straight into the pixel rows. Each public
 * function turns (x, y) into the address of the box's lower left pixel, takes the stride from the
 * row table and cuts its colours to a byte; from there on pixels are reached by pointer steps
 * alone. The filled forms call the same ring helper as the bare ones and then store the inside,
 * and the two sets of pixels never overlap.
 */
#include "raster/marker.h"

#include <cstdint>

#include "raster/pixel_ops.h"

// Each marker is straight-line code: r0 is the bottom row of its box at the box's left column, every row
// above lies one stride further on, and the pattern is a fixed list of stores from there. Adjacent pixels
// of one colour go out as 16-bit pairs. The outline goes first, the fill after it.

namespace {

using Pixel = std::uint8_t*;

// A pair and a single byte cover exactly p[0] to p[2]; a second pair would spill into p[3].
void Run3(Pixel p, std::uint8_t c) {
  StorePair(p, c);
  p[2] = c;
}

void Run5(Pixel p, std::uint8_t c) {
  StorePair(p, c);
  StorePair(p + 2, c);
  p[4] = c;
}

void Ring3(Pixel r0, std::ptrdiff_t stride, std::uint8_t c) {
  const Pixel r1 = r0 + stride;
  const Pixel r2 = r1 + stride;
  r2[1] = c;
  r1[0] = c;
  r1[2] = c;
  r0[1] = c;
}

void Ring4(Pixel r0, std::ptrdiff_t stride, std::uint8_t c) {
  const Pixel r1 = r0 + stride;
  const Pixel r2 = r1 + stride;
  const Pixel r3 = r2 + stride;
  StorePair(r3 + 1, c);
  r2[0] = c;
  r2[3] = c;
  r1[0] = c;
  r1[3] = c;
  StorePair(r0 + 1, c);
}

void Ring5(Pixel r0, std::ptrdiff_t stride, std::uint8_t c) {
  const Pixel r1 = r0 + stride;
  const Pixel r2 = r1 + stride;
  const Pixel r3 = r2 + stride;
  const Pixel r4 = r3 + stride;
  Run3(r4 + 1, c);
  r3[0] = c;
  r3[4] = c;
  r2[0] = c;
  r2[4] = c;
  r1[0] = c;
  r1[4] = c;
  Run3(r0 + 1, c);
}

void Ring7(Pixel r0, std::ptrdiff_t stride, std::uint8_t c) {
  const Pixel r1 = r0 + stride;
  const Pixel r2 = r1 + stride;
  const Pixel r3 = r2 + stride;
  const Pixel r4 = r3 + stride;
  const Pixel r5 = r4 + stride;
  const Pixel r6 = r5 + stride;
  Run3(r6 + 2, c);
  r5[1] = c;
  r5[5] = c;
  r4[0] = c;
  r4[6] = c;
  r3[0] = c;
  r3[6] = c;
  r2[0] = c;
  r2[6] = c;
  r1[1] = c;
  r1[5] = c;
  Run3(r0 + 2, c);
}

// Reach is the distance from (x, y) to the box's left column and bottom row: (10, 20) with reach 2
// gives rows[18] + 8. Both x and y must be at least reach, or the row index or the column goes
// negative.
Pixel BoxBase(RowTable rows, int x, int y, int reach) {
  return rows[y - reach] + (x - reach);
}

}  // namespace

void DrawMarker3(RowTable rows, int x, int y, int colour) {
  Ring3(BoxBase(rows, x, y, 1), StrideOf(rows), LowByte(colour));
}

// An even side has no centre pixel, so with reach 1 the box spans x - 1 to x + 2 and y - 1 to y +
// 2.
void DrawMarker4(RowTable rows, int x, int y, int colour) {
  Ring4(BoxBase(rows, x, y, 1), StrideOf(rows), LowByte(colour));
}

void DrawMarker5(RowTable rows, int x, int y, int colour) {
  Ring5(BoxBase(rows, x, y, 2), StrideOf(rows), LowByte(colour));
}

void DrawMarker7(RowTable rows, int x, int y, int colour) {
  Ring7(BoxBase(rows, x, y, 3), StrideOf(rows), LowByte(colour));
}

void DrawMarker9(RowTable rows, int x, int y, int colour) {
  const std::ptrdiff_t stride = StrideOf(rows);
  const std::uint8_t c = LowByte(colour);
  const Pixel r0 = BoxBase(rows, x, y, 4);
  const Pixel r1 = r0 + stride;
  const Pixel r2 = r1 + stride;
  const Pixel r3 = r2 + stride;
  const Pixel r4 = r3 + stride;
  const Pixel r5 = r4 + stride;
  const Pixel r6 = r5 + stride;
  const Pixel r7 = r6 + stride;
  const Pixel r8 = r7 + stride;
  Run5(r8 + 2, c);
  r7[1] = c;
  r7[7] = c;
  r6[0] = c;
  r6[8] = c;
  r5[0] = c;
  r5[8] = c;
  r4[0] = c;
  r4[8] = c;
  r3[0] = c;
  r3[8] = c;
  r2[0] = c;
  r2[8] = c;
  r1[1] = c;
  r1[7] = c;
  Run5(r0 + 2, c);
}

void DrawMarker3Filled(RowTable rows, int x, int y, int colour, int fillColour) {
  const std::ptrdiff_t stride = StrideOf(rows);
  const Pixel r0 = BoxBase(rows, x, y, 1);
  Ring3(r0, stride, LowByte(colour));
  // One row up and one column right of (x - 1, y - 1) is (x, y) itself, the only pixel inside this
  // ring.
  r0[stride + 1] = LowByte(fillColour);
}

void DrawMarker4Filled(RowTable rows, int x, int y, int colour, int fillColour) {
  const std::ptrdiff_t stride = StrideOf(rows);
  const std::uint8_t f = LowByte(fillColour);
  const Pixel r0 = BoxBase(rows, x, y, 1);
  const Pixel r1 = r0 + stride;
  const Pixel r2 = r1 + stride;
  Ring4(r0, stride, LowByte(colour));
  StorePair(r2 + 1, f);
  StorePair(r1 + 1, f);
}

void DrawMarker5Filled(RowTable rows, int x, int y, int colour, int fillColour) {
  const std::ptrdiff_t stride = StrideOf(rows);
  const std::uint8_t f = LowByte(fillColour);
  const Pixel r0 = BoxBase(rows, x, y, 2);
  const Pixel r1 = r0 + stride;
  const Pixel r2 = r1 + stride;
  const Pixel r3 = r2 + stride;
  Ring5(r0, stride, LowByte(colour));
  Run3(r3 + 1, f);
  Run3(r2 + 1, f);
  Run3(r1 + 1, f);
}

void DrawMarker7Filled(RowTable rows, int x, int y, int colour, int fillColour) {
  const std::ptrdiff_t stride = StrideOf(rows);
  const std::uint8_t f = LowByte(fillColour);
  const Pixel r0 = BoxBase(rows, x, y, 3);
  const Pixel r1 = r0 + stride;
  const Pixel r2 = r1 + stride;
  const Pixel r3 = r2 + stride;
  const Pixel r4 = r3 + stride;
  const Pixel r5 = r4 + stride;
  Ring7(r0, stride, LowByte(colour));
  // Rows 1 and 5 have the ring at columns 1 and 5, which leaves 2 to 4; rows 2 to 4 have it at 0
  // and 6, which leaves 1 to 5. The runs must follow the ring, or they overwrite it or leave
  // holes.
  Run3(r5 + 2, f);
  Run5(r4 + 1, f);
  Run5(r3 + 1, f);
  Run5(r2 + 1, f);
  Run3(r1 + 2, f);
}
