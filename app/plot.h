#pragma once

// The plot inside Form1->xmg: everything is drawn into bitmap 0 through its row table, then copied onto
// the control once. Surface row 0 is the bottom row on screen.

// The plot's size in pixels: the image control's bounds and its bitmaps' surfaces.
inline constexpr int kPlotWidth = 600;
inline constexpr int kPlotHeight = 400;

// Surface row of a trace value: +1, 0 and -1 land on rows 320, 200 and 80. Formed in double from the
// float and truncated, so a value a hair below a level lands one row lower.
int TraceRow(float v);

void SetUpPlot();
void DrawBackground();
void DrawTrace();
void DrawSamplingMarkers();
void ShowPlot();
