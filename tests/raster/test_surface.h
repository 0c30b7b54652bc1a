#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "raster/row_table.h"

// A surface laid out like the image control's: one block of width x height bytes, stride = width, row 0
// first in memory. Guard bands of a known byte lie before and after the block, so a test sees any write
// that leaves it. The row table has one spare entry past the top row, pointing into the guard band, so a
// routine that runs one row too far writes where the guard check sees it.
// Pixel lists as (x, y) pairs, the form PixelsNot returns.
using Pixels = std::vector<std::pair<int, int>>;

// Ascending (y, x) order, the order PixelsNot lists pixels in.
Pixels Sorted(Pixels pixels);
// The pixels of row y from column xFrom to xTo, and of column x from row yFrom to yTo, both ends included.
Pixels RowRun(int y, int xFrom, int xTo);
Pixels ColumnRun(int x, int yFrom, int yTo);

class TestSurface {
 public:
  static constexpr std::uint8_t kGuardByte = 0xA5;
  static constexpr int kGuardBytes = 4096;

  TestSurface(int width, int height, std::uint8_t fill = 0);
  // A copy would keep row pointers into the original's memory; compare Snapshot()s instead.
  TestSurface(const TestSurface&) = delete;
  TestSurface& operator=(const TestSurface&) = delete;

  RowTable rows() const { return rows_.data(); }
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint8_t& at(int x, int y) { return rows_[y][x]; }
  std::uint8_t at(int x, int y) const { return rows_[y][x]; }
  std::uint8_t* block() { return rows_[0]; }

  void Fill(std::uint8_t value);
  // Fills the block with reproducible pseudo-random bytes, so a routine that skips or repeats a pixel shows.
  void FillNoise(unsigned seed);
  bool GuardIntact() const;
  // Every pixel whose byte differs from `background`, in ascending (y, x) order, as (x, y) pairs.
  std::vector<std::pair<int, int>> PixelsNot(std::uint8_t background) const;
  std::vector<std::uint8_t> Snapshot() const;
  // Every pixel whose byte differs from `expected` (the block as Snapshot lays it out), as (x, y) pairs.
  std::vector<std::pair<int, int>> PixelsDiffering(const std::vector<std::uint8_t>& expected) const;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> memory_;
  std::vector<std::uint8_t*> rows_;
};
