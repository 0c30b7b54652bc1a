#include "app/plot_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/channel.h"

namespace {

// A plot-sized block with a guard band of known bytes on both sides, so a stray write shows.
class GuardedSurface {
 public:
  GuardedSurface() : memory_(kGuard + kPlotWidth * kPlotHeight + kGuard, kGuardByte) {
    for (int y = 0; y < kPlotHeight; ++y) rows_.push_back(memory_.data() + kGuard + y * kPlotWidth);
  }
  PlotSurface Surface() const { return {rows_.data(), kPlotWidth, kPlotHeight}; }
  std::uint8_t At(int x, int y) const { return rows_[y][x]; }
  bool GuardsIntact() const {
    for (int k = 0; k < kGuard; ++k)
      if (memory_[k] != kGuardByte || memory_[memory_.size() - 1 - k] != kGuardByte) return false;
    return true;
  }

 private:
  static constexpr int kGuard = 4096;
  static constexpr std::uint8_t kGuardByte = 0x5A;
  std::vector<std::uint8_t> memory_;
  std::vector<std::uint8_t*> rows_;
};

// Golden images are PGMs of colour indices, top row first.
std::vector<std::uint8_t> ReadGolden(const std::string& name) {
  std::ifstream in(std::string(VORLUND_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kPlotWidth) * kPlotHeight);
  if (magic == "P5" && width == kPlotWidth && height == kPlotHeight && maxValue == 255)
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  if (!in) pixels.clear();
  return pixels;
}

// With no window at all, the steps draw the first two runs exactly as the window's golden images hold them.
TEST(PlotDrawing, OwnSurfaceMatchesTheWindowsFirstTwoRuns) {
  BuildPulseTable();
  RandomState = 1;
  NextRandom();  // the program's entry draws one value before the first run
  for (const char* golden : {"plot_run1.pgm", "plot_run2.pgm"}) {
    GenerateRun();
    BuildWave();
    GuardedSurface surface;
    DrawBackground(surface.Surface());
    DrawTrace(surface.Surface());
    DrawSamplingMarkers(surface.Surface());
    EXPECT_TRUE(surface.GuardsIntact()) << golden;

    const std::vector<std::uint8_t> expected = ReadGolden(golden);
    ASSERT_FALSE(expected.empty()) << golden;
    int wrong = 0;
    for (int y = 0; y < kPlotHeight; ++y)
      for (int x = 0; x < kPlotWidth; ++x)
        if (surface.At(x, y) != expected[static_cast<std::size_t>(kPlotHeight - 1 - y) * kPlotWidth + x] &&
            ++wrong <= 10)
          ADD_FAILURE() << golden << " (" << x << ", " << y << ")";
    EXPECT_EQ(wrong, 0) << golden;
  }
}

}  // namespace
