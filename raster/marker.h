#pragma once

#include "raster/row_table.h"

// Point markers: fixed patterns in a box around (x, y), centred for the odd sizes; for the size 4, (x, y)
// is the lower left pixel of the central 2 x 2 square. Ring markers set an outline and leave its inside as
// it was; filled markers set the same outline and the inside in the fill colour. Box corners stay unwritten.

void DrawMarker3(RowTable rows, int x, int y, int colour);
void DrawMarker4(RowTable rows, int x, int y, int colour);
void DrawMarker5(RowTable rows, int x, int y, int colour);
void DrawMarker7(RowTable rows, int x, int y, int colour);
void DrawMarker9(RowTable rows, int x, int y, int colour);

void DrawMarker3Filled(RowTable rows, int x, int y, int colour, int fillColour);
void DrawMarker4Filled(RowTable rows, int x, int y, int colour, int fillColour);
void DrawMarker5Filled(RowTable rows, int x, int y, int colour, int fillColour);
void DrawMarker7Filled(RowTable rows, int x, int y, int colour, int fillColour);
