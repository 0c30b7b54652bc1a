#include "raster/surface.h"

#include <cstring>

void ClearSurface(RowTable rows, int width, int height) {
  std::memset(rows[0], 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void FillSurface(RowTable rows, int width, int height, int colour) {
  std::memset(rows[0], colour & 0xFF, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}
