#pragma once

#include "app/plot_drawing.h"

// The plot inside Form1->xmg: everything is drawn into bitmap 0 through its row table, then copied onto
// the control once. Surface row 0 is the bottom row on screen.

void SetUpPlot();
void DrawBackground();
void DrawTrace();
void DrawSamplingMarkers();
void ShowPlot();
