#pragma once

#include "raster/row_table.h"

// Whole-surface fills. They cover the width x height block that starts at entry 0, which is where a
// surface sized by the image control keeps its pixels (stride = width).
void ClearSurface(RowTable rows, int width, int height);
void FillSurface(RowTable rows, int width, int height, int colour);
