// libFuzzer target: the palette reader the window and `vorlund-cli plot --palette` share. Any bytes are
// either a palette or a reason; a refusal leaves the palette as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "palettes/palette_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Palette palette{};
  palette.fill({1, 2, 3, 4});
  const Palette before = palette;
  const std::string error =
      ReadPaletteBytes(std::string_view(reinterpret_cast<const char*>(data), size), palette);
  if (!error.empty() && palette != before) std::abort();
  return 0;
}
