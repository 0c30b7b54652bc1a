/*
 * Gives raster tests a byte surface whose block sits between two guard bands in a single
 * allocation. Drawing code reaches the pixels through the row table, while filling, snapshots and
 * comparisons work on the block between the bands. A test typically fills, takes a Snapshot,
 * draws, then checks PixelsDiffering and GuardIntact. The free functions build expected pixel
 * lists.
 */
#include "tests/raster/test_surface.h"

#include <algorithm>
#include <random>
#include <tuple>

TestSurface::TestSurface(int width, int height, std::uint8_t fill)
    : width_(width),
      height_(height),
      memory_(static_cast<std::size_t>(width) * height + 2 * kGuardBytes, kGuardByte),
      rows_(height + 1) {
  // The loop runs to height inclusive to fill the spare entry. For 4 x 3, rows start at offsets
  // 4096, 4100 and 4104, and rows_[3] is 4108, the first byte of the rear band.
  for (int y = 0; y <= height; ++y)
    rows_[y] = memory_.data() + kGuardBytes + static_cast<std::size_t>(y) * width;
  Fill(fill);
}

void TestSurface::Fill(std::uint8_t value) {
  std::fill(memory_.begin() + kGuardBytes, memory_.end() - kGuardBytes, value);
}

void TestSurface::FillNoise(unsigned seed) {
  std::mt19937 rng(seed);
  std::generate(memory_.begin() + kGuardBytes, memory_.end() - kGuardBytes,
                [&rng] { return static_cast<std::uint8_t>(rng()); });
}

bool TestSurface::GuardIntact() const {
  auto isGuard = [](std::uint8_t b) { return b == kGuardByte; };
  return std::all_of(memory_.begin(), memory_.begin() + kGuardBytes, isGuard) &&
         std::all_of(memory_.end() - kGuardBytes, memory_.end(), isGuard);
}

std::vector<std::pair<int, int>> TestSurface::PixelsNot(std::uint8_t background) const {
  std::vector<std::pair<int, int>> pixels;
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = rows_[y];
    for (int x = 0; x < width_; ++x)
      if (row[x] != background) pixels.emplace_back(x, y);
  }
  return pixels;
}

std::vector<std::uint8_t> TestSurface::Snapshot() const {
  return {memory_.begin() + kGuardBytes, memory_.end() - kGuardBytes};
}

std::vector<std::pair<int, int>> TestSurface::PixelsDiffering(
    const std::vector<std::uint8_t>& expected) const {
  std::vector<std::pair<int, int>> pixels;
  const std::uint8_t* block = memory_.data() + kGuardBytes;
  // An expectation of the wrong size is a fault of the test; show it as a difference.
  if (expected.size() != memory_.size() - 2 * kGuardBytes) return {{-1, -1}};
  if (std::equal(expected.begin(), expected.end(), block)) return pixels;
  // Turns a block offset back into a pixel: with width 4, offset 6 is (2, 1). A zero width never
  // reaches the division, since two empty blocks compare equal above.
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (block[i] != expected[i])
      pixels.emplace_back(static_cast<int>(i % width_), static_cast<int>(i / width_));
  return pixels;
}

Pixels Sorted(Pixels pixels) {
  // Pairs hold x first, so the key is swapped to compare y first: (5, 0) sorts before (0, 1).
  std::sort(pixels.begin(), pixels.end(),
            [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
  return pixels;
}

Pixels RowRun(int y, int xFrom, int xTo) {
  Pixels pixels;
  // An xFrom greater than xTo yields an empty list.
  for (int x = xFrom; x <= xTo; ++x) pixels.emplace_back(x, y);
  return pixels;
}

Pixels ColumnRun(int x, int yFrom, int yTo) {
  Pixels pixels;
  for (int y = yFrom; y <= yTo; ++y) pixels.emplace_back(x, y);
  return pixels;
}
