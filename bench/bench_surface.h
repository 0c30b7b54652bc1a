#pragma once

#include <cstdint>
#include <vector>

#include "app/plot_drawing.h"
#include "raster/row_table.h"

// The plot's surface as the image control lays it out: one block of width x height bytes, stride = width,
// row 0 first in memory.
class BenchSurface {
 public:
  BenchSurface(int width, int height) : memory_(static_cast<std::size_t>(width) * height), rows_(height) {
    for (int y = 0; y < height; ++y) rows_[y] = memory_.data() + static_cast<std::size_t>(y) * width;
  }

  RowTable rows() const { return rows_.data(); }
  std::uint8_t* block() { return memory_.data(); }
  std::size_t bytes() const { return memory_.size(); }

 private:
  std::vector<std::uint8_t> memory_;
  std::vector<std::uint8_t*> rows_;
};
