#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Palette files, read without a window system. Accepted:
// - the image control's raw palette: up to 1024 bytes of red, green, blue, spare for entries 0..255, read
//   as far as the file goes (a short file leaves the entries it does not reach as they were);
// - exactly 768 bytes: red, green, blue for entries 0..255;
// - JASC-PAL text, RIFF PAL ("RIFF" .. "PAL " with a "data" chunk) and GIMP .gpl text, which set the entries
//   they list from 0 up (spare 0) and leave the rest as they were.
// Only regular files are opened; a FIFO or a device is refused without blocking. File names are bytes.

struct PaletteEntry {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  std::uint8_t spare;

  bool operator==(const PaletteEntry&) const = default;
};
using Palette = std::array<PaletteEntry, 256>;
static_assert(sizeof(Palette) == 1024);

// Reads path into palette. Returns an empty string on success; otherwise "PATH: reason", and the
// palette is unchanged.
[[nodiscard]] std::string ReadPaletteFile(const std::string& path, Palette& palette);

// The same for a file's bytes already read; the reason comes without a path.
[[nodiscard]] std::string ReadPaletteBytes(std::string_view bytes, Palette& palette);
