#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/bench_surface.h"
#include "raster/line.h"
#include "raster/surface.h"

namespace {

// Baseline of the fills: the C library's memset over the same block.
void BM_Memset240000(benchmark::State& state) {
  BenchSurface surface(kPlotWidth, kPlotHeight);
  for (auto _ : state) {
    std::memset(surface.block(), 0, surface.bytes());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * surface.bytes()));
}
BENCHMARK(BM_Memset240000);

void BM_ClearSurface(benchmark::State& state) {
  BenchSurface surface(kPlotWidth, kPlotHeight);
  for (auto _ : state) {
    ClearSurface(surface.rows(), kPlotWidth, kPlotHeight);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * surface.bytes()));
}
BENCHMARK(BM_ClearSurface);

void BM_FillSurface(benchmark::State& state) {
  BenchSurface surface(kPlotWidth, kPlotHeight);
  for (auto _ : state) {
    FillSurface(surface.rows(), kPlotWidth, kPlotHeight, 14);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * surface.bytes()));
}
BENCHMARK(BM_FillSurface);

// Baseline of the line family: a full-width horizontal line, the cheapest pixel the library writes.
void BM_DrawHLine(benchmark::State& state) {
  BenchSurface surface(kPlotWidth, kPlotHeight);
  for (auto _ : state) {
    DrawHLine(surface.rows(), 0, 200, kPlotWidth - 1, 14);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPlotWidth);
}
BENCHMARK(BM_DrawHLine);

// Not a baseline of any goal: the cheapest walk that moves by the stride, to put the line cases in scale.
void BM_DrawVLine(benchmark::State& state) {
  BenchSurface surface(kPlotWidth, kPlotHeight);
  for (auto _ : state) {
    DrawVLine(surface.rows(), 300, 0, kPlotHeight - 1, 14);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPlotHeight);
}
BENCHMARK(BM_DrawVLine);

struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
};

// The sixteen cases of the walk, each as long as the surface allows. A line of major magnitude n has n
// pixels.
constexpr LineCase kLineCases[] = {
    {"horizontal/right", 0, 200, 599, 200},  {"horizontal/left", 599, 201, 0, 201},
    {"vertical/up", 300, 0, 300, 399},       {"vertical/down", 301, 399, 301, 0},
    {"diagonal/up-right", 100, 0, 499, 399}, {"diagonal/down-right", 100, 399, 499, 0},
    {"diagonal/up-left", 499, 0, 100, 399},  {"diagonal/down-left", 499, 399, 100, 0},
    {"x-major/up-right", 0, 0, 599, 250},    {"x-major/down-right", 0, 399, 599, 149},
    {"x-major/up-left", 599, 0, 0, 250},     {"x-major/down-left", 599, 399, 0, 149},
    {"y-major/up-right", 100, 0, 350, 399},  {"y-major/down-right", 100, 399, 350, 0},
    {"y-major/up-left", 350, 0, 100, 399},   {"y-major/down-left", 350, 399, 100, 0},
};

int PixelsOf(const LineCase& line) {
  const int dx = line.x1 > line.x0 ? line.x1 - line.x0 : line.x0 - line.x1;
  const int dy = line.y1 > line.y0 ? line.y1 - line.y0 : line.y0 - line.y1;
  return dx > dy ? dx : dy;
}

void BM_DrawLine(benchmark::State& state, LineCase line) {
  BenchSurface surface(kPlotWidth, kPlotHeight);
  for (auto _ : state) {
    DrawLine(surface.rows(), line.x0, line.y0, line.x1, line.y1, 14);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * PixelsOf(line));
}

// All sixteen in one loop, so the per-pixel figure weighs every case by its length.
void BM_DrawLineAllCases(benchmark::State& state) {
  BenchSurface surface(kPlotWidth, kPlotHeight);
  int pixels = 0;
  for (const LineCase& line : kLineCases) pixels += PixelsOf(line);
  for (auto _ : state) {
    for (const LineCase& line : kLineCases) DrawLine(surface.rows(), line.x0, line.y0, line.x1, line.y1, 14);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_DrawLineAllCases);

const bool kLineCasesRegistered = [] {
  for (const LineCase& line : kLineCases)
    benchmark::RegisterBenchmark((std::string("BM_DrawLine/") + line.name).c_str(), BM_DrawLine, line);
  return true;
}();

}  // namespace
