#include "app/plot.h"

#include "app/main_form.h"

namespace {

// Bitmap 1 is set up alongside bitmap 0 but never drawn into.
constexpr int kPlotBitmap = 0;
constexpr int kSpareBitmap = 1;

PlotSurface PlotBitmap() {
  return {Form1->xmg->Rows[kPlotBitmap], kPlotWidth, kPlotHeight};
}

}  // namespace

void SetUpPlot() {
  TXImage3& xmg = *Form1->xmg;
  for (int k : {kPlotBitmap, kSpareBitmap}) {
    xmg.Bmp[k]->SetHeight(kPlotHeight);
    xmg.Bmp[k]->SetWidth(kPlotWidth);
  }
  for (const PlotColour& colour : kPlotColours)
    xmg.PalData[colour.index] = {colour.red, colour.green, colour.blue, 0};
  // A new palette moves the pixels, so each bitmap's row table is rebuilt after it.
  xmg.AssignPalette(kPlotBitmap);
  xmg.ResizeBmp(kPlotBitmap, kPlotWidth, kPlotHeight);
  xmg.AssignPalette(kSpareBitmap);
  xmg.ResizeBmp(kSpareBitmap, kPlotWidth, kPlotHeight);
  ShowPlot();
}

void DrawBackground() {
  DrawBackground(PlotBitmap());
}

void DrawTrace() {
  DrawTrace(PlotBitmap());
}

void DrawSamplingMarkers() {
  DrawSamplingMarkers(PlotBitmap());
}

void ShowPlot() {
  TXImage3& xmg = *Form1->xmg;
  xmg.Canvas()->Draw(0, 0, xmg.Bmp[kPlotBitmap]);
}
