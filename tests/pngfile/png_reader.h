#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// An indexed PNG as a reader sees it, read with libpng's low-level reader so indices stay indices.
struct IndexedPng {
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = -1;
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::vector<std::uint8_t> pixels;  // top row first
  std::string error;                 // set when the file is not a readable PNG
};

IndexedPng ReadIndexedPng(const std::string& path);
