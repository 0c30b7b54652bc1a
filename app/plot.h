#pragma once

#include "app/plot_drawing.h"

// The plot inside Form1->xmg: everything is drawn into bitmap 0 through its row table, then copied onto
// the control once. Surface row 0 is the bottom row on screen.

// Bitmap 0 holds the plot and is what the control shows; bitmap 1 is set up alongside it but never drawn
// into.
inline constexpr int kPlotBitmap = 0;
inline constexpr int kSpareBitmap = 1;

void SetUpPlot();
// Gives both bitmaps a palette built from the control's PalData. A new palette moves a bitmap's pixels, so
// each row table is rebuilt right after it, before anything is drawn.
void AttachPlotPalette();
void DrawBackground();
void DrawTrace();
void DrawSamplingMarkers();
void ShowPlot();
