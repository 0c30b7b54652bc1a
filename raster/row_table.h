#pragma once

#include <cstddef>
#include <cstdint>

// A surface is reached through a table of row pointers: entry y addresses row y, row 0 is the bottom row
// on screen and y grows upwards; all rows lie one constant positive stride apart (entry 1 - entry 0).
// Callers keep every pixel inside the surface; nothing in raster/ clips, checks or reports.
using RowTable = std::uint8_t* const*;

inline std::ptrdiff_t StrideOf(RowTable rows) {
  return rows[1] - rows[0];
}
