#pragma once

#include "raster/row_table.h"

// Step segments join the trace value of column x (row y0) to that of column x + 1 (row y1) with a vertical
// run that moves over to column x + 1 half-way. Row y1 itself is left for the next segment, so segments for
// consecutive columns form one connected trace with every pixel touched once.

void DrawStep(RowTable rows, int x, int y0, int y1, int colour);
void DrawStepXor(RowTable rows, int x, int y0, int y1, int colour);
// Add, Inc and Dec saturate at 255 and 0 (unlike the line family's Inc and Dec, which wrap).
void DrawStepAdd(RowTable rows, int x, int y0, int y1, int amount);
void DrawStepInc(RowTable rows, int x, int y0, int y1);
void DrawStepDec(RowTable rows, int x, int y0, int y1);
