#pragma once

#include "raster/row_table.h"

// Discs and circle outlines of whole-pixel radius r >= 1 around the pixel (cx, cy), traced by the integer
// midpoint walk. The square from (cx - r, cy - r) to (cx + r, cy + r) must lie inside the surface. The
// disc is bounded by exactly the outline that DrawCircle draws; every row of it is one unbroken run
// symmetric about column cx.

void FillCircle(RowTable rows, int cx, int cy, int r, int colour);
// The disc's outline pixels get `colour`, the rest of the disc `fillColour`.
void DrawCircleFilled(RowTable rows, int cx, int cy, int r, int colour, int fillColour);

void DrawCircle(RowTable rows, int cx, int cy, int r, int colour);
// Every outline pixel is xored exactly once, so a second identical call restores the surface.
void DrawCircleXor(RowTable rows, int cx, int cy, int r, int colour);
