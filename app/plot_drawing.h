#pragma once

#include <cstdint>

#include "raster/row_table.h"

// The plot's drawing steps on any surface, with no window behind it: the window draws through its image
// control's bitmap, the command line through a block of its own. The trace and markers are those of the
// channel's Wave as it stands.

// The plot's size in pixels: the image control's bounds and its bitmaps' surfaces.
inline constexpr int kPlotWidth = 600;
inline constexpr int kPlotHeight = 400;

// A block of 8-bit colour indices reached through its row table (row 0 at the bottom on screen). The
// steps draw a plot of kPlotWidth x kPlotHeight and expect a surface of exactly that size.
struct PlotSurface {
  RowTable rows;
  int width;
  int height;
};

// A colour the plot draws with: its index in the surface and what the window shows for it.
struct PlotColour {
  int index;
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// The colour indices the plot draws with, by what each draws.
inline constexpr int kFieldColour = 0;
inline constexpr int kFineGridColour = 2;
// Set in the palette, though no plot element is drawn in it.
inline constexpr int kGreyColour = 8;
// The frame and centre cross.
inline constexpr int kFrameColour = 10;
// The +1 and -1 levels.
inline constexpr int kLevelColour = 11;
// The sampling span's bounds.
inline constexpr int kSpanColour = 12;
inline constexpr int kTraceColour = 14;
inline constexpr int kMarkerColour = 15;

// Black, dark green, grey, green, cyan, red, yellow and white; every other index of the window's palette is
// black.
inline constexpr PlotColour kPlotColours[] = {
    {kFieldColour, 0, 0, 0},     {kFineGridColour, 0, 128, 0},   {kGreyColour, 128, 128, 128},
    {kFrameColour, 0, 255, 0},   {kLevelColour, 0, 255, 255},    {kSpanColour, 255, 0, 0},
    {kTraceColour, 255, 255, 0}, {kMarkerColour, 255, 255, 255},
};

// Surface row of a trace value: +1, 0 and -1 land on rows 320, 200 and 80. Formed in double from the
// float and truncated, so a value a hair below a level lands one row lower.
int TraceRow(float v);

void DrawBackground(const PlotSurface& surface);
void DrawTrace(const PlotSurface& surface);
void DrawSamplingMarkers(const PlotSurface& surface);
