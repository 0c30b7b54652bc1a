#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// Writes 8-bit palette-indexed PNG files with libpng; no window system involved.

struct PngColour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};
using PngPalette = std::array<PngColour, 256>;

// Writes a width x height image whose rows, top row first as on screen, each hold width colour indices,
// with all 256 palette entries. The file appears whole or not at all (see WholeFile). Returns an empty
// string on success, else "cannot write PATH: reason" with the system's text for the reason.
[[nodiscard]] std::string WriteIndexedPng(const std::string& path, int width, int height,
                                          std::span<const std::uint8_t* const> rows,
                                          const PngPalette& palette);

// The same image as PNG bytes in memory, for an output that is not a file (standard output, a pipe).
// Returns an empty string on success, else the reason.
[[nodiscard]] std::string EncodeIndexedPng(int width, int height, std::span<const std::uint8_t* const> rows,
                                           const PngPalette& palette, std::string& bytes);
