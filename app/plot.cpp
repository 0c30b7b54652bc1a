/*
 * Connects the surface drawing steps to the form's image control. SetUpPlot must come first, as it
 * sizes the bitmaps, fills the palette and builds the row tables; the drawing calls then change
 * only the bitmap until ShowPlot copies it to the control.
 */
#include "app/plot.h"

#include "app/main_form.h"

namespace {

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
  // PalData must be filled by now, because the palettes are built from it.
  AttachPlotPalette();
  ShowPlot();
}

void AttachPlotPalette() {
  TXImage3& xmg = *Form1->xmg;
  for (int k : {kPlotBitmap, kSpareBitmap}) {
    xmg.AssignPalette(k);
    xmg.ResizeBmp(k, kPlotWidth, kPlotHeight);
  }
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
