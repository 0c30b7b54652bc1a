#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "palettes/palette_file.h"

namespace {

// The indices the plot draws with, and what each shows.
struct PlotIndex {
  int index;
  const char* meaning;
};
constexpr PlotIndex kPlotIndices[] = {{0, "field"},  {2, "fine grid"},     {8, "grey"},
                                      {10, "frame"}, {11, "+1/-1 levels"}, {12, "span bounds"},
                                      {14, "trace"}, {15, "markers"}};

// Plain RGB distance: crude, but enough to catch two meanings given the same or a near colour.
double Distance(const PaletteEntry& a, const PaletteEntry& b) {
  const double red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return std::sqrt(red * red + green * green + blue * blue);
}

constexpr double kDistinct = 40.0;
// The trace and markers must stand out from the field far more than grid lines do.
constexpr double kStandsOut = 150.0;

TEST(ShippedPalettes, EachIsARawPaletteThatKeepsThePlotsColoursApart) {
  for (const char* name : {"light", "high-contrast", "colour-blind"}) {
    const std::string path = std::string(VORLUND_PALETTE_BUILD_DIR) + "/" + name + ".pal";
    ASSERT_EQ(std::filesystem::file_size(path), 1024u) << path;
    Palette palette{};
    ASSERT_EQ(ReadPaletteFile(path, palette), "");
    for (const PlotIndex& a : kPlotIndices)
      for (const PlotIndex& b : kPlotIndices) {
        if (a.index >= b.index) continue;
        EXPECT_GE(Distance(palette[a.index], palette[b.index]), kDistinct)
            << name << ": " << a.meaning << " and " << b.meaning;
      }
    for (const int index : {11, 12, 14, 15})
      EXPECT_GE(Distance(palette[0], palette[index]), kStandsOut)
          << name << ": index " << index << " on the field";
  }
}

}  // namespace
