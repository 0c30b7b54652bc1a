#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "app/channel.h"
#include "app/main_form.h"
#include "app/plot.h"
#include "app/start_up.h"
#include "raster/surface.h"

// Qt appears here for the baseline of ShowPlot's copy only: Qt's own conversion of an indexed image.
#include <QImage>
#include <QVector>

namespace {

// The first run's written bits and trace, kept so that every stage benchmark starts from the same plot.
std::int32_t firstPrecoded[kBits];
float firstWave[kTraceColumns];

// The program as its entry starts it, window shown, and one run drawn so the bitmap holds a real plot.
void StartProgramOnce() {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    StartUp();
    Form1->Show();
    Form1->Button1Click(nullptr);
    std::memcpy(firstPrecoded, Precoded, sizeof Precoded);
    std::memcpy(firstWave, Wave, sizeof Wave);
    return true;
  }();
  (void)started;
}

void RestoreFirstRun() {
  std::memcpy(Precoded, firstPrecoded, sizeof Precoded);
  std::memcpy(Wave, firstWave, sizeof Wave);
}

// Baseline of the run's work, the same as that of the fills: one memset of the plot's 240,000 bytes.
void BM_RunMemset240000(benchmark::State& state) {
  StartProgramOnce();
  std::uint8_t* block = Form1->xmg->Rows[0][0];
  for (auto _ : state) {
    std::memset(block, 0, kPlotWidth * kPlotHeight);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RunMemset240000);

// Everything a run computes and draws into the bitmap, in the run's order; the generator moves on, so the
// iterations see the program's own mix of bit patterns.
void BM_RunWork(benchmark::State& state) {
  StartProgramOnce();
  for (auto _ : state) {
    DrawBackground();
    GenerateRun();
    BuildWave();
    DrawTrace();
    DrawSamplingMarkers();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RunWork);

// The run's stages one by one, each on the first run's bits and trace: where the run's time goes.
template <void (*Stage)()>
void BM_RunStage(benchmark::State& state) {
  StartProgramOnce();
  RestoreFirstRun();
  for (auto _ : state) {
    Stage();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RunStage<DrawBackground>)->Name("BM_RunStage/DrawBackground");
BENCHMARK(BM_RunStage<GenerateRun>)->Name("BM_RunStage/GenerateRun");
BENCHMARK(BM_RunStage<BuildWave>)->Name("BM_RunStage/BuildWave");
BENCHMARK(BM_RunStage<DrawTrace>)->Name("BM_RunStage/DrawTrace");
BENCHMARK(BM_RunStage<DrawSamplingMarkers>)->Name("BM_RunStage/DrawSamplingMarkers");

void BM_ShowPlotCopy(benchmark::State& state) {
  StartProgramOnce();
  for (auto _ : state) {
    ShowPlot();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ShowPlotCopy);

// The same 8-bit plot with the same colours as a Qt indexed image, converted by Qt to 32-bit RGB.
void BM_QtIndexedToRgb32(benchmark::State& state) {
  StartProgramOnce();
  const TXImage3& xmg = *Form1->xmg;
  QImage indexed(kPlotWidth, kPlotHeight, QImage::Format_Indexed8);
  QVector<QRgb> colours(256);
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& entry = xmg.LogPal[0]->palPalEntry[i];
    colours[i] = qRgb(entry.peRed, entry.peGreen, entry.peBlue);
  }
  indexed.setColorTable(colours);
  for (int y = 0; y < kPlotHeight; ++y) std::memcpy(indexed.scanLine(y), xmg.Bmp[0]->ScanLine(y), kPlotWidth);
  for (auto _ : state) {
    QImage rgb = indexed.convertToFormat(QImage::Format_RGB32);
    benchmark::DoNotOptimize(rgb.constBits());
  }
}
BENCHMARK(BM_QtIndexedToRgb32);

}  // namespace
