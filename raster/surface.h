#pragma once

#include <cstdint>

#include "raster/row_table.h"

// Whole-surface fills. They cover the width x height block that starts at entry 0, which is where a
// surface sized by the image control keeps its pixels (stride = width).
void ClearSurface(RowTable rows, int width, int height);
void FillSurface(RowTable rows, int width, int height, int colour);

// Axis-aligned lines include both ends and run from the smaller coordinate up, whatever the argument order.
void DrawHLine(RowTable rows, int x1, int y, int x2, int colour);
void DrawVLine(RowTable rows, int x, int y1, int y2, int colour);

// As above, each pixel set only where the caller's style word says so; the word is left rotated once per
// pixel, so the next styled line continues the pattern.
void DrawHLineStyled(RowTable rows, int x1, int y, int x2, int colour, std::uint16_t* style);
void DrawVLineStyled(RowTable rows, int x, int y1, int y2, int colour, std::uint16_t* style);

// nv vertical lines over the full height and nh horizontal lines over the full width, evenly spaced with
// both edges included. Height comes before width here, unlike the fills. A count of 1 draws the line at
// index 0 and a count below 1 none.
void DrawGrid(RowTable rows, int height, int width, int nv, int nh, int colour);
