#include "app/plot.h"

#include "app/channel.h"
#include "app/main_form.h"
#include "raster/line.h"
#include "raster/marker.h"
#include "raster/step.h"
#include "raster/surface.h"

namespace {

constexpr int kBlack = 0;
constexpr int kDarkGreen = 2;
constexpr int kGrey = 8;
constexpr int kGreen = 10;
constexpr int kCyan = 11;
constexpr int kRed = 12;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

struct PlotColour {
  int index;
  TPalEntry rgb;
};

constexpr PlotColour kPlotColours[] = {
    {kBlack, {0, 0, 0, 0}},      {kDarkGreen, {0, 128, 0, 0}}, {kGrey, {128, 128, 128, 0}},
    {kGreen, {0, 255, 0, 0}},    {kCyan, {0, 255, 255, 0}},    {kRed, {255, 0, 0, 0}},
    {kYellow, {255, 255, 0, 0}}, {kWhite, {255, 255, 255, 0}},
};

// Bitmap 1 is set up alongside bitmap 0 but never drawn into.
constexpr int kPlotBitmap = 0;
constexpr int kSpareBitmap = 1;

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

RowTable PlotRows() {
  return Form1->xmg->Rows[kPlotBitmap];
}

}  // namespace

int TraceRow(float v) {
  return static_cast<int>(kRowsPerUnit * v + kZeroRow);
}

void SetUpPlot() {
  TXImage3& xmg = *Form1->xmg;
  for (int k : {kPlotBitmap, kSpareBitmap}) {
    xmg.Bmp[k]->SetHeight(kPlotHeight);
    xmg.Bmp[k]->SetWidth(kPlotWidth);
  }
  for (const PlotColour& colour : kPlotColours) xmg.PalData[colour.index] = colour.rgb;
  // A new palette moves the pixels, so each bitmap's row table is rebuilt after it.
  xmg.AssignPalette(kPlotBitmap);
  xmg.ResizeBmp(kPlotBitmap, kPlotWidth, kPlotHeight);
  xmg.AssignPalette(kSpareBitmap);
  xmg.ResizeBmp(kSpareBitmap, kPlotWidth, kPlotHeight);
  ShowPlot();
}

void DrawBackground() {
  const RowTable rows = PlotRows();
  ClearSurface(rows, kPlotWidth, kPlotHeight);
  DrawGrid(rows, kPlotHeight, kPlotWidth, kFineGridColumns, kGridRows, kDarkGreen);
  DrawGrid(rows, kPlotHeight, kPlotWidth, kCoarseGridColumns, kGridRows, kGreen);
  DrawLine(rows, 0, kPlusOneRow, kLastColumn, kPlusOneRow, kCyan);
  DrawLine(rows, 0, kMinusOneRow, kLastColumn, kMinusOneRow, kCyan);
  DrawLine(rows, kSpanStartColumn, kMinusOneRow, kSpanStartColumn, kSpanLineEnd, kRed);
  DrawLine(rows, kSpanEndColumn, kMinusOneRow, kSpanEndColumn, kSpanLineEnd, kRed);
}

void DrawTrace() {
  const RowTable rows = PlotRows();
  for (int p = 0; p < kLastColumn; ++p) DrawStep(rows, p, TraceRow(Wave[p]), TraceRow(Wave[p + 1]), kYellow);
}

void DrawSamplingMarkers() {
  const RowTable rows = PlotRows();
  for (int i = 0; i < kMarkers; ++i) {
    const int x = kFirstSampleColumn + kColumnsPerBit * i;
    DrawMarker5(rows, x, TraceRow(Wave[x]), kWhite);
  }
}

void ShowPlot() {
  TXImage3& xmg = *Form1->xmg;
  xmg.Canvas()->Draw(0, 0, xmg.Bmp[kPlotBitmap]);
}
