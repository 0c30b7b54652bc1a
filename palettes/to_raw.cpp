#include <cstdio>
#include <fstream>
#include <iostream>

#include "palettes/palette_file.h"

// Build step: turns a palette file (the shipped .gpl sources) into the image control's raw 1024-byte form,
// which both the window and the command line read. Entries the source does not list are black.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " SOURCE OUT.pal\n";
    return 2;
  }
  Palette palette{};
  if (const std::string error = ReadPaletteFile(argv[1], palette); !error.empty()) {
    std::cerr << error << '\n';
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(palette.data()), sizeof palette);
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[2] << '\n';
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
