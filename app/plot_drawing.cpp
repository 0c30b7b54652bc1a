#include "app/plot_drawing.h"

#include "app/channel.h"
#include "raster/line.h"
#include "raster/marker.h"
#include "raster/step.h"
#include "raster/surface.h"

namespace {

constexpr int kDarkGreen = 2;
constexpr int kGreen = 10;
constexpr int kCyan = 11;
constexpr int kRed = 12;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

constexpr double kRowsPerUnit = 120.0;
constexpr double kZeroRow = 200.0;

constexpr int kFineGridColumns = 13;
constexpr int kCoarseGridColumns = 3;
constexpr int kGridRows = 3;
constexpr int kLastColumn = kPlotWidth - 1;
constexpr int kPlusOneRow = 320;
constexpr int kMinusOneRow = 80;
// The sampling span's bounds stand on grid columns; the right one is a column short of the 41st marker.
constexpr int kSpanStartColumn = 100;
constexpr int kSpanEndColumn = 499;
// Lines leave out their end point, so the bounds stop at row 318, clear of the +1 line.
constexpr int kSpanLineEnd = 319;

constexpr int kMarkers = kBits + 1;

}  // namespace

int TraceRow(float v) {
  return static_cast<int>(kRowsPerUnit * v + kZeroRow);
}

void DrawBackground(const PlotSurface& surface) {
  const RowTable rows = surface.rows;
  ClearSurface(rows, surface.width, surface.height);
  DrawGrid(rows, surface.height, surface.width, kFineGridColumns, kGridRows, kDarkGreen);
  DrawGrid(rows, surface.height, surface.width, kCoarseGridColumns, kGridRows, kGreen);
  DrawLine(rows, 0, kPlusOneRow, kLastColumn, kPlusOneRow, kCyan);
  DrawLine(rows, 0, kMinusOneRow, kLastColumn, kMinusOneRow, kCyan);
  DrawLine(rows, kSpanStartColumn, kMinusOneRow, kSpanStartColumn, kSpanLineEnd, kRed);
  DrawLine(rows, kSpanEndColumn, kMinusOneRow, kSpanEndColumn, kSpanLineEnd, kRed);
}

void DrawTrace(const PlotSurface& surface) {
  for (int p = 0; p < kLastColumn; ++p)
    DrawStep(surface.rows, p, TraceRow(Wave[p]), TraceRow(Wave[p + 1]), kYellow);
}

void DrawSamplingMarkers(const PlotSurface& surface) {
  for (int i = 0; i < kMarkers; ++i) {
    const int x = kFirstSampleColumn + kColumnsPerBit * i;
    DrawMarker5(surface.rows, x, TraceRow(Wave[x]), kWhite);
  }
}
