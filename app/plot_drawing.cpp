#include "app/plot_drawing.h"

#include "app/channel.h"
#include "raster/line.h"
#include "raster/marker.h"
#include "raster/step.h"
#include "raster/surface.h"

namespace {

constexpr double kRowsPerUnit = 120.0;
constexpr double kZeroRow = 200.0;

constexpr int kFineGridColumns = 13;
constexpr int kCoarseGridColumns = 3;
constexpr int kGridRows = 3;
constexpr int kLastColumn = kPlotWidth - 1;
// The reference lines stand where the trace's +1 and -1 land: rows 320 and 80.
constexpr int kPlusOneRow = static_cast<int>(kZeroRow + kRowsPerUnit);
constexpr int kMinusOneRow = static_cast<int>(kZeroRow - kRowsPerUnit);
// The sampling span's bounds stand on grid columns; the right one is a column short of the 41st marker.
constexpr int kSpanStartColumn = 100;
constexpr int kSpanEndColumn = 499;
// Lines leave out their end point, so the bounds stop at row 318, clear of the +1 line.
constexpr int kSpanLineEnd = kPlusOneRow - 1;

// The trace has one value per plot column.
static_assert(kTraceColumns == kPlotWidth);

constexpr int kMarkers = kBits + 1;

}  // namespace

int TraceRow(float v) {
  return static_cast<int>(kRowsPerUnit * v + kZeroRow);
}

void DrawBackground(const PlotSurface& surface) {
  const RowTable rows = surface.rows;
  ClearSurface(rows, surface.width, surface.height);
  DrawGrid(rows, surface.height, surface.width, kFineGridColumns, kGridRows, kFineGridColour);
  DrawGrid(rows, surface.height, surface.width, kCoarseGridColumns, kGridRows, kFrameColour);
  DrawLine(rows, 0, kPlusOneRow, kLastColumn, kPlusOneRow, kLevelColour);
  DrawLine(rows, 0, kMinusOneRow, kLastColumn, kMinusOneRow, kLevelColour);
  DrawLine(rows, kSpanStartColumn, kMinusOneRow, kSpanStartColumn, kSpanLineEnd, kSpanColour);
  DrawLine(rows, kSpanEndColumn, kMinusOneRow, kSpanEndColumn, kSpanLineEnd, kSpanColour);
}

void DrawTrace(const PlotSurface& surface) {
  for (int p = 0; p < kLastColumn; ++p)
    DrawStep(surface.rows, p, TraceRow(Wave[p]), TraceRow(Wave[p + 1]), kTraceColour);
}

void DrawSamplingMarkers(const PlotSurface& surface) {
  for (int i = 0; i < kMarkers; ++i) {
    const int x = kFirstSampleColumn + kColumnsPerBit * i;
    DrawMarker5(surface.rows, x, TraceRow(Wave[x]), kMarkerColour);
  }
}
