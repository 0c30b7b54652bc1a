#pragma once

#include <cstdint>

#include "raster/row_table.h"

// General lines from (x0, y0) toward (x1, y1). The start point is the first pixel and the end point is never
// drawn, so a chain of lines touches each joint once; equal end points draw nothing. Every member walks the
// same pixels in the same order and applies its operation once to each; extents stay below 65536.

void DrawLine(RowTable rows, int x0, int y0, int x1, int y1, int colour);
void DrawLineXor(RowTable rows, int x0, int y0, int x1, int y1, int colour);
// Inc and Dec wrap modulo 256; Add and Sub saturate at 255 and 0.
void DrawLineInc(RowTable rows, int x0, int y0, int x1, int y1);
void DrawLineDec(RowTable rows, int x0, int y0, int x1, int y1);
void DrawLineAdd(RowTable rows, int x0, int y0, int x1, int y1, int amount);
void DrawLineSub(RowTable rows, int x0, int y0, int x1, int y1, int amount);
// Sets the 2 x 2 block that has each line pixel at its lower left, so it reaches one column right and one
// row up of the line.
void DrawLineThick(RowTable rows, int x0, int y0, int x1, int y1, int colour);
// Sets pixels where the caller's style word says so. A diagonal step is longer than an axis step, so the
// phase word gathers the extra length and spends one more pattern bit each time it overflows. Both words
// are written back for the next line of a polyline.
void DrawLineStyled(RowTable rows, int x0, int y0, int x1, int y1, int colour, std::uint16_t* style,
                    std::uint16_t* phase);
